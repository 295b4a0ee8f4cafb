/*
 * Tests the pieces behind the image table. The open-dialog filter is built from the type
 * checkboxes, and size_kb_text and image_type_text make the cell texts. make_image_entry and
 * make_image_entries build entries from real files. ImageListModel shows those entries in five
 * columns. Entries reach the model through replace_all or append_new, and add_probed_sizes stores
 * pixel sizes by path. set_rule turns those stored sizes into the new-size text, set_status
 * changes one row's status, and sort reorders rows so that persistent indexes follow them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "ui/dialogs/file_dialogs.h"
#include "ui/list/image_list_entry.h"
#include "ui/list/image_list_filter.h"
#include "ui/list/image_list_model.h"
#include "ui/list/path_bytes.h"

namespace pixmerle::ui {
namespace {

// ---- filter -------------------------------------------------------------------------

struct FilterCase {
    // Four flags in the fixed order jpg/jpeg, png, bmp, gif, as the cases below show.
    ImageTypeChoice choice;
    const char* filter;
    // Expected result of filter_has_no_types for this filter.
    bool no_types;
};

TEST(ImageListFilter, FollowsTheCheckedBoxesInFixedOrder) {
    const FilterCase cases[] = {
        {{true, true, true, true}, "图片文件|*.jpg;*.jpeg;*.png;*.bmp;*.gif;", false},
        {{false, true, false, false}, "图片文件|*.png;", false},
        {{true, false, false, true}, "图片文件|*.jpg;*.jpeg;*.gif;", false},
        {{false, false, true, false}, "图片文件|*.bmp;", false},
        {{false, false, false, false}, "图片文件|", true},
    };
    for (const FilterCase& c : cases) {
        const QString filter = build_image_filter(c.choice);
        EXPECT_EQ(filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(filter_has_no_types(filter), c.no_types) << c.filter;
    }
}

TEST(ImageListFilter, NoTypesIgnoresSurroundingBlanks) {
    // Surrounding blanks don't count as a pattern.
    EXPECT_TRUE(filter_has_no_types(QStringLiteral("  图片文件| ")));
    EXPECT_FALSE(filter_has_no_types(QStringLiteral("图片文件|*.gif;")));
}

TEST(ImageListFilter, EveryEntryBecomesALineOfTheQtDialog) {
    // Semicolon-separated patterns become a space-separated list in parentheses after the caption.
    EXPECT_EQ(qt_name_filter(QStringLiteral("图片文件|*.jpg;*.jpeg;")),
              QStringLiteral("图片文件 (*.jpg *.jpeg)"));
    // The first line offers the checked boxes' types and every other readable type at once.
    EXPECT_EQ(
        qt_name_filter(open_dialog_filter(QStringLiteral("图片文件|*.png;"))),
        QStringLiteral("图片文件 (*.png *.webp *.heic *.heif *.avif *.avifs *.tif *.tiff);;WebP、"
                       "HEIC、AVIF、TIFF 图片 (*.webp *.heic *.heif *.avif *.avifs *.tif *.tiff)"));
}

// ---- size and type texts ------------------------------------------------------------

TEST(ImageListEntry, SizeIsKilobytesWithOneRoundedDecimal) {
    // Kilobytes are bytes / 1024, rounded half up to one decimal.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0"},
        {51, "0.0"},  // 0.0498 KB
        {52, "0.1"},  // 0.0508 KB
        {100, "0.1"},
        {256, "0.3"},  // exactly 0.25 KB rounds up
        {1023, "1.0"},
        {1536, "1.5"},
        {std::uint64_t{5} << 30, "5242880.0"},
        {UINT64_MAX, "18014398509481984.0"},  // no overflow at the top of the range
    };
    // QLocale::c() fixes '.' so the expected texts hold on any machine.
    for (const auto& c : cases) EXPECT_EQ(size_kb_text(c.bytes, QLocale::c()), c.text) << c.bytes;
}

TEST(ImageListEntry, SizeUsesTheLocaleDecimalSeparatorWithoutGrouping) {
    // A German locale gives a comma for the decimal point and no thousands grouping, even at 7
    // digits.
    EXPECT_EQ(size_kb_text(1536, QLocale(QLocale::German)), QStringLiteral("1,5"));
    EXPECT_EQ(size_kb_text(std::uint64_t{5} << 30, QLocale(QLocale::German)),
              QStringLiteral("5242880,0"));
}

TEST(ImageListEntry, TypeIsTheFileNameExtensionInItsOwnCase) {
    // The type is the text after the last dot of the file name only, with its case kept. Dots in
    // folder names are ignored, a trailing dot gives "", and ".png" gives "png".
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/pics/PHOTO.JPG", "JPG"}, {"/pics/a.jpeg", "jpeg"}, {"/pics/x.tar.gz", "gz"},
        {"/pics/noext", ""},        {"/pics/.png", "png"},    {"/pics/name.", ""},
        {"/pics.d/readme", ""},     {"/a.b/c.Png", "Png"},    {"图片.gif", "gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(image_type_text(QString::fromUtf8(c.path)), QString::fromUtf8(c.type)) << c.path;
}

// ---- entries from real files --------------------------------------------------------

class ImageListFiles : public ::testing::Test {
  protected:
    // Failures are only expectations, so the path is returned even if creation failed; the file
    // closes when the QFile goes out of scope.
    QString make_file(const QString& name, qint64 size) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));  // sparse: a large length costs no disk space
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(ImageListFiles, EntriesCarryPathTypeSizeAndPendingStatus) {
    const QStringList paths{make_file("a.png", 1536), make_file("PHOTO.JPG", 100),
                            make_file("empty", 0)};
    // One entry per path, in the given order, each starting with the pending status.
    const std::vector<ImageEntry> entries = make_image_entries(paths, QLocale::c());
    ASSERT_EQ(entries.size(), 3u);
    const char* types[] = {"png", "JPG", ""};
    const char* sizes[] = {"1.5", "0.1", "0.0"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, paths[static_cast<qsizetype>(i)]);
        EXPECT_EQ(entries[i].type, QString::fromUtf8(types[i]));
        EXPECT_EQ(entries[i].size_kb, QString::fromUtf8(sizes[i]));
        EXPECT_EQ(entries[i].status, QString::fromUtf8(kStatusPending));
    }
}

TEST_F(ImageListFiles, SizeCountsTheFull64BitLength) {
    // 5 GiB: its low 32 bits alone would read as 1 GiB.
    const QString path = make_file("big.bmp", qint64{5} << 30);
    // (5 << 30) / 1024 = 5242880 KB; a 32-bit length would show 1048576.0.
    EXPECT_EQ(make_image_entry(path, QLocale::c()).size_kb, QStringLiteral("5242880.0"));
}

TEST_F(ImageListFiles, FileThatCannotBeReadStillShowsItsSize) {
    const QString path = make_file("locked.gif", 1536);
    // With every permission removed the file can't be opened, yet its size text must still appear.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    EXPECT_EQ(make_image_entry(path, QLocale::c()).size_kb, QStringLiteral("1.5"));
}

TEST_F(ImageListFiles, VanishedFileGetsItsRowWithoutSize) {
    const QString path = make_file("gone.jpg", 100);
    // After removal, path and type still come from the name, the size text is empty rather than
    // 0.0, and the status is pending.
    ASSERT_TRUE(QFile::remove(path));
    const ImageEntry entry = make_image_entry(path, QLocale::c());
    EXPECT_EQ(entry.path, path);
    EXPECT_EQ(entry.type, QStringLiteral("jpg"));
    EXPECT_TRUE(entry.size_kb.isEmpty());
    EXPECT_EQ(entry.status, QString::fromUtf8(kStatusPending));
}

TEST_F(ImageListFiles, EnginePathReachesTheSameFile) {
    const QString path = make_file(QStringLiteral("图片 1.png"), 1536);
    // to_fs_path must map a name with non-ASCII letters and a space to the same file on disk,
    // which the matching size confirms.
    EXPECT_EQ(std::filesystem::file_size(to_fs_path(path)), 1536u);
}

// ---- model --------------------------------------------------------------------------

ImageEntry entry_named(const char* path) {
    // A pending png row with a "1.0" size text and a trailing 1024; the tests override its fields
    // where they need different values.
    return ImageEntry{QString::fromUtf8(path),
                      QStringLiteral("png"),
                      QStringLiteral("1.0"),
                      QString::fromUtf8(kStatusPending),
                      {},
                      1024};
}

// Collects the paths in the model's current row order, so a sort result can be compared as one
// list.
QStringList paths_of(const ImageListModel& model) {
    QStringList paths;
    for (int row = 0; row < model.count(); ++row) paths << model.entry(row).path;
    return paths;
}

QString cell(const ImageListModel& model, int row, int column) {
    // Reads the cell's display text through data()'s default role.
    return model.data(model.index(row, column)).toString();
}

// The four classic columns keep their headers and widths; the new size follows them.
TEST(ImageListModelTest, HasFixedHeaders) {
    const ImageListModel model;
    const char* headers[] = {"所在位置", "类型", "大小(KB)", "状态", "新尺寸"};
    // Four classic columns plus the new-size column make five.
    ASSERT_EQ(model.columnCount(), 5);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(),
                  QString::fromUtf8(headers[column]));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::PathColumn), 250);
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::TypeColumn), 50);
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::SizeColumn), 70);
    // The new-size column's width is not fixed by this test.
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::StatusColumn), 70);
}

TEST(ImageListModelTest, ShowsRowsInOrderReadOnly) {
    ImageListModel model;
    // Rows keep their given order, and every cell is read-only.
    model.replace_all({entry_named("/b.png"), entry_named("/a.png")});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(model, 0, ImageListModel::PathColumn), QStringLiteral("/b.png"));
    EXPECT_EQ(cell(model, 1, ImageListModel::PathColumn), QStringLiteral("/a.png"));
    EXPECT_EQ(cell(model, 1, ImageListModel::TypeColumn), QStringLiteral("png"));
    EXPECT_EQ(cell(model, 1, ImageListModel::SizeColumn), QStringLiteral("1.0"));
    EXPECT_EQ(cell(model, 1, ImageListModel::StatusColumn), QString::fromUtf8(kStatusPending));
    const Qt::ItemFlags flags = model.flags(model.index(0, 0));
    EXPECT_TRUE(flags & Qt::ItemIsSelectable);
    EXPECT_FALSE(flags & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("/x.png")));
    // A row past the end gives an invalid QVariant.
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
}

// Sizes found are kept by path: appended rows of a known path show theirs at once, a new
// pick is probed afresh, and a new rule changes every cell.
TEST(ImageListModelTest, NewSizesComeFromTheProbedSizesAndTheRule) {
    ImageListModel model;
    // Long edge set to 100: 400 x 200 is scaled by 100/400 = 0.25, which gives 100 x 50.
    model.set_rule({ResizeMode::LongEdge, "100", "", ChosenSide::Width});
    model.replace_all({entry_named("/a.png"), entry_named("/b.png")});
    // The new-size cell stays empty until a size has been probed for that path.
    EXPECT_EQ(cell(model, 0, ImageListModel::NewSizeColumn), "");  // not probed yet
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // One probe succeeded and one failed (nullopt); the whole batch raises a single dataChanged.
    model.add_probed_sizes({{"/a.png", PixelSize{400, 200}}, {"/b.png", std::nullopt}});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cell(model, 0, ImageListModel::NewSizeColumn), "400 x 200 → 100 x 50");
    // A failed probe leaves the cell empty rather than showing a size.
    EXPECT_EQ(cell(model, 1, ImageListModel::NewSizeColumn), "");

    // set_rule recomputes the new size for every row from the stored sizes, without probing again.
    // Filling a 30 x 30 box gives 30 x 30.
    model.set_rule({ResizeMode::FillBox, "30", "30", ChosenSide::Width});
    EXPECT_EQ(cell(model, 0, ImageListModel::NewSizeColumn), "400 x 200 → 30 x 30");
    model.remove_rows({0});
    // After row 0 is removed, "/a.png" is appended behind "/b.png" as row 1, and it shows its
    // stored size at once.
    model.append_new({entry_named("/a.png")});
    EXPECT_EQ(cell(model, 1, ImageListModel::NewSizeColumn), "400 x 200 → 30 x 30");
    model.replace_all({entry_named("/a.png")});
    // replace_all forgets the stored sizes, so even a path probed before shows nothing.
    EXPECT_EQ(cell(model, 0, ImageListModel::NewSizeColumn), "");
}

TEST(ImageListModelTest, ReplaceAllReplacesAndResetsStatuses) {
    ImageListModel model;
    model.replace_all({entry_named("/1.png"), entry_named("/2.png"), entry_named("/3.png")});
    ASSERT_TRUE(model.set_status(1, QString::fromUtf8(kStatusDone)));
    EXPECT_EQ(cell(model, 1, ImageListModel::StatusColumn), QString::fromUtf8(kStatusDone));

    model.replace_all({entry_named("/2.png"), entry_named("/4.png")});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.entry(0).path, QStringLiteral("/2.png"));
    EXPECT_EQ(model.entry(1).path, QStringLiteral("/4.png"));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(cell(model, row, ImageListModel::StatusColumn),
                  QString::fromUtf8(kStatusPending));
}

// Sorting by each column: paths in natural order, types without regard to case, sizes as
// numbers (unknown first), statuses in the order of a run's outcomes; ties keep their order.
TEST(ImageListModelTest, SortsByEachColumnKeepingTiesInOrder) {
    // Builds a row with its own type, byte size (nullopt when unknown) and status.
    const auto entry = [](const char* path, const char* type, std::optional<std::uint64_t> bytes,
                          const char* status) {
        ImageEntry e = entry_named(path);
        e.type = QString::fromUtf8(type);
        e.size_bytes = bytes;
        e.status = QString::fromUtf8(status);
        return e;
    };
    // The rows are chosen so that each column sorts them into a different order.
    const std::vector<ImageEntry> rows = {
        entry("/p/img10.png", "png", 9000, kStatusFailed),
        entry("/p/img2.JPG", "JPG", 10240, kStatusDone),
        entry("/p/Img1.gif", "gif", std::nullopt, kStatusSkipped),
        entry("/p/img3.jpg", "jpg", 900, kStatusPending),
    };
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList paths;
    } cases[] = {
        {ImageListModel::PathColumn,
         Qt::AscendingOrder,
         {"/p/Img1.gif", "/p/img2.JPG", "/p/img3.jpg", "/p/img10.png"}},
        {ImageListModel::PathColumn,
         Qt::DescendingOrder,
         {"/p/img10.png", "/p/img3.jpg", "/p/img2.JPG", "/p/Img1.gif"}},
        {ImageListModel::TypeColumn,
         Qt::AscendingOrder,
         {"/p/Img1.gif", "/p/img2.JPG", "/p/img3.jpg", "/p/img10.png"}},
        // By number, not by the text ("8.8" would sort after "10.0").
        {ImageListModel::SizeColumn,
         Qt::AscendingOrder,
         {"/p/Img1.gif", "/p/img3.jpg", "/p/img10.png", "/p/img2.JPG"}},
        {ImageListModel::StatusColumn,
         Qt::AscendingOrder,
         {"/p/img3.jpg", "/p/img2.JPG", "/p/Img1.gif", "/p/img10.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Each case starts from a fresh model holding the original order, so tie order is checked
        // against the input and not against an earlier sort.
        ImageListModel model;
        model.replace_all(rows);
        model.sort(c.column, c.order);
        EXPECT_EQ(paths_of(model), c.paths);
    }

    // The selection follows its row.
    ImageListModel model;
    model.replace_all(rows);
    // Row 1 holds "/p/img2.JPG", the largest file, so sorting by size moves it to the last row, 3.
    const QPersistentModelIndex second(model.index(1, 0));
    model.sort(ImageListModel::SizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(second.row(), 3);
    EXPECT_EQ(model.entry(second.row()).path, "/p/img2.JPG");
}

TEST(ImageListModelTest, SetStatusNotifiesTheViewAndRejectsMissingRows) {
    ImageListModel model;
    model.replace_all({entry_named("/1.png"), entry_named("/2.png")});
    QModelIndex changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changed = from; });
    // set_status returns true for a row that exists.
    ASSERT_TRUE(model.set_status(1, QString::fromUtf8(kStatusDone)));
    // The dataChanged range starts at exactly that row's status cell.
    EXPECT_EQ(changed, model.index(1, ImageListModel::StatusColumn));
    // A row equal to the row count, or a negative row, is rejected with false and leaves the other
    // rows unchanged.
    EXPECT_FALSE(model.set_status(2, QString::fromUtf8(kStatusDone)));
    EXPECT_FALSE(model.set_status(-1, QString::fromUtf8(kStatusDone)));
    EXPECT_EQ(cell(model, 0, ImageListModel::StatusColumn), QString::fromUtf8(kStatusPending));
}

}  // namespace
}  // namespace pixmerle::ui
