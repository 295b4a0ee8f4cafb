/*
 * A Qt table model over ImageEntry rows with five columns. The new-size column is not stored in an
 * entry; it is computed on demand from probed_ (the probed size per path) together with rule_,
 * turn_ and size_limited_. Any change to those emits one dataChanged over that column. sort
 * reorders entries_ in place and moves persistent indexes along with them. The path tooltip adds
 * the output name, taking written_as first and otherwise asking the output_tip_ callback.
 */
#include "ui/list/image_list_model.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <numeric>

#include "ui/list/path_bytes.h"
#include "ui/preview/new_size_text.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

namespace {

struct ListColumn {
    const char* header;
    int width;
};

// Indexed by column number, so the order must follow the column enum. The headers are only marked
// for translation here and are translated when column_header asks for them.
const std::array<ListColumn, ImageListModel::ColumnCount> kColumns{{
    {QT_TRANSLATE_NOOP("Pixmerle", "所在位置"), 250},
    {QT_TRANSLATE_NOOP("Pixmerle", "类型"), 50},
    {QT_TRANSLATE_NOOP("Pixmerle", "大小(KB)"), 70},
    {QT_TRANSLATE_NOOP("Pixmerle", "状态"), 70},
    {QT_TRANSLATE_NOOP("Pixmerle", "新尺寸"), 190},
}};

bool is_column(int column) { return column >= 0 && column < ImageListModel::ColumnCount; }

// The texts an entry holds itself, all but the new size.
QString column_text(const ImageEntry& entry, int column) {
    // NewSizeColumn never gets here, because data() answers it first; any other column falls to
    // the status text.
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

// A run's outcomes in the order they sort.
int status_rank(const QString& status) {
    // Compares against the translated texts, so the order holds in any installed language. The
    // working status, and any text not listed, ranks 4, after failed.
    const std::array order = {kStatusPending, kStatusDone, kStatusSkipped, kStatusFailed};
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        if (status == WindowText::tr(order[rank])) return static_cast<int>(rank);
    return static_cast<int>(order.size());
}

// Paths as people order them: runs of digits by their value ("img2" before "img10"), the
// rest without regard to case; the same on every locale.
int natural_compare(const QString& a, const QString& b) {
    // For "img2" against "img10", the letters match case-folded, then the digit runs "2" and "10"
    // compare by length, 1 against 2, giving -1.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype start_a = i, start_b = j;
            while (i < a.size() && a[i].isDigit()) ++i;
            while (j < b.size() && b[j].isDigit()) ++j;
            // Leading zeros aside, the longer run is the larger number.
            const QStringView digits_a = QStringView(a).sliced(start_a, i - start_a);
            const QStringView digits_b = QStringView(b).sliced(start_b, j - start_b);
            const auto significant = [](QStringView digits) {
                qsizetype zeros = 0;
                while (zeros + 1 < digits.size() && digits[zeros] == QLatin1Char('0')) ++zeros;
                return digits.sliced(zeros);
            };
            const QStringView value_a = significant(digits_a), value_b = significant(digits_b);
            if (value_a.size() != value_b.size()) return value_a.size() < value_b.size() ? -1 : 1;
            if (const int c = value_a.compare(value_b); c != 0) return c;
            continue;
        }
        // Folds one UTF-16 unit at a time and compares code values, so the result does not depend
        // on the locale.
        const QChar left = a[i].toCaseFolded(), right = b[j].toCaseFolded();
        if (left != right) return left < right ? -1 : 1;
        ++i;
        ++j;
    }
    // When one path is a prefix of the other, the shorter sorts first: "img" against "img1" gives
    // 0 - 1 = -1.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

// Negative, 0 or positive as `a` sorts before, with or after `b` by `column`.
int compare_by(int column, const ImageEntry& a, const ImageEntry& b) {
    switch (column) {
        case ImageListModel::PathColumn:
            return natural_compare(a.path, b.path);
        case ImageListModel::TypeColumn:
            return a.type.compare(b.type, Qt::CaseInsensitive);
        case ImageListModel::SizeColumn:
            // std::optional orders an empty value before any length, so rows whose size could not
            // be learned sort first in ascending order.
            return a.size_bytes < b.size_bytes ? -1 : (b.size_bytes < a.size_bytes ? 1 : 0);
        default:
            // Rank difference, so pending sorts before done, then skipped, then failed.
            return status_rank(a.status) - status_rank(b.status);
    }
}

}  // namespace

ImageListModel::ImageListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ImageListModel::column_header(int column) {
    return is_column(column) ? WindowText::tr(kColumns[static_cast<std::size_t>(column)].header)
                             : QString();
}

int ImageListModel::column_width(int column) {
    return is_column(column) ? kColumns[static_cast<std::size_t>(column)].width : 0;
}

int ImageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ImageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const ImageEntry& row = entry(index.row());
    if (role == Qt::DisplayRole) {
        if (index.column() == NewSizeColumn) return new_size_cell(row);
        return column_text(row, index.column());
    }
    if (role != Qt::ToolTipRole) return {};
    // An output name, when there is one, goes on a second line under the shown path. output_tip_
    // may be unset, and then the tooltip is the path alone.
    if (index.column() == PathColumn) {
        const QString output = !row.written_as.isEmpty() ? row.written_as
                               : output_tip_             ? output_tip_(index.row())
                                                         : QString();
        const QString shown = shown_path(row.path);
        return output.isEmpty() ? shown : shown + WindowText::tr("\n输出：") + output;
    }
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

