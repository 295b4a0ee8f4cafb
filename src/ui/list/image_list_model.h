// The image list shown in ListView1: a read-only table of ImageEntry rows with the
// columns "所在位置", "类型", "大小(KB)", "状态" and "新尺寸" (each row's size under the
// rule being typed, from the source sizes the probe found: new_size_text.h), rows in the
// order they were given until a header click sorts them.
// The add button replaces the rows, drops and handed-over files append to them, Delete
// removes some, and a run sets their statuses.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "batch/rule/resize_rule.h"
#include "imaging/pixels/image_metadata.h"
#include "ui/list/image_list_entry.h"
#include "ui/preview/size_probe.h"

namespace pixmerle::ui {

class ImageListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        PathColumn = 0,
        TypeColumn,
        SizeColumn,
        StatusColumn,
        NewSizeColumn,
        ColumnCount
    };

    explicit ImageListModel(QObject* parent = nullptr);

    // Header text of `column` (0..4).
    static QString column_header(int column);
    // Width in pixels of `column` in the view: 250, 50 (a list column's default width), 70,
    // 70, 190; 0 for a column that does not exist.
    static int column_width(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the entry's text of that column. ToolTipRole: the whole path in the
    // path column (and a line "输出：<where the output goes>": where the run wrote it, once
    // written, set_written_as; before, where it would go, once the window tells it,
    // set_output_tip), the error of a failed row in the status column.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal DisplayRole: column_header; nothing else.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Selectable and enabled, never editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Reorders the rows by `column` (the path in natural order, "img2" before "img10"; the
    // type without regard to case; the size as a number, unknown sizes first; the status
    // in the order of a run's outcomes); rows that compare equal keep their order.
    // Selections and the current row follow their rows. A column that does not exist
    // changes nothing.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Every row is replaced by `entries`, in their order (a model reset); the sizes found
    // so far are forgotten.
    void replace_all(std::vector<ImageEntry> entries);
    // Appends the entries whose path is not in the list yet, in their order; returns how
    // many were appended.
    int append_new(std::vector<ImageEntry> entries);
    // Removes the rows `rows` (any order, repeats allowed; rows that do not exist are
    // ignored).
    void remove_rows(std::vector<int> rows);
    // Sets the status text of `row` and its tooltip (the error of a failed row); false
    // (and no change) when `row` does not exist.
    bool set_status(int row, const QString& status, const QString& tip = QString());

    // Where the run wrote the output of `row`, under the output folder (empty: not written);
    // false (and no change) when `row` does not exist.
    bool set_written_as(int row, const QString& output);

    // The rule the new-size column shows, applied to each image turned by `turn`; every
    // row's cell changes.
    void set_rule(const ResizeRule& rule, Orientation turn = Orientation::Upright);
    // A size limit is in force: the new sizes are shown as "at most".
    void set_size_limited(bool limited);
    // The rows whose image the rule cannot make (size_is_impossible), of those whose size
    // is known.
    int impossible_count() const;
    // Source sizes found (size_probe.h), kept by path for every row of that path, now and
    // when appended again later; the new-size cells change.
    void add_probed_sizes(const std::vector<ProbedSize>& sizes);

    // Where row's output goes under the output folder, asked for as its tooltip shows;
    // an empty text adds no line.
    void set_output_tip(std::function<QString(int row)> output_tip) {
        output_tip_ = std::move(output_tip);
    }

    int count() const { return static_cast<int>(entries_.size()); }
    // The entry of `row`; `row` must be in 0..count()-1.
    const ImageEntry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }

  private:
    QString new_size_cell(const ImageEntry& entry) const;
    void new_sizes_changed();

    std::vector<ImageEntry> entries_;
    ResizeRule rule_;
    Orientation turn_ = Orientation::Upright;
    bool size_limited_ = false;
    QHash<QString, std::optional<PixelSize>> probed_;  // nullopt: unreadable header
    std::function<QString(int row)> output_tip_;
};

}  // namespace pixmerle::ui
