/*
 * Feeds the decoders truncated and randomly corrupted fixture bytes and requires each outcome to
 * be either an Error with a usable reason or a self-consistent Image. It also pins the exact
 * messages from decode_file and from the preview path, where open_source_as is followed by start
 * and next_row. It checks that open_source refuses a FIFO swapped in under a photo's name without
 * blocking, and it tables format_for_type_text and sniff_format. Scratch files live in a
 * TempFolder that removes itself on destruction.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/open_source.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

using testing::decoder_fixture;
using testing::fixture_bytes;

// Lists every source fixture by file name, skipping the reference PNGs and note files; the count
// is pinned so an added or removed fixture shows up as a failure.
std::vector<std::string> source_fixtures() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(decoder_fixture(""))) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (name.ends_with(".expected.png") || ext == ".md" || ext == ".txt") continue;
        names.push_back(name);
    }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; the list is returned even when the count is off.
    EXPECT_EQ(names.size(), 79u);
    return names;
}

// A successful decode must still be a consistent image.
void expect_consistent(const Image& image, const std::string& what) {
    // The buffer size is computed in size_t so that width × height × 4 cannot overflow int, and
    // the opaque flag must agree with the actual alpha bytes.
    ASSERT_GT(image.width, 0) << what;
    ASSERT_GT(image.height, 0) << what;
    ASSERT_EQ(image.bgra.size(),
              static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        << what;
    EXPECT_EQ(image.opaque, every_alpha_opaque(image)) << what;
}

TEST(DecodeErrors, TruncatedFilesFailWithAnError) {
    for (const std::string& name : source_fixtures()) {
        const auto bytes = fixture_bytes(name);
        // Cuts in the signature, the headers and the pixel data. The first frame of
        // animated.gif and the first page of multipage.tif end before the middle of the
        // file, so those files only get cuts up to a quarter.
        std::vector<std::size_t> cuts = {
            0, 1, 2, 3, 5, 8, 12, 16, 20, 26, 33, 40, 54, 70, bytes.size() / 4};
        if (name != "animated.gif" && name != "multipage.tif")
            cuts.insert(cuts.end(), {bytes.size() / 2, bytes.size() * 3 / 4});
        for (const std::size_t cut : cuts) {
            const std::span<const std::uint8_t> head(bytes.data(), cut);
            try {
                // Any cut that decodes without throwing is a failure, including cut 0, the empty
                // span.
                decode_bytes(head);
                ADD_FAILURE() << name << " cut at " << cut << " was accepted";
            } catch (const Error& error) {
                // The reason ends a message line of ours: one line, no trailing space.
                const std::string_view reason = error.what();
                EXPECT_TRUE(!reason.empty() && reason.find('\n') == std::string_view::npos &&
                            !std::isspace(static_cast<unsigned char>(reason.back())))
                    << name << " cut at " << cut << ": \"" << reason << "\"";
            }
        }
    }
}

TEST(DecodeErrors, CutsAfterTheLastPixelEitherFailOrKeepEveryPixel) {
    for (const std::string& name : source_fixtures()) {
        const auto bytes = fixture_bytes(name);
        const Image whole = decode_bytes(bytes);
        // Drops 1 to 16 trailing bytes but never the whole file, so a 10-byte file is tried with 1
        // to 9 missing. A decode may throw, but if it succeeds every pixel must match the whole
        // file's decode.
        for (std::size_t missing = 1; missing <= 16 && missing < bytes.size(); ++missing) {
            const std::span<const std::uint8_t> head(bytes.data(), bytes.size() - missing);
            try {
                EXPECT_EQ(decode_bytes(head).bgra, whole.bgra)
                    << name << " without its last " << missing << " bytes";
            } catch (const Error&) {
            }
        }
    }
}

TEST(DecodeErrors, CorruptedBytesGiveAnErrorOrAConsistentImage) {
    // A fixed seed makes every run corrupt the same bytes, so a failure reproduces.
    std::mt19937 random(20261216);
    for (const std::string& name : source_fixtures()) {
        const auto original = fixture_bytes(name);
        for (int round = 0; round < 60; ++round) {
            auto bytes = original;
            // Early rounds hit the headers, later ones anywhere.
            const std::size_t span =
                round < 30 ? std::min<std::size_t>(bytes.size(), 160) : bytes.size();
            // round % 4 gives 1 to 4 overwritten bytes (round 0 one, round 3 four), and the first
            // 30 rounds aim only at the first 160 bytes.
            for (int hit = 0; hit < 1 + round % 4; ++hit)
                bytes[random() % span] = static_cast<std::uint8_t>(random());
            const std::string what = name + " round " + std::to_string(round);
            try {
                expect_consistent(decode_bytes(bytes), what);
            } catch (const Error& error) {
                // A corrupted file only has to fail with some non-empty reason; no exact message
                // is required.
                EXPECT_STRNE(error.what(), "") << what;
            }
        }
    }
}

// A uniquely named directory under the system temp path, removed with its contents when the object
// dies. file writes the bytes and returns the path, and fifo creates a named pipe or throws.
class TempFolder {
  public:
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("pixmerle-decode-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path file(const std::string& name,
                               const std::vector<std::uint8_t>& bytes) const {
        const auto path = path_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path fifo(const std::string& name) const {
        const auto path = path_ / name;
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        return path;
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

using testing::message_of;

std::vector<std::uint8_t> text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Each path goes through decode_file, and message_of captures the error text. The cases cover a
// missing file, a directory, a FIFO, a device, unknown content, an empty file, two truncations and
// a non-ASCII name, which must appear unchanged in the message.
TEST(DecodeErrors, BatchMessagesNameTheFileAndTheReason) {
    const TempFolder folder;
    const std::string dir = folder.path().string();
    auto png = fixture_bytes("rgb8.png");
    // Half a PNG runs out mid-data, while 100 bytes of BMP keep the headers but cut the pixel
    // data.
    png.resize(png.size() / 2);
    auto bmp = fixture_bytes("rgb24.bmp");
    bmp.resize(100);
    struct Case {
        std::filesystem::path path;
        std::string message;
    };
    const Case cases[] = {
        {folder.path() / "missing.png",
         "Cannot open file \"" + dir + "/missing.png\". No such file or directory"},
        {folder.path(), "\"" + dir + "\" is not a regular file"},
        {folder.fifo("pipe.png"), "\"" + dir + "/pipe.png\" is not a regular file"},
        {"/dev/zero", "\"/dev/zero\" is not a regular file"},
        {folder.file("notes.png", text_bytes("just text")),
         "Cannot decode image \"" + dir + "/notes.png\". Unknown image format"},
        {folder.file("empty.jpg", {}), "\"" + dir + "/empty.jpg\" is empty"},
        {folder.file("half.png", png),
         "Cannot decode image \"" + dir + "/half.png\". Unexpected end of PNG data"},
        {folder.file("short.bmp", bmp),
         "Cannot decode image \"" + dir + "/short.bmp\". BMP pixel data is truncated"},
        {folder.file("照片.gif", text_bytes("GIF89a")),
         "Cannot decode image \"" + dir + "/照片.gif\". GIF file is truncated"},
    };
    for (const Case& c : cases) EXPECT_EQ(message_of([&] { decode_file(c.path); }), c.message);
}

// A loop swaps a photo and a FIFO under one name as fast as it can. Every open either
// reads the photo or refuses the FIFO: none may wait on the FIFO for a writer that never
// comes (a check by path followed by an open by path did, now and then).
TEST(DecodeErrors, ASourceSwappedForAFifoIsRefusedWithoutWaiting) {
    const TempFolder folder;
    const auto photo = folder.file("photo.png", fixture_bytes("rgb8.png"));
    const auto pipe = folder.fifo("pipe");
    std::atomic<bool> done = false;
    // RENAME_EXCHANGE swaps the two names in one step, so "photo.png" is at every moment either
    // the PNG or the FIFO; the return value is ignored and the loop spins until done is set.
    std::thread swapper([&] {
        while (!done) {
            ::renameat2(AT_FDCWD, photo.c_str(), AT_FDCWD, pipe.c_str(), RENAME_EXCHANGE);
        }
    });
    // The opens run on their own thread so the main thread can time out instead of hanging if an
    // open blocks on the FIFO.
    auto opens = std::async(std::launch::async, [&] {
        int refused = 0;
        for (int i = 0; i < 2000; ++i) {
            try {
                open_source(photo);
            } catch (const Error& error) {
                EXPECT_EQ(error.what(), "\"" + photo.string() + "\" is not a regular file");
                ++refused;
            }
        }
        return refused;
    });
    // done is set before join in both outcomes, so the swapper always stops.
    const bool finished = opens.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    done = true;
    swapper.join();
    if (!finished) {
        // Releases an open stuck on the FIFO, whichever name it has now.
        for (const auto& name : {photo, pipe}) ::close(::open(name.c_str(), O_WRONLY | O_NONBLOCK));
    }
    ASSERT_TRUE(finished) << "an open waited on the FIFO";
    // get rethrows anything the lambda threw; the refused count is not checked.
    opens.get();
}

// The preview's decode: the codec its type names, opened and read to the last row.
void decode_rows_as(const std::filesystem::path& file, ImageFormat format) {
    // The decoder is chosen by the given format, not by the file's content; every row down to
    // layout().height is then pulled through one 4-bytes-per-pixel buffer.
    const auto source = open_source_as(file, format);
    source->start(source->width(), source->height(), false);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source->layout().width) * 4);
    for (int y = 0; y < source->layout().height; ++y) source->next_row(row.data());
}

TEST(DecodeErrors, PreviewDecodeReportsOpenFailuresAndOtherwiseTheDecodersReason) {
    const TempFolder folder;
    const std::string dir = folder.path().string();
    auto jpeg = fixture_bytes("base420.jpg");
    jpeg.resize(jpeg.size() / 2);
    const auto cannot_decode = [&](const char* name, const char* reason) {
        return "Cannot decode image \"" + dir + "/" + name + "\". " + reason;
    };
    // A missing file is reported as an open failure. The other cases surface the decoder's own
    // reason after "Cannot decode image".
    EXPECT_EQ(message_of([&] { decode_rows_as(folder.path() / "gone.bmp", ImageFormat::Bmp); }),
              "Cannot open file \"" + dir + "/gone.bmp\". No such file or directory");
    EXPECT_EQ(message_of([&] { decode_rows_as(folder.file("half.jpg", jpeg), ImageFormat::Jpeg); }),
              cannot_decode("half.jpg", "Premature end of JPEG file"));
    EXPECT_EQ(message_of([&] {
                  decode_rows_as(folder.file("text.bmp", text_bytes("hello")), ImageFormat::Bmp);
              }),
              cannot_decode("text.bmp", "Not a BMP file"));
    EXPECT_EQ(message_of([&] {
                  decode_rows_as(folder.file("text.png", text_bytes("hello, plain text")),
                                 ImageFormat::Png);
              }),
              cannot_decode("text.png", "Not a PNG file"));
}

TEST(DecodeErrors, TypeTextPicksTheDecoderWithoutRegardToCase) {
    struct Case {
        const char* text;
        std::optional<ImageFormat> format;
    };
    // Matching ignores letter case but nothing else: a trailing space or a leading dot gives no
    // format. "tif" and "tiff" both map to Tiff, and "heic" and "heif" both map to Heic.
    for (const Case& c :
         {Case{"bmp", ImageFormat::Bmp}, Case{"BMP", ImageFormat::Bmp},
          Case{"jpg", ImageFormat::Jpeg}, Case{"JPG", ImageFormat::Jpeg},
          Case{"jPeG", ImageFormat::Jpeg}, Case{"png", ImageFormat::Png},
          Case{"Gif", ImageFormat::Gif}, Case{"WebP", ImageFormat::Webp},
          Case{"TIF", ImageFormat::Tiff}, Case{"tiff", ImageFormat::Tiff},
          Case{"HEIC", ImageFormat::Heic}, Case{"heif", ImageFormat::Heic},
          Case{"avif", ImageFormat::Avif}, Case{"", std::nullopt}, Case{"jxl", std::nullopt},
          Case{"jpe", std::nullopt}, Case{"png ", std::nullopt}, Case{".png", std::nullopt}})
        EXPECT_EQ(format_for_type_text(c.text), c.format) << '"' << c.text << '"';
}

TEST(DecodeErrors, SniffingNeedsTheWholeSignature) {
    using namespace std::string_view_literals;
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<ImageFormat> format;
    };
    // Most signatures are paired with the same bytes one short, which must give no format; for
    // example, FF D8 is not yet JPEG. TIFF accepts either byte order and 43 as well as 42 after
    // the order mark. RIFF counts only with WEBP at offset 8, and the ftyp brand separates HEIC,
    // AVIF and other files.
    const Case cases[] = {
        {{}, std::nullopt},
        {{0xFF, 0xD8}, std::nullopt},
        {{0xFF, 0xD8, 0xFF}, ImageFormat::Jpeg},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, std::nullopt},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ImageFormat::Png},
        {text_bytes("GIF88a"), std::nullopt},
        {text_bytes("GIF87a"), ImageFormat::Gif},
        {text_bytes("B"), std::nullopt},
        {text_bytes("BM"), ImageFormat::Bmp},
        {text_bytes("RIFF\x10\0\0\0WEB"sv), std::nullopt},
        {text_bytes("RIFF\x10\0\0\0WEBP"sv), ImageFormat::Webp},
        {text_bytes("RIFF\x10\0\0\0WAVE"sv), std::nullopt},
        {{'I', 'I', '*'}, std::nullopt},
        {{'I', 'I', '*', 0}, ImageFormat::Tiff},
        {{'M', 'M', 0, '*'}, ImageFormat::Tiff},
        {{'M', 'M', 0, '+'}, ImageFormat::Tiff},
        {{'M', 'M', 1, '*'}, std::nullopt},
        {{0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}, ImageFormat::Heic},
        {{0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}, ImageFormat::Avif},
        {{0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'}, std::nullopt},  // MP4 video
    };
    for (const Case& c : cases)
        EXPECT_EQ(sniff_format(c.bytes), c.format) << c.bytes.size() << " bytes";
}

}  // namespace
}  // namespace pixmerle