// An unknown column leaves the order as it is. The stable sort keeps equal rows in their current
// order, and descending uses c > 0 instead of reversing, so ties keep their order both ways.
void ImageListModel::sort(int column, Qt::SortOrder order) {
    if (!is_column(column)) return;
    std::vector<int> moved(entries_.size());
    std::iota(moved.begin(), moved.end(), 0);
    std::stable_sort(moved.begin(), moved.end(), [&](int a, int b) {
        const int c = compare_by(column, entries_[static_cast<std::size_t>(a)],
                                 entries_[static_cast<std::size_t>(b)]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    // Qt needs this signal before any row moves. new_row maps each old row to its new one: moved =
    // [2, 0, 1] gives new_row[2] = 0, new_row[0] = 1 and new_row[1] = 2.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_row(moved.size());
    std::vector<ImageEntry> sorted;
    sorted.reserve(entries_.size());
    for (std::size_t row = 0; row < moved.size(); ++row) {
        new_row[static_cast<std::size_t>(moved[row])] = static_cast<int>(row);
        sorted.push_back(std::move(entries_[static_cast<std::size_t>(moved[row])]));
    }
    entries_ = std::move(sorted);
    // Persistent indexes, such as the selection and the current cell, are moved to their rows' new
    // places so they stay with the same entries.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(new_row[static_cast<std::size_t>(old.row())], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ImageListModel::replace_all(std::vector<ImageEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    probed_.clear();  // a new pick is probed afresh: its files may have changed meanwhile
    endResetModel();
}

// Duplicates are dropped both against the list and within the batch; entries for paths already
// present are discarded, not merged.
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
    beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(fresh.size()) - 1);
    std::move(fresh.begin(), fresh.end(), std::back_inserter(entries_));
    endInsertRows();
    return static_cast<int>(fresh.size());
}

void ImageListModel::remove_rows(std::vector<int> rows) {
    // From the bottom up, so the rows still to remove keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Removes repeated row numbers after sorting, so a number given twice does not delete the row
    // that moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row < 0 || row >= count()) continue;
        beginRemoveRows(QModelIndex(), row, row);
        entries_.erase(entries_.begin() + row);
        endRemoveRows();
    }
}

// Empty while the path has no probe entry, or its probe gave no size. Otherwise the text comes
// from the current rule, turn and limit.
QString ImageListModel::new_size_cell(const ImageEntry& entry) const {
    const auto found = probed_.constFind(entry.path);
    if (found == probed_.constEnd() || !found.value()) return {};
    return new_size_text(*found.value(), rule_, turn_, size_limited_);
}

// One change across the rows: cheaper for the view than one per row, and only the rows
// on screen are drawn again.
void ImageListModel::new_sizes_changed() {
    // Skipped on an empty list, where index(count() - 1, ...) would refer to no row.
    if (count() > 0)
        emit dataChanged(index(0, NewSizeColumn), index(count() - 1, NewSizeColumn),
                         {Qt::DisplayRole});
}

// Always signals, even when the rule is unchanged. set_size_limited, by contrast, returns early
// when nothing changes.
void ImageListModel::set_rule(const ResizeRule& rule, Orientation turn) {
    rule_ = rule;
    turn_ = turn;
    new_sizes_changed();
}

// Only rows with a probed size count, so rows not yet probed never add to the number.
int ImageListModel::impossible_count() const {
    return static_cast<int>(std::ranges::count_if(entries_, [this](const ImageEntry& entry) {
        const auto found = probed_.constFind(entry.path);
        return found != probed_.constEnd() && found.value() &&
               size_is_impossible(*found.value(), rule_, turn_);
    }));
}

void ImageListModel::set_size_limited(bool limited) {
    if (limited == size_limited_) return;
    size_limited_ = limited;
    new_sizes_changed();
}

// Keyed by path, so a later probe of the same path replaces the earlier one. Probes outlive sort
// and remove_rows and are cleared only by replace_all.
void ImageListModel::add_probed_sizes(const std::vector<ProbedSize>& sizes) {
    for (const ProbedSize& size : sizes) probed_.insert(size.path, size.shown);
    new_sizes_changed();
}

// Both roles are signalled because the status cell's tooltip is status_tip.
bool ImageListModel::set_status(int row, const QString& status, const QString& tip) {
    if (row < 0 || row >= count()) return false;
    ImageEntry& changed = entries_[static_cast<std::size_t>(row)];
    changed.status = status;
    changed.status_tip = tip;
    const QModelIndex cell = index(row, StatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::ToolTipRole});
    return true;
}

// Only the tooltip role changes, since written_as appears only in the path cell's tooltip.
bool ImageListModel::set_written_as(int row, const QString& output) {
    if (row < 0 || row >= count()) return false;
    entries_[static_cast<std::size_t>(row)].written_as = output;
    const QModelIndex cell = index(row, PathColumn);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
    return true;
}

}  // namespace pixmerle::ui
