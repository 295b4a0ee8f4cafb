#include "codecs/png/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "codecs/png/png_metadata.h"
#include "codecs/read_at.h"
#include "imaging/colour/exif_orientation.h"
#include "imaging/pixels/decoder_image.h"
#include "imaging/pixels/row_source.h"

namespace pixmerle {
namespace {

// libpng reports fatal errors through a callback that must not return. Ours records the
// message and jumps back to the trap that started the libpng call, so no C++ exception
// ever crosses libpng's C frames. Every frame between the trap and the jump holds only
// trivially destructible locals.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::jmp_buf trap;
    char message[256] = {};
    std::span<const std::uint8_t> bytes;  // the data, unless it is read from `file`
    std::size_t read_offset = 0;
    std::FILE* file = nullptr;
    std::uint64_t file_size = 0;  // of `file`, when it is read from one
    int passes = 1;
    bool has_alpha = false;
    std::uint8_t* pixels = nullptr;  // where read_rows puts the whole image, BGRA rows
    std::size_t stride = 0;
    std::uint8_t* row = nullptr;  // where read_row puts the next BGRA row

    PngSession() = default;
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;
    ~PngSession() { png_destroy_read_struct(&png, &info, nullptr); }
};

PngSession& session_of(png_structp png) {
    return *static_cast<PngSession*>(png_get_error_ptr(png));
}

constexpr const char* kTruncated = "Unexpected end of PNG data";
constexpr const char* kUnsupportedLayout = "Unsupported PNG pixel layout";

// libpng's words that say something of their own; its others are about damaged data.
bool tells_its_own(std::string_view message) {
    return message == kTruncated || message == kUnsupportedLayout || message == "Not a PNG file";
}

[[noreturn]] void exit_on_error(png_structp png, png_const_charp message) {
    PngSession& session = session_of(png);
    const std::string_view given = message != nullptr ? message : "";
    const std::string_view text = tells_its_own(given) ? given : kPngDataDamaged.text();
    std::snprintf(session.message, sizeof session.message, "%.*s", static_cast<int>(text.size()),
                  text.data());
    std::longjmp(session.trap, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    PngSession& session = *static_cast<PngSession*>(png_get_io_ptr(png));
    if (length > session.bytes.size() - session.read_offset) png_error(png, kTruncated);
    std::memcpy(out, session.bytes.data() + session.read_offset, length);
    session.read_offset += length;
}

// Runs one step of libpng work under the error trap. Returns false, with the reason in
// the session's message, when libpng gave up.
bool run_trapped(PngSession& session, void (*step)(PngSession&)) {
    if (setjmp(session.trap) != 0) return false;
    step(session);
    return true;
}

void read_from_file(png_structp png, png_bytep out, png_size_t length) {
    PngSession& session = *static_cast<PngSession*>(png_get_io_ptr(png));
    if (std::fread(out, 1, length, session.file) != length) png_error(png, kTruncated);
}

// libpng takes a too-long chunk's length as a warning and still allocates that much for a
// text chunk before it finds the data missing, so a file of a few hundred bytes could
// claim gigabytes. Every chunk before the image data must end within the file.
void require_header_chunks_within(const ReadAt& read_at, std::uint64_t size) {
    constexpr std::uint64_t kSignature = 8, kFrame = 12;  // length, type, CRC
    std::uint8_t signature[kSignature];
    if (!read_at(0, signature) || png_sig_cmp(signature, 0, kSignature) != 0)
        return;  // not a PNG: libpng says so
    for (std::uint64_t at = kSignature; at + 8 <= size;) {
        std::uint8_t head[8];
        if (!read_at(at, head)) return;
        if (std::memcmp(head + 4, "IDAT", 4) == 0) return;
        const std::uint64_t length = std::uint64_t{head[0]} << 24 | std::uint64_t{head[1]} << 16 |
                                     std::uint64_t{head[2]} << 8 | head[3];
        if (size - at < kFrame || length > size - at - kFrame) throw Error(kTruncated);
        at += kFrame + length;
    }
}

void read_header(PngSession& session) {
    png_set_read_fn(session.png, &session,
                    session.file != nullptr ? read_from_file : read_from_memory);
    // The pixel limit is ours; libpng's own default refuses widths a valid image may have.
    png_set_user_limits(session.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Bounds every chunk libpng allocates, an inflated iCCP profile among them.
    png_set_chunk_malloc_max(session.png, kMaxIccProfileBytes);
    png_read_info(session.png, session.info);
}

// Deflate codes at most 258 bytes in two bits (a longest match at distance one), so the
// bytes after the header can inflate to at most 1032 times their count. A file too short
// for the pixels its header declares is refused here, before libpng sizes and clears row
// buffers for them (16 bytes per pixel of width) and before an interlaced image is held.
void require_room_for_pixels(PngSession& session) {
    constexpr std::uint64_t kMaxInflation = 1032;
    const std::uint64_t remaining =
        session.file != nullptr
            ? session.file_size -
                  std::min<std::uint64_t>(session.file_size,
                                          static_cast<std::uint64_t>(std::ftell(session.file)))
            : session.bytes.size() - session.read_offset;
    const std::uint64_t pixel_bits = std::uint64_t{png_get_image_width(session.png, session.info)} *
                                     png_get_image_height(session.png, session.info) *
                                     png_get_channels(session.png, session.info) *
                                     png_get_bit_depth(session.png, session.info);
    if (pixel_bits / 8 > remaining * kMaxInflation) png_error(session.png, kTruncated);
}

// Asks libpng for 8-bit BGRA rows whatever the colour type. libpng sizes its row
// buffers here, so this runs only once the size has passed the pixel limit.
void request_bgra_rows(PngSession& session) {
    png_structp png = session.png;
    png_infop info = session.info;
    const int color_type = png_get_color_type(png, info);
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    session.has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 || has_trns;

    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (has_trns) png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if ((color_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!session.has_alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    session.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(png_get_image_width(png, info)) * 4)
        png_error(png, kUnsupportedLayout);
}

// Interlaced images come back pass by pass; libpng merges each pass into the row.
void read_rows(PngSession& session) {
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    for (int pass = 0; pass < session.passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(session.png, session.pixels + y * session.stride, nullptr);
}

void read_row(PngSession& session) { png_read_row(session.png, session.row, nullptr); }

[[noreturn]] void throw_reason(const PngSession& session) { throw Error(session.message); }

// From the chunks before the image data: eXIf, iCCP, sRGB and the text (png_metadata.h). libpng
// drops an iCCP that is damaged or does not suit the colour type; an sRGB chunk means no
// conversion.
ImageMetadata metadata_of(png_structp png, png_infop info) {
    ImageMetadata metadata;
    metadata.model = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) != 0
                         ? ColourModel::Rgb
                         : ColourModel::Grey;
    png_uint_32 exif_size = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exif_size, &exif) != 0 && exif != nullptr)
        metadata.orientation = exif_orientation({exif, exif_size});

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_size = 0;
    if (png_get_valid(png, info, PNG_INFO_sRGB) == 0 &&
        png_get_iCCP(png, info, &name, &compression, &profile, &profile_size) != 0 &&
        profile != nullptr)
        metadata.icc_profile.assign(profile, profile + profile_size);
    metadata.blocks = png_metadata_blocks(png, info);
    return metadata;
}

// The rows of one PNG, from memory or from a file. Non-interlaced images are handed over
// row by row as libpng decodes them; interlaced ones need every pass before any row is
// whole, so they are decoded whole at start().
class PngRows final : public SourceDecoder {
  public:
    explicit PngRows(std::span<const std::uint8_t> bytes) {
        session_.bytes = bytes;
        open();
    }

    explicit PngRows(SourceFile file) : file_(std::move(file)) {
        session_.file = file_->get();
        session_.file_size = file_->size();
        open();
    }

    int width() const override { return static_cast<int>(png_get_image_width(png(), info())); }
    int height() const override { return static_cast<int>(png_get_image_height(png(), info())); }

    void start(int, int, bool) override {
        request_rows();
        if (session_.passes > 1) {
            whole_ = read_whole();
            whole_rows_.emplace(*whole_);
            return;
        }
        // Alpha that may still turn out all opaque is taken as alpha: the redraw of an
        // opaque image comes out the same either way.
        layout_ = {width(), height(), !session_.has_alpha, false};
    }

    const ImageMetadata& metadata() const override { return metadata_; }

    bool declares_opaque() const override {
        return (png_get_color_type(png(), info()) & PNG_COLOR_MASK_ALPHA) == 0 &&
               png_get_valid(png(), info(), PNG_INFO_tRNS) == 0;
    }

    // An interlaced image is held whole; libpng's own row buffers hold at most two rows of
    // 16-bit RGBA.
    std::uint64_t decode_need() const override {
        const std::uint64_t row_pixels = static_cast<std::uint64_t>(width());
        const bool interlaced = png_get_interlace_type(png(), info()) != PNG_INTERLACE_NONE;
        return (interlaced ? row_pixels * static_cast<std::uint64_t>(height()) * 4 : 0) +
               row_pixels * 8 * 2;
    }

    RowLayout layout() const override { return whole_rows_ ? whole_rows_->layout() : layout_; }

    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        if (whole_rows_) return whole_rows_->next_row(scratch);
        session_.row = scratch;
        if (!run_trapped(session_, read_row)) throw_reason(session_);
        return scratch;
    }

    // libpng's transformations to BGRA rows, set once the size has passed the limit.
    void request_rows() {
        if (!run_trapped(session_, request_bgra_rows)) throw_reason(session_);
        session_.stride = static_cast<std::size_t>(width()) * 4;
    }

    // Every row, every pass, into one image; after request_rows().
    Image read_whole() {
        Image image = make_image(width(), height());
        session_.pixels = image.bgra.data();
        if (!run_trapped(session_, read_rows)) throw_reason(session_);
        image.opaque = !session_.has_alpha || every_alpha_opaque(image);
        image.metadata = metadata_;
        return image;
    }

  private:
    png_structp png() const { return session_.png; }
    png_infop info() const { return session_.info; }

    void open() {
        session_.png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &session_, exit_on_error, ignore_warning);
        if (session_.png == nullptr) throw Error(kOutOfResources);
        session_.info = png_create_info_struct(session_.png);
        if (session_.info == nullptr) throw Error(kOutOfResources);
        if (session_.file != nullptr) {
            require_header_chunks_within(read_at_file(session_.file), session_.file_size);
            std::rewind(session_.file);
        } else {
            require_header_chunks_within(read_at_bytes(session_.bytes), session_.bytes.size());
        }
        if (!run_trapped(session_, read_header)) throw_reason(session_);
        require_decodable_size(png_get_image_width(png(), info()),
                               png_get_image_height(png(), info()));
        if (!run_trapped(session_, require_room_for_pixels)) throw_reason(session_);
        metadata_ = metadata_of(png(), info());
    }

    std::optional<SourceFile> file_;
    PngSession session_;
    ImageMetadata metadata_;
    RowLayout layout_;
    std::optional<Image> whole_;
    std::optional<ImageRows> whole_rows_;
};

}  // namespace

Image decode_png(std::span<const std::uint8_t> bytes) {
    PngRows rows(bytes);
    rows.request_rows();
    return rows.read_whole();
}

std::unique_ptr<SourceDecoder> stream_png(SourceFile file) {
    return std::make_unique<PngRows>(std::move(file));
}

}  // namespace pixmerle
