#include "ui/preview/preview.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "batch/run/image_pipeline.h"
#include "batch/run/output_path.h"
#include "ui/list/image_list_entry.h"
#include "ui/list/path_bytes.h"
#include "ui/preview/preview_rect.h"

namespace pixmerle::ui {
namespace {

const QSize kDesignSurface(394, 453);

// ---- rectangle ----------------------------------------------------------------------

TEST(PreviewRect, FitsAndCentresTheImage) {
    const struct {
        QSize image, surface;
        QRect rect;
    } cases[] = {
        {{1000, 500}, kDesignSurface, QRect(QPoint(0, 128), QSize(394, 197))},
        {{500, 1000}, kDesignSurface, QRect(QPoint(98, 29), QSize(197, 394))},
        {{100, 100}, kDesignSurface, QRect(QPoint(0, 29), QSize(394, 394))},
        // A low preview scales by its height, so a tall image is not clipped.
        {{500, 1000}, {600, 200}, QRect(QPoint(250, 0), QSize(100, 200))},
        {{1000, 500}, {600, 200}, QRect(QPoint(200, 50), QSize(200, 100))},
        {{1, 1}, {3, 2}, QRect(QPoint(0, 0), QSize(2, 2))},
        {{0, 10}, kDesignSurface, QRect()},
        {{10, 10}, {0, 453}, QRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview_rect(c.image, c.surface), c.rect) << c.image.width();
}

TEST(PreviewRect, LongestSideFillsTheShorterSurfaceSideExactly) {
    for (int w = 1; w <= 60; ++w) {
        for (int h = 1; h <= 60; ++h) {
            const QRect rect = preview_rect(QSize(w, h), kDesignSurface);
            ASSERT_EQ(std::max(rect.width(), rect.height()), 394) << w << "x" << h;
            ASSERT_TRUE(QRect(QPoint(0, 0), kDesignSurface).contains(rect)) << w << "x" << h;
        }
    }
}

// ---- rendering ----------------------------------------------------------------------

class PreviewRender : public ::testing::Test {
  protected:
    // A w x h image whose left half is `left` and right half `right`, saved as `name`.
    QString save_image(const QString& name, int w, int h, QColor left, QColor right,
                       const char* format) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(right);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, left);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, format, 100));
        return path;
    }
    QTemporaryDir dir_;
};

const QRgb kWhite = qRgb(255, 255, 255);

TEST_F(PreviewRender, DrawsTheImageInsideTheRectangleOnWhite) {
    const QString path = save_image("wide.png", 40, 20, Qt::red, Qt::blue, "PNG");
    const QImage preview = render_preview(path, QStringLiteral("png"), kDesignSurface);
    ASSERT_EQ(preview.size(), kDesignSurface);
    // Rectangle (0,128)-(394,325): red left half, blue right half, white above and below.
    EXPECT_EQ(preview.pixel(10, 128), qRgb(255, 0, 0));
    EXPECT_EQ(preview.pixel(10, 324), qRgb(255, 0, 0));
    EXPECT_EQ(preview.pixel(383, 200), qRgb(0, 0, 255));
    EXPECT_EQ(preview.pixel(0, 200), qRgb(255, 0, 0));
    EXPECT_EQ(preview.pixel(393, 200), qRgb(0, 0, 255));
    for (int x : {0, 200, 393}) {
        EXPECT_EQ(preview.pixel(x, 127), kWhite);
        EXPECT_EQ(preview.pixel(x, 325), kWhite);
        EXPECT_EQ(preview.pixel(x, 0), kWhite);
        EXPECT_EQ(preview.pixel(x, 452), kWhite);
    }
}

TEST_F(PreviewRender, TransparentPixelsShowWhite) {
    const QString path = save_image("half.png", 20, 40, Qt::transparent, Qt::green, "PNG");
    const QImage preview = render_preview(path, QStringLiteral("png"), kDesignSurface);
    // Rectangle (98,29)-(295,423): the transparent left half comes out white, never black.
    EXPECT_EQ(preview.pixel(110, 200), kWhite);
    EXPECT_EQ(preview.pixel(280, 200), qRgb(0, 255, 0));
}

