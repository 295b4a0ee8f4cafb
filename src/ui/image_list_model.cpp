#include "ui/image_list_model.h"

#include <array>

namespace pixmerle::ui {

namespace {

struct ColumnSpec {
    const char* header;
    std::optional<int> width;
};

const std::array<ColumnSpec, ImageListModel::ColumnCount> kColumns{{
    {"所在位置", 250},
    {"类型", std::nullopt},
    {"大小(KB)", 70},
    {"状态", 70},
}};

bool is_column(int column) { return column >= 0 && column < ImageListModel::ColumnCount; }

const QString& column_text(const ImageEntry& entry, int column) {
    switch (column) {
        case ImageListModel::PathColumn:
            return entry.path;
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

std::optional<int> ImageListModel::column_width(int column) {
    return is_column(column) ? kColumns[static_cast<std::size_t>(column)].width : std::nullopt;
}

int ImageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ImageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count()) return {};
    return column_text(entry(index.row()), index.column());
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

bool ImageListModel::set_status(int row, const QString& status) {
    if (row < 0 || row >= count()) return false;
    entries_[static_cast<std::size_t>(row)].status = status;
    const QModelIndex cell = index(row, StatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

}  // namespace pixmerle::ui
