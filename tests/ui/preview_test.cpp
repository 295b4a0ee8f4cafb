/*
 * Checks the preview that fits an image into a fixed surface: the rectangle the image is scaled
 * into, the wrapping of BGRA pixel data into a QImage, and the rendering of real files onto a
 * white surface. preview_rect is tested against hand-worked sizes and against every small image
 * size. render_preview is tested against images saved into a temporary folder or taken from the
 * fixtures. The rendering tests also cover transparency, EXIF orientation and matching the type
 * text without regard to case. They check that an unknown type gives the blank surface, and that a
 * missing or damaged file throws Error.
 */
#include "ui/preview.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "base/error.h"
#include "ui/preview_rect.h"

namespace pixmerle::ui {
namespace {

// Its shorter side is 394, so every fitted image has a longest side of 394 on this surface.
const QSize kDesignSurface(394, 453);

// ---- rectangle ----------------------------------------------------------------------

TEST(PreviewRect, FitsAndCentresTheImage) {
    // The image is scaled into a square whose side is the surface's shorter side, then centred,
    // with halves dropped. For example, 500 x 1000 on 394 x 453 becomes 197 x 394 at x (394-197)/2
    // = 98 and y (453-394)/2 = 29. An empty image or surface gives an empty QRect.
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
    // The image width is streamed only so that a failure shows which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(preview_rect(c.image, c.surface), c.rect) << c.image.width();
}

// This covers every size from 1 x 1 to 60 x 60, 3600 in all. ASSERT stops at the first bad size
// instead of reporting thousands of failures.
TEST(PreviewRect, LongestSideFillsTheShorterSurfaceSideExactly) {
    for (int w = 1; w <= 60; ++w) {
        for (int h = 1; h <= 60; ++h) {
            const QRect rect = preview_rect(QSize(w, h), kDesignSurface);
            ASSERT_EQ(std::max(rect.width(), rect.height()), 394) << w << "x" << h;
            ASSERT_TRUE(QRect(QPoint(0, 0), kDesignSurface).contains(rect)) << w << "x" << h;
        }
    }
}

// ---- conversion ---------------------------------------------------------------------

TEST(PreviewImage, WrapKeepsTheBgraByteOrder) {
    // The bytes are in B, G, R, A order per pixel, so the first pixel is blue 10, green 20, red 30
    // and alpha 255.
    const Image image{2, 1, false, {10, 20, 30, 255, 40, 50, 60, 128}};
    const QImage wrapped = wrap_as_qimage(image);
    EXPECT_EQ(wrapped.pixel(0, 0), qRgba(30, 20, 10, 255));
    EXPECT_EQ(wrapped.pixel(1, 0), qRgba(60, 50, 40, 128));
    // The QImage shares the Image's buffer, so `image` must outlive `wrapped`.
    EXPECT_EQ(wrapped.constBits(), image.bgra.data());  // no copy
}

// ---- rendering ----------------------------------------------------------------------

class PreviewRender : public ::testing::Test {
  protected:
    // A w x h image whose left half is `left` and right half `right`, saved as `name`.
    QString save_image(const QString& name, int w, int h, QColor left, QColor right,
                       const char* format) {
        // ARGB32 is used so that Qt::transparent is stored with its alpha. The right colour is
        // filled first, and then the left w/2 columns are overwritten.
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(right);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, left);
        const QString path = dir_.filePath(name);
        // Quality 100 matters only for lossy formats such as JPG, where it keeps the colours close
        // enough for the threshold checks.
        EXPECT_TRUE(image.save(path, format, 100));
        return path;
    }
    // Each test gets a fresh folder, which is deleted with the fixture.
    QTemporaryDir dir_;
};

const QRgb kWhite = qRgb(255, 255, 255);

// A 40 x 20 image on this surface becomes 394 x 197 at (0,128), so it covers rows 128 to 324.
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
    // Rows 127 and 325 lie just outside the rectangle, and rows 0 and 452 are the surface's edges.
    for (int x : {0, 200, 393}) {
        EXPECT_EQ(preview.pixel(x, 127), kWhite);
        EXPECT_EQ(preview.pixel(x, 325), kWhite);
        EXPECT_EQ(preview.pixel(x, 0), kWhite);
        EXPECT_EQ(preview.pixel(x, 452), kWhite);
    }
}