// Stored 16 x 24 with EXIF orientation 6, shown 24 x 16: red and blue on top, lime and
// yellow below (tests/fixtures/orientation/upright.png).
TEST_F(PreviewRender, TaggedImagesAreShownUpright) {
    const QString path = QString::fromUtf8(PIXMERLE_FIXTURES_DIR) + "/orientation/o6.jpg";
    const QImage preview = render_preview(path, QStringLiteral("jpg"), kDesignSurface);
    // Wide: the rectangle is (0,95)-(394,357).
    EXPECT_EQ(preview.pixel(197, 60), kWhite);
    const auto near = [&](int x, int y, QColor colour) {
        const QColor seen = preview.pixelColor(x, y);
        return std::abs(seen.red() - colour.red()) < 12 &&
               std::abs(seen.green() - colour.green()) < 12 &&
               std::abs(seen.blue() - colour.blue()) < 12;
    };
    EXPECT_TRUE(near(60, 150, Qt::red));
    EXPECT_TRUE(near(330, 150, Qt::blue));
    EXPECT_TRUE(near(20, 320, QColor(0, 255, 0)));
    EXPECT_TRUE(near(330, 320, Qt::yellow));
}

// The preview drawn independently: `picture` (as an independent decoder gives it) over
// white, smooth-scaled by Qt into the preview rectangle of a white surface.
QImage independent_preview(const QImage& picture, QSize surface) {
    QImage over_white(picture.size(), QImage::Format_RGB32);
    over_white.fill(Qt::white);
    QPainter(&over_white).drawImage(0, 0, picture);
    const QRect rect = preview_rect(picture.size(), surface);
    QImage drawn = blank_preview(surface);
    QPainter(&drawn).drawImage(rect.topLeft(), over_white.scaled(rect.size(), Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
    return drawn;
}

// The sum of absolute differences of the channels over `rect`.
long difference_sum(const QImage& a, const QImage& b, QRect rect) {
    long sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum;
}

// What the batch writes for `file` resized to the preview rectangle's size, as a BMP (lossless).
QImage batch_output(const QString& file, QSize size, const QTemporaryDir& dir) {
    const ResizeRule rule{ResizeMode::Pixels, std::to_string(size.width()),
                          std::to_string(size.height())};
    const std::string output_dir = dir.path().toStdString();
    Raster raster;
    resize_image_file(to_fs_path(file), output_dir, rule, raster,
                      {.output_format = ImageFormat::Bmp});
    return QImage(QString::fromStdString(
        output_path_for(output_dir, to_fs_path(file), ImageFormat::Bmp).string()));
}

// The preview of `file` against two others: exactly the batch's redraw of it at the
// preview rectangle's size, and within `tolerance` (a mean per channel: the differences of
// another scaler) of `reference`, its pixels as an independent decoder gives them, drawn
// by Qt. Outside the rectangle all three are the white surface.
void expect_preview_matches(const QString& file, const QString& type, const QImage& reference,
                            QSize surface, double tolerance) {
    SCOPED_TRACE(file.toStdString() + " on " + std::to_string(surface.width()) + "x" +
                 std::to_string(surface.height()));
    ASSERT_FALSE(reference.isNull());
    const QImage preview = render_preview(file, type, surface);
    const QRect rect = preview_rect(reference.size(), surface);
    const QTemporaryDir dir;
    EXPECT_EQ(preview.copy(rect).convertToFormat(QImage::Format_RGB32),
              batch_output(file, rect.size(), dir).convertToFormat(QImage::Format_RGB32));
    const QImage independent = independent_preview(reference, surface);
    const long inside = difference_sum(preview, independent, rect);
    EXPECT_LT(static_cast<double>(inside) / (3.0 * rect.width() * rect.height()), tolerance);
    EXPECT_EQ(difference_sum(preview, independent, QRect(QPoint(0, 0), surface)), inside);
}

// Each codec, with alpha, a colour profile and a stored orientation. The fixtures are small and
// sharp, so Qt's bilinear enlargement differs from the bicubic redraw by a few levels; a swapped
// channel or a missed orientation differs by tens.
TEST(PreviewFixtures, MatchTheBatchAndAnIndependentDecode) {
    const struct {
        const char* file;
        const char* reference;  // its pixels as an independent decoder gives them
    } cases[] = {
        {"decoders/base420.jpg", "decoders/base420.jpg.expected.png"},
        {"decoders/rgba8.png", "decoders/rgba8.png.expected.png"},
        {"decoders/rle8.bmp", "decoders/rle8.bmp.expected.png"},
        {"decoders/transparent.gif", "decoders/transparent.gif.expected.png"},
        {"decoders/lzw11.gif", "decoders/lzw11.gif.expected.png"},  // codes giflib refuses
        {"decoders/alpha_lossy.webp", "decoders/alpha_lossy.webp.expected.png"},
        {"decoders/cmyk.tif", "decoders/cmyk.tif.expected.png"},
        {"decoders/alpha.heic", "decoders/alpha.heic.expected.png"},
        {"decoders/cropped_turned.avif", "decoders/cropped_turned.avif.expected.png"},
        {"colour/display_p3.jpg", "colour/display_p3.jpg.expected.png"},
        {"orientation/o5.tif", "orientation/upright.png"},
    };
    const QString fixtures = QString::fromUtf8(PIXMERLE_FIXTURES_DIR) + "/";
    for (const auto& c : cases) {
        const QString file = fixtures + c.file;
        expect_preview_matches(file, QFileInfo(file).suffix(), QImage(fixtures + c.reference),
                               kDesignSurface, 6.0);
    }
}

// A JPEG large enough for the codec to shrink it on load (to half its sides), against Qt's own JPEG
// decode: smooth content, where two good scalers agree closely.
TEST_F(PreviewRender, LargeJpegMatchesTheBatchAndAnIndependentDecode) {
    QImage photo(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(x * 255 / 1600, y * 255 / 1200, x < 800 ? 40 : 220);
    }
    const QString path = dir_.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(path, "JPG", 95));
    expect_preview_matches(path, QStringLiteral("jpg"), QImage(path), kDesignSurface, 2.0);
}

TEST_F(PreviewRender, TypeTextIsMatchedWithoutRegardToCase) {
    const QString path = save_image("PHOTO.JPG", 64, 64, Qt::red, Qt::red, "JPG");
    const QImage upper = render_preview(path, QStringLiteral("JPG"), kDesignSurface);
    const QImage lower = render_preview(path, QStringLiteral("jpg"), kDesignSurface);
    EXPECT_EQ(upper, lower);
    const QColor centre = upper.pixelColor(197, 226);
    EXPECT_GT(centre.red(), 230);
    EXPECT_LT(centre.green(), 25);
    EXPECT_EQ(upper.pixel(197, 10), kWhite);
}

TEST_F(PreviewRender, UnmatchedOrEmptyTypeGivesTheClearedSurface) {
    const QImage blank = blank_preview(kDesignSurface);
    ASSERT_EQ(blank.size(), kDesignSurface);
    EXPECT_EQ(blank.pixel(0, 0), kWhite);
    EXPECT_EQ(blank.pixel(393, 452), kWhite);
    // The file need not exist: an unknown type never opens it.
    const QString missing = dir_.filePath("missing.psd");
    for (const char* type : {"psd", "", "jpgx", "svg"})
        EXPECT_EQ(render_preview(missing, QString::fromUtf8(type), kDesignSurface), blank) << type;
}

TEST_F(PreviewRender, DeletedFileThrowsTheOpenError) {
    const QString path = save_image("gone.bmp", 8, 8, Qt::red, Qt::red, "BMP");
    ASSERT_TRUE(QFile::remove(path));
    try {
        render_preview(path, QStringLiteral("bmp"), kDesignSurface);
        FAIL() << "no error for a deleted file";
    } catch (const Error& error) {
        const std::string prefix = "Cannot open file \"" + path.toStdString() + "\". ";
        const std::string message = error.what();
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_GT(message.size(), prefix.size());  // the system's reason follows
    }
}

// Chosen by type, not content: a PNG under the type "jpg" is a corrupt JPEG.
TEST_F(PreviewRender, CorruptFileThrowsTheDecodeErrorNamingTheFile) {
    const QString corrupt = dir_.filePath("corrupt.png");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n this is not a picture");
    file.close();
    const QString misnamed = save_image("misnamed.jpg", 8, 8, Qt::red, Qt::red, "PNG");
    for (const QString& path : {corrupt, misnamed}) {
        try {
            render_preview(path, QFileInfo(path).suffix(), kDesignSurface);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& error) {
            const std::string prefix = "Cannot decode image \"" + path.toStdString() + "\". ";
            const std::string message = error.what();
            EXPECT_EQ(message.substr(0, prefix.size()), prefix);
            EXPECT_GT(message.size(), prefix.size());  // the decoder's reason follows
        }
    }
}

}  // namespace
}  // namespace pixmerle::ui
