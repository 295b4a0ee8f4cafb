/*
 * Tests the image list building blocks. build_image_filter turns four type checkboxes into one
 * "caption|patterns" string, and qt_name_filter turns such strings into Qt dialog lines.
 * size_kb_text and image_type_text fill the size and type cells, and make_image_entry builds a row
 * from a file on disk. ImageListModel shows the rows read-only under four fixed headers. The
 * ImageListFiles fixture creates its files in a QTemporaryDir, which is deleted when the fixture
 * ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>

#include "ui/file_dialogs.h"
#include "ui/image_list_entry.h"
#include "ui/path_bytes.h"
#include "ui/image_list_filter.h"
#include "ui/image_list_model.h"

namespace pixmerle::ui {
namespace {

// ---- filter -------------------------------------------------------------------------

struct FilterCase {
    // Four flags in the fixed order jpg/jpeg, png, bmp, gif, as the cases below show.
    ImageTypeChoice choice;
    const char* filter;
    // Expected result of filter_has_no_types: true when nothing follows the bar.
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
    // Blanks before the caption and after the bar do not count as a pattern.
    EXPECT_TRUE(filter_has_no_types(QStringLiteral("  图片文件| ")));
    EXPECT_FALSE(filter_has_no_types(QStringLiteral("图片文件|*.gif;")));
}

TEST(ImageListFilter, EveryEntryBecomesALineOfTheQtDialog) {
    // Semicolon-separated patterns become space-separated ones inside parentheses after the
    // caption.
    EXPECT_EQ(qt_name_filter(QStringLiteral("图片文件|*.jpg;*.jpeg;")),
              QStringLiteral("图片文件 (*.jpg *.jpeg)"));
    // A bar after the patterns starts another entry, which becomes a separate ";;" line.
    EXPECT_EQ(qt_name_filter(QStringLiteral("图片文件|*.png;|") + more_types_filter()),
              QStringLiteral("图片文件 (*.png);;WebP、HEIC、AVIF、TIFF 图片 (*.webp *.heic *.heif "
                             "*.avif *.tif *.tiff)"));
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
    // QLocale::c() fixes '.' as the decimal point so the expected texts don't depend on the
    // machine.
    for (const auto& c : cases) EXPECT_EQ(size_kb_text(c.bytes, QLocale::c()), c.text) << c.bytes;
}

TEST(ImageListEntry, SizeUsesTheLocaleDecimalSeparatorWithoutGrouping) {
    // The German locale uses a comma for the decimal point.
    EXPECT_EQ(size_kb_text(1536, QLocale(QLocale::German)), QStringLiteral("1,5"));
    // The result carries no thousands grouping, even for a 7-digit number.
    EXPECT_EQ(size_kb_text(std::uint64_t{5} << 30, QLocale(QLocale::German)),
              QStringLiteral("5242880,0"));
}

TEST(ImageListEntry, TypeIsTheFileNameExtensionInItsOwnCase) {
    // The type is the text after the last dot of the file name only, with its case kept. A dot in
    // a folder name does not count, a trailing dot gives "", and ".png" gives "png".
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
    // Failures are expectations, not assertions, so the path is returned even if the file could
    // not be made; the QFile closes when it goes out of scope.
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
    // "empty" has neither an extension nor any bytes, so both of its texts come out at their empty
    // and zero values.
    const QStringList paths{make_file("a.png", 1536), make_file("PHOTO.JPG", 100),
                            make_file("empty", 0)};
    // One entry per path, in the order the paths were given.
    const std::vector<ImageEntry> entries = make_image_entries(paths, QLocale::c());
    ASSERT_EQ(entries.size(), 3u);
    const char* types[] = {"png", "JPG", ""};
    const char* sizes[] = {"1.5", "0.1", "0.0"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, paths[static_cast<qsizetype>(i)]);
        EXPECT_EQ(entries[i].type, QString::fromUtf8(types[i]));
        EXPECT_EQ(entries[i].size_kb, QString::fromUtf8(sizes[i]));
        // Every freshly made entry starts with the pending status.
        EXPECT_EQ(entries[i].status, QString::fromUtf8(kStatusPending));
    }
}

TEST_F(ImageListFiles, SizeCountsTheFull64BitLength) {
    // 5 GiB: its low 32 bits alone would read as 1 GiB.
    const QString path = make_file("big.bmp", qint64{5} << 30);
    // (5 << 30) / 1024 = 5242880 KB; a 32-bit length would show 1048576.0 instead.
    EXPECT_EQ(make_image_entry(path, QLocale::c()).size_kb, QStringLiteral("5242880.0"));
}

TEST_F(ImageListFiles, FileThatCannotBeReadStillShowsItsSize) {
    const QString path = make_file("locked.gif", 1536);
    // Removing every permission means the file can't be opened, yet its size text must still be
    // filled in.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    EXPECT_EQ(make_image_entry(path, QLocale::c()).size_kb, QStringLiteral("1.5"));
}

TEST_F(ImageListFiles, VanishedFileGetsItsRowWithoutSize) {
    const QString path = make_file("gone.jpg", 100);
    // Once the file is gone, the path and type still come from the name alone, and the size is
    // left empty rather than shown as 0.0.
    ASSERT_TRUE(QFile::remove(path));
    const ImageEntry entry = make_image_entry(path, QLocale::c());
    EXPECT_EQ(entry.path, path);
    EXPECT_EQ(entry.type, QStringLiteral("jpg"));
    EXPECT_TRUE(entry.size_kb.isEmpty());
    EXPECT_EQ(entry.status, QString::fromUtf8(kStatusPending));
}

TEST_F(ImageListFiles, EnginePathReachesTheSameFile) {
    const QString path = make_file(QStringLiteral("图片 1.png"), 1536);
    // to_fs_path must turn a QString with non-ASCII letters and a space into a std::filesystem
    // path naming the same file, which the matching size confirms.
    EXPECT_EQ(std::filesystem::file_size(to_fs_path(path)), 1536u);
}

// ---- model --------------------------------------------------------------------------

ImageEntry entry_named(const char* path) {
    // A pending png row with a "1.0" size text; its last field is value-initialised.
    return ImageEntry{QString::fromUtf8(path),
                      QStringLiteral("png"),
                      QStringLiteral("1.0"),
                      QString::fromUtf8(kStatusPending),
                      {}};
}

// Reads the cell's display text through data()'s default role.
QString cell(const ImageListModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

TEST(ImageListModelTest, HasFourFixedHeaders) {
    const ImageListModel model;
    const char* headers[] = {"所在位置", "类型", "大小(KB)", "状态"};
    ASSERT_EQ(model.columnCount(), 4);
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(),
                  QString::fromUtf8(headers[column]));
    // Rows have no vertical header, so no row numbers are shown.
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // Only the path, type and status widths are fixed here.
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::PathColumn), 250);
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::TypeColumn), 50);
    EXPECT_EQ(ImageListModel::column_width(ImageListModel::StatusColumn), 70);
}

TEST(ImageListModelTest, ShowsRowsInOrderReadOnly) {
    ImageListModel model;
    // Rows keep the order they were given in; the model does not sort on insert.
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
    // setData refuses the edit and returns false, matching the missing ItemIsEditable flag.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("/x.png")));
    // A row past the end gives an invalid QVariant, not an empty string.
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
}

TEST(ImageListModelTest, ReplaceAllReplacesAndResetsStatuses) {
    ImageListModel model;
    model.replace_all({entry_named("/1.png"), entry_named("/2.png"), entry_named("/3.png")});
    // set_status returns true for a row that exists.
    ASSERT_TRUE(model.set_status(1, QString::fromUtf8(kStatusDone)));
    EXPECT_EQ(cell(model, 1, ImageListModel::StatusColumn), QString::fromUtf8(kStatusDone));

    // "/2.png" was marked done, but it comes back pending: statuses come from the new entries and
    // are not carried over by path.
    model.replace_all({entry_named("/2.png"), entry_named("/4.png")});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.entry(0).path, QStringLiteral("/2.png"));
    EXPECT_EQ(model.entry(1).path, QStringLiteral("/4.png"));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(cell(model, row, ImageListModel::StatusColumn),
                  QString::fromUtf8(kStatusPending));
}

TEST(ImageListModelTest, SetStatusNotifiesTheViewAndRejectsMissingRows) {
    ImageListModel model;
    model.replace_all({entry_named("/1.png"), entry_named("/2.png")});
    QModelIndex changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changed = from; });
    ASSERT_TRUE(model.set_status(1, QString::fromUtf8(kStatusDone)));
    // The dataChanged range starts at exactly that row's status cell.
    EXPECT_EQ(changed, model.index(1, ImageListModel::StatusColumn));
    // A row equal to the row count, or a negative row, is rejected with false and changes nothing.
    EXPECT_FALSE(model.set_status(2, QString::fromUtf8(kStatusDone)));
    EXPECT_FALSE(model.set_status(-1, QString::fromUtf8(kStatusDone)));
    EXPECT_EQ(cell(model, 0, ImageListModel::StatusColumn), QString::fromUtf8(kStatusPending));
}

}  // namespace
}  // namespace pixmerle::ui