// A 20 x 40 image becomes 197 x 394 at (98,29). x = 110 falls in the transparent left half, and x
// = 280 falls in the green right half.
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
    // The fixtures folder is given to the build as PIXMERLE_FIXTURES_DIR.
    const QString path = QString::fromUtf8(PIXMERLE_FIXTURES_DIR) + "/orientation/o6.jpg";
    const QImage preview = render_preview(path, QStringLiteral("jpg"), kDesignSurface);
    // Wide: the rectangle is (0,95)-(394,357).
    EXPECT_EQ(preview.pixel(197, 60), kWhite);
    // JPEG is lossy, so each channel may differ by up to 11 from the expected colour.
    const auto near = [&](int x, int y, QColor colour) {
        const QColor seen = preview.pixelColor(x, y);
        return std::abs(seen.red() - colour.red()) < 12 &&
               std::abs(seen.green() - colour.green()) < 12 &&
               std::abs(seen.blue() - colour.blue()) < 12;
    };
    // y = 150 is in the upper half of rows 95 to 356, and y = 320 is in the lower half.
    EXPECT_TRUE(near(60, 150, Qt::red));
    EXPECT_TRUE(near(330, 150, Qt::blue));
    EXPECT_TRUE(near(20, 320, QColor(0, 255, 0)));
    EXPECT_TRUE(near(330, 320, Qt::yellow));
}

// The square image becomes 394 x 394 at (0,29), so (197,226) is its centre and row 10 is white
// surface above it.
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

// blank_preview is the white surface that every unmatched type must equal.
TEST_F(PreviewRender, UnmatchedOrEmptyTypeGivesTheClearedSurface) {
    const QImage blank = blank_preview(kDesignSurface);
    ASSERT_EQ(blank.size(), kDesignSurface);
    EXPECT_EQ(blank.pixel(0, 0), kWhite);
    EXPECT_EQ(blank.pixel(393, 452), kWhite);
    // The file need not exist: an unknown type never opens it.
    const QString missing = dir_.filePath("missing.psd");
    // No throw here, although the file is missing, shows that these types never reach the file.
    for (const char* type : {"psd", "", "jpgx", "svg"})
        EXPECT_EQ(render_preview(missing, QString::fromUtf8(type), kDesignSurface), blank) << type;
}

// The file is saved and then removed, so the type matches but opening fails.
TEST_F(PreviewRender, DeletedFileThrowsTheOpenError) {
    const QString path = save_image("gone.bmp", 8, 8, Qt::red, Qt::red, "BMP");
    ASSERT_TRUE(QFile::remove(path));
    try {
        render_preview(path, QStringLiteral("bmp"), kDesignSurface);
        FAIL() << "no error for a deleted file";
    } catch (const Error& error) {
        // The message is the quoted path and ". ", followed by whatever reason the system gives.
        const std::string prefix = "Cannot open file \"" + path.toStdString() + "\". ";
        const std::string message = error.what();
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_GT(message.size(), prefix.size());  // the system's reason follows
    }
}

TEST_F(PreviewRender, CorruptFileThrowsAnError) {
    const QString path = dir_.filePath("corrupt.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content begins with the PNG signature bytes, so the type matches and the file opens, but
    // decoding must fail.
    file.write("\x89PNG\r\n\x1a\n this is not a picture");
    file.close();
    EXPECT_THROW(render_preview(path, QStringLiteral("png"), kDesignSurface), Error);
}

}  // namespace
}  // namespace pixmerle::ui
