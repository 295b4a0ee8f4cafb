/*
 * A flat Qt table model over a vector of ImageEntry, with one row per file and four columns: path,
 * type, size and status. replace_all swaps the whole list in with a reset. append_new adds only
 * paths not yet present, and remove_rows deletes rows one at a time. set_status changes a row's
 * status and signals just that cell. Headers and widths come from kColumns, looked up by column
 * number.
 */
#include "ui/image_list_model.h"

#include <QSet>
#include <algorithm>
#include <array>

#include "ui/path_bytes.h"

namespace pixmerle::ui {

namespace {

struct ListColumn {
    const char* header;
    int width;
};

// Indexed by the column number, so the entries must stay in the order of the model's column enum
// values.
const std::array<ListColumn, ImageListModel::ColumnCount> kColumns{{
    {"所在位置", 250},
    {"类型", 50},
    {"大小(KB)", 70},
    {"状态", 70},
}};

bool is_column(int column) { return column >= 0 && column < ImageListModel::ColumnCount; }

// Any column past the size column shows the status text.
QString column_text(const ImageEntry& entry, int column) {
    switch (column) {
        case ImageListModel::PathColumn:
            return shown_path(entry.path);
        case ImageListModel::TypeColumn:
            return entry.type;
        case ImageListModel::SizeColumn:
            return entry.size_kb;
        default:
            return entry.status;
    }
}

}  // namespace

ImageListModel::ImageListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ImageListModel::column_header(int column) {
    return is_column(column) ? QString::fromUtf8(kColumns[static_cast<std::size_t>(column)].header)
                             : QString();
}

int ImageListModel::column_width(int column) {
    return is_column(column) ? kColumns[static_cast<std::size_t>(column)].width : 0;
}

// Only the invisible root has rows; a valid parent has no children, which keeps the model a plain
// table.
int ImageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ImageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const ImageEntry& row = entry(index.row());
    if (role == Qt::DisplayRole) return column_text(row, index.column());
    // Tooltips exist only for the path cell, which shows the full shown path, and for a status
    // cell with a non-empty tip.
    if (role != Qt::ToolTipRole) return {};
    if (index.column() == PathColumn) return shown_path(row.path);
    if (index.column() == StatusColumn && !row.status_tip.isEmpty()) return row.status_tip;
    return {};
}

QVariant ImageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !is_column(section)) return {};
    return column_header(section);
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ImageListModel::replace_all(std::vector<ImageEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

// known holds the list's paths plus every candidate already accepted, so a path repeated inside
// the same batch is also added only once. For example, [a, b, a] into a list holding b adds just a
// and returns 1.
int ImageListModel::append_new(std::vector<ImageEntry> entries) {
    QSet<QString> known;
    for (const ImageEntry& row : entries_) known.insert(row.path);
    std::vector<ImageEntry> fresh;
    for (ImageEntry& candidate : entries) {
        if (known.contains(candidate.path)) continue;
        known.insert(candidate.path);
        fresh.push_back(std::move(candidate));
    }
    if (fresh.empty()) return 0;
    // The new rows are announced as the block right after the current last row, with count() read
    // before any entry is moved in.
    beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(fresh.size()) - 1);
    std::move(fresh.begin(), fresh.end(), std::back_inserter(entries_));
    endInsertRows();
    return static_cast<int>(fresh.size());
}

void ImageListModel::remove_rows(std::vector<int> rows) {
    // From the bottom up, so the rows still to remove keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // unique works on the sorted list, so a row number given twice deletes only one entry, not
    // also the row that moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        // Row numbers outside the current list are ignored rather than treated as errors.
        if (row < 0 || row >= count()) continue;
        beginRemoveRows(QModelIndex(), row, row);
        entries_.erase(entries_.begin() + row);
        endRemoveRows();
    }
}

// Returns false, and emits nothing, for a row outside the list.
bool ImageListModel::set_status(int row, const QString& status, const QString& tip) {
    if (row < 0 || row >= count()) return false;
    ImageEntry& changed = entries_[static_cast<std::size_t>(row)];
    changed.status = status;
    changed.status_tip = tip;
    const QModelIndex cell = index(row, StatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::ToolTipRole});
    return true;
}

}  // namespace pixmerle::ui
