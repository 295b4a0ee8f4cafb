#include "batch/run/draw_while_writing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "batch/rule/rule_shorthand.h"
#include "batch/run/image_pipeline.h"
#include "batch/sample_files.h"
#include "codecs/final_rows.h"
#include "codecs/writer_threads.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

fs::path fixture(const std::string& name) { return fs::path(PIXMERLE_FIXTURES_DIR) / name; }

void write_file(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A gradient with a noisy low bit: outputs of several deflate chunks that do not compress
// to nothing.
void write_large_png(const fs::path& file, int width, int height) {
    write_png(file, width, height, [&](int x, int y) {
        const auto noise = static_cast<std::uint8_t>((x * 7919u ^ y * 104729u) >> 3 & 7);
        return Rgba{static_cast<std::uint8_t>(x * 255 / width + noise),
                    static_cast<std::uint8_t>(y * 255 / height), noise, 255};
    });
}

struct Written {
    Bytes bytes;        // the output, when there is one
    std::string error;  // the Error's message otherwise
    std::vector<std::string> names;
};

// `source` to 50 % as PNG into a fresh folder, with `threads` writer threads: 1 draws
// first and writes after, more start compressing while the drawing goes on.
Written resize_to_png(const fs::path& source, const fs::path& folder, int threads) {
    fs::create_directories(folder);
    const WriterThreadsScope scope(threads);
    Raster raster;
    Written written;
    try {
        resize_image_file(source, folder.string(),
                          testing_rules::rule(testing_rules::P, "50", "50"), raster,
                          {.output_format = ImageFormat::Png});
        written.bytes = read_bytes(folder / (source.stem().string() + ".png"));
    } catch (const Error& error) {
        written.error = error.what();
    }
    written.names = names_in(folder);
    return written;
}

// Sources that report their rows as drawn (a large top-down PNG, a JPEG), and those that
// report them only once finished: bottom up (BMP), turned upright, converted to sRGB.
TEST(DrawWhileWriting, PngOutputHasTheBytesOfDrawingThenWriting) {
    ScratchFolder folder;
    write_large_png(folder / "large.png", 1600, 1200);
    for (const fs::path& source :
         {folder / "large.png", fixture("decoders/base420.jpg"), fixture("decoders/rgb24.bmp"),
          fixture("orientation/o6.jpg"), fixture("colour/display_p3.png")}) {
        const Written drawn_first = resize_to_png(source, folder / "first", 1);
        const Written overlapped = resize_to_png(source, folder / "overlapped", 2);
        ASSERT_EQ(drawn_first.error, "") << source;
        EXPECT_EQ(overlapped.error, "") << source;
        EXPECT_TRUE(overlapped.bytes == drawn_first.bytes) << source;
        EXPECT_EQ(overlapped.names, drawn_first.names) << source;
        fs::remove_all(folder / "first");
        fs::remove_all(folder / "overlapped");
    }
}

// A source damaged part way fails with the decoder's error after the writer has begun,
// and the writer's unfinished file is gone.
TEST(DrawWhileWriting, DamagedSourceFailsWithItsErrorAndLeavesNoFile) {
    ScratchFolder folder;
    write_large_png(folder / "whole.png", 1600, 1200);
    Bytes bytes = read_bytes(folder / "whole.png");
    bytes.resize(bytes.size() * 3 / 5);
    write_file(folder / "damaged.png", bytes);

    const Written drawn_first = resize_to_png(folder / "damaged.png", folder / "first", 1);
    const Written overlapped = resize_to_png(folder / "damaged.png", folder / "overlapped", 2);
    EXPECT_NE(drawn_first.error.find("Cannot decode image"), std::string::npos)
        << drawn_first.error;
    EXPECT_EQ(overlapped.error, drawn_first.error);
    EXPECT_TRUE(overlapped.names.empty()) << overlapped.names.front();
}

// A writer that cannot create its file (its folder is missing) fails as it would after
// the drawing.
TEST(DrawWhileWriting, UncreatableOutputFailsWithTheWritersError) {
    ScratchFolder folder;
    write_large_png(folder / "large.png", 400, 300);
    std::string errors[2];
    for (const int threads : {1, 2}) {
        const WriterThreadsScope scope(threads);
        Raster raster;
        try {
            resize_image_file(folder / "large.png", (folder / "missing").string(),
                              testing_rules::rule(testing_rules::P, "50", "50"), raster);
        } catch (const Error& error) {
            errors[threads - 1] = error.what();
        }
        EXPECT_FALSE(fs::exists(folder / "missing"));
    }
    EXPECT_NE(errors[0].find("Cannot create file"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], errors[0]);
}

TEST(FinalRows, WaitReturnsOnceTheRowsAreFinalAndThrowsOnceAbandoned) {
    FinalRows rows;
    std::thread drawing([&] {
        rows.reach(3);
        rows.reach(10);
    });
    rows.wait_for(10);
    drawing.join();
    rows.wait_for(4);  // long reached

    std::thread stopping([&] { rows.abandon(); });
    EXPECT_THROW(rows.wait_for(11), DrawingAbandoned);
    stopping.join();
    EXPECT_NO_THROW(rows.wait_for(10));
}

}  // namespace
}  // namespace pixmerle
