#include "codecs/jpeg/jpeg_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <utility>

// After <cstdio>: libjpeg's header uses FILE without including it.
#include <jerror.h>
#include <jpeglib.h>

#include "base/error.h"
#include "codecs/jpeg/jpeg_error_trap.h"
#include "codecs/jpeg/jpeg_icc_segments.h"
#include "codecs/jpeg/jpeg_memory_limit.h"
#include "codecs/jpeg/jpeg_metadata.h"
#include "codecs/jpeg/jpeg_scale.h"
#include "codecs/jpeg/jpeg_warnings.h"
#include "imaging/colour/exif_orientation.h"
#include "imaging/colour/srgb_conversion.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

// libjpeg's memory while the header is read: its tables and the EXIF and ICC segments
// kept. Once the header gives the image's layout the limit grows by what that needs
// (jpeg_memory_limit.h); the output image is allocated separately.
constexpr long kHeaderMemory = 32L << 20;
// Real progressive files have about ten scans; thousands only burn time.
constexpr int kMaxScans = 500;

struct JpegSession {
    jpeg_decompress_struct cinfo{};
    JpegErrorTrap errors{};
    jpeg_progress_mgr progress{};
    std::span<const std::uint8_t> bytes;  // the data, unless it is read from `file`
    std::FILE* file = nullptr;
    bool cmyk = false;
    std::uint8_t* row = nullptr;  // where read_row puts the next BGRA row
    // Turns CMYK rows into sRGB through the file's own profile, when it has a usable one.
    const SrgbConversion* cmyk_profile = nullptr;
    // Set while the rows of a file of one scan are read: the data may end there, just
    // short of its end-of-image marker, without a pixel lost (emit_message).
    bool may_end_early = false;
    bool data_ended = false;  // it did (libjpeg's JWRN_JPEG_EOF)

    JpegSession() = default;
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
    ~JpegSession() { jpeg_destroy_decompress(&cinfo); }  // safe on a struct never created
};

[[noreturn]] void exit_on_error(j_common_ptr cinfo) {
    const int code = cinfo->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE)
        jump_with_message(cinfo, kOutOfResources);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    jump_with_message(cinfo, text);
}

JpegSession& session_of(j_common_ptr cinfo) {
    return *static_cast<JpegSession*>(cinfo->client_data);
}

// A warning that means lost pixels ends the decode with its message; libjpeg would
// otherwise fill what it lost with grey and call it a success. Other warnings and trace
// messages are silent.
//
// The end of the data is the exception while the rows of a Huffman-coded file of one scan
// are read (a transfer that stopped just short of the end-of-image marker): libjpeg then
// reads an end-of-image marker in its place, and warns again (hit marker, or a restart
// marker missing) if a row still needs data; its arithmetic decoder would read zeros
// silently instead. That later warning is reported as the end of the
// file it is. A file of several scans that ends early has lost its later scans, which no
// warning would tell, and a header that ends early has no rows.
void emit_message(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    JpegSession& session = session_of(cinfo);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && session.may_end_early) {
        session.data_ended = true;
        return;
    }
    if (!jpeg_warning_loses_pixels(cinfo->err->msg_code)) return;
    if (session.data_ended) cinfo->err->msg_code = JWRN_JPEG_EOF;
    exit_on_error(cinfo);
}

void limit_scans(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans)
        jump_with_message(cinfo, "Too many progressive scans in JPEG data");
}

// Runs one step of libjpeg work under the error trap. Returns false, with the reason in
// the session's message, when libjpeg gave up.
bool run_trapped(JpegSession& session, void (*step)(JpegSession&)) {
    if (setjmp(session.errors.jump) != 0) return false;
    step(session);
    return true;
}

void read_header(JpegSession& session) {
    j_decompress_ptr cinfo = &session.cinfo;
    cinfo->err = install_error_trap(session.errors, exit_on_error, emit_message);
    jpeg_create_decompress(cinfo);
    cinfo->client_data = &session;
    cinfo->mem->max_memory_to_use = kHeaderMemory;
    session.progress.progress_monitor = limit_scans;
    cinfo->progress = &session.progress;

    if (session.file != nullptr)
        jpeg_stdio_src(cinfo, session.file);
    else
        jpeg_mem_src(cinfo, session.bytes.data(), static_cast<unsigned long>(session.bytes.size()));
    // EXIF and XMP (APP1), ICC (APP2), IPTC (APP13) and comment segments are kept for the
    // metadata.
    for (const int marker : {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13, JPEG_COM})
        jpeg_save_markers(cinfo, marker, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    const bool four_channel =
        cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = four_channel ? JCS_CMYK : JCS_EXT_BGRA;
    session.cmyk = four_channel;
}

void start_decompress(JpegSession& session) { jpeg_start_decompress(&session.cinfo); }

// (a * b + 127) / 255 without a division, exact for bytes.
inline std::uint8_t multiply_bytes(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Turns CMYK samples into BGRA in place. Adobe's files store the inks inverted, so a
// sample there is already 255 - ink; `ink_flip` is 0 for those and 255 otherwise.
void cmyk_to_bgra(std::uint8_t* row, JDIMENSION width, unsigned ink_flip) {
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const unsigned c = row[0] ^ ink_flip, m = row[1] ^ ink_flip, y = row[2] ^ ink_flip,
                       k = row[3] ^ ink_flip;
        row[0] = multiply_bytes(y, k);
        row[1] = multiply_bytes(m, k);
        row[2] = multiply_bytes(c, k);
        row[3] = 255;
    }
}

void read_row(JpegSession& session) {
    j_decompress_ptr cinfo = &session.cinfo;
    JSAMPROW rows[1] = {session.row};
    // libjpeg keeps the rest of an MCU row decoded, so rows one at a time cost no extra.
    jpeg_read_scanlines(cinfo, rows, 1);
    if (!session.cmyk) return;
    if (session.cmyk_profile != nullptr)
        session.cmyk_profile->convert(session.row, cinfo->output_width);
    else
        cmyk_to_bgra(session.row, cinfo->output_width, cinfo->saw_Adobe_marker ? 0u : 255u);
}

[[noreturn]] void throw_reason(const JpegSession& session) { throw Error(session.errors.message); }

// Sizes libjpeg's memory limit from the image. A progressive or multi-scan file keeps
// every coefficient until its last scan; its Huffman data codes every block of every
// component with at least one bit, so a stream shorter than that cannot be whole and is
// refused before those buffers are zeroed (arithmetic coding can go below a bit a block).
// Returns what libjpeg keeps of the whole image for a progressive or multi-scan file (it
// holds every coefficient until the last scan), 0 for one interleaved scan (a file of
// one scan: it holds every component).
std::uint64_t size_memory_for_image(jpeg_decompress_struct& cinfo, std::size_t stream_bytes) {
    JpegSampling sampling[MAX_COMPONENTS];
    std::uint64_t blocks = 0;
    const int count = std::min(cinfo.num_components, MAX_COMPONENTS);
    for (int c = 0; c < count; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        sampling[c] = {component.h_samp_factor, component.v_samp_factor};
        blocks += std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    const bool whole_image_buffers =
        cinfo.progressive_mode != FALSE || cinfo.comps_in_scan < cinfo.num_components;
    if (whole_image_buffers && cinfo.arith_code == FALSE && stream_bytes < blocks / 8)
        throw Error("Premature end of JPEG file");
    const std::int64_t limit = libjpeg_memory_limit(
        cinfo.image_width, cinfo.image_height,
        std::span<const JpegSampling>(sampling, static_cast<std::size_t>(count)));
    cinfo.mem->max_memory_to_use = kHeaderMemory + static_cast<long>(limit);
    return whole_image_buffers ? static_cast<std::uint64_t>(limit) : 0;
}

ColourModel colour_model_of(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return ColourModel::Grey;
        case JCS_CMYK:
        case JCS_YCCK:
            return ColourModel::Cmyk;
        default:
            return ColourModel::Rgb;
    }
}

// The first EXIF APP1 gives the orientation; the APP2 set gives the profile; the metadata
// segments give the blocks (jpeg_metadata.h).
ImageMetadata metadata_of(const jpeg_decompress_struct& cinfo) {
    ImageMetadata metadata;
    metadata.model = colour_model_of(cinfo.jpeg_color_space);
    bool exif_seen = false;
    JpegIccSegments icc;
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr;
         marker = marker->next) {
        const std::span<const std::uint8_t> data(marker->data, marker->data_length);
        if (marker->marker == JPEG_APP0 + 2) {
            icc.add(data);
            continue;
        }
        read_jpeg_segment(marker->marker, data, metadata.blocks);
        if (!exif_seen && marker->marker == JPEG_APP0 + 1 && data.size() >= 4 &&
            std::equal(data.begin(), data.begin() + 4, "Exif")) {
            exif_seen = true;
            metadata.orientation = exif_orientation_of_app1(data);
        }
    }
    metadata.icc_profile = icc.profile();
    return metadata;
}

// The rows of one JPEG, from memory or from a file, as libjpeg decodes them.
class JpegRows final : public SourceDecoder {
  public:
    explicit JpegRows(std::span<const std::uint8_t> bytes) {
        session_.bytes = bytes;
        open();
    }

    explicit JpegRows(SourceFile file) : file_(std::move(file)) {
        session_.file = file_->get();
        open();
    }

    int width() const override { return static_cast<int>(session_.cinfo.image_width); }
    int height() const override { return static_cast<int>(session_.cinfo.image_height); }

    void start(int target_width, int target_height, bool allow_reduced_scale) override {
        session_.cinfo.scale_num = 1;
        session_.cinfo.scale_denom = static_cast<unsigned>(
            allow_reduced_scale
                ? jpeg_scale_denominator(width(), height(), target_width, target_height)
                : 1);
        // Progressive data is read in full here, so a bomb fails before any row exists.
        if (!run_trapped(session_, start_decompress)) throw_reason(session_);
        session_.may_end_early = whole_image_bytes_ == 0 && session_.cinfo.arith_code == FALSE;
    }

    const ImageMetadata& metadata() const override { return metadata_; }

    // What libjpeg keeps whole, beside a band of rows: at most 16 rows of four samples,
    // the colour conversion's and the output's.
    std::uint64_t decode_need() const override {
        return whole_image_bytes_ + std::uint64_t{session_.cinfo.image_width} * 16 * 4 * 3;
    }

    RowLayout layout() const override {
        return {static_cast<int>(session_.cinfo.output_width),
                static_cast<int>(session_.cinfo.output_height), true, false};
    }

    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        session_.row = scratch;
        if (!run_trapped(session_, read_row)) throw_reason(session_);
        return scratch;
    }

  private:
    void open() {
        if (!run_trapped(session_, read_header)) throw_reason(session_);
        // Refused before libjpeg sizes its buffers for the image.
        require_decodable_size(session_.cinfo.image_width, session_.cinfo.image_height);
        whole_image_bytes_ = size_memory_for_image(session_.cinfo, stream_bytes());
        metadata_ = metadata_of(session_.cinfo);
        // CMYK samples become sRGB while they are read (the raster has no room for inks):
        // through the profile when it is usable, by the plain ink formula otherwise.
        if (metadata_.model == ColourModel::Cmyk) {
            cmyk_profile_ = SrgbConversion::for_cmyk(metadata_.icc_profile,
                                                     session_.cinfo.saw_Adobe_marker != FALSE);
            if (cmyk_profile_.converts()) session_.cmyk_profile = &cmyk_profile_;
            metadata_.icc_profile.clear();
        }
    }

    std::size_t stream_bytes() const {
        return file_ ? static_cast<std::size_t>(file_->size()) : session_.bytes.size();
    }

    std::optional<SourceFile> file_;
    JpegSession session_;
    ImageMetadata metadata_;
    std::uint64_t whole_image_bytes_ = 0;
    SrgbConversion cmyk_profile_;
};

}  // namespace

Image decode_jpeg(std::span<const std::uint8_t> bytes) {
    JpegRows rows(bytes);
    rows.start(rows.width(), rows.height(), false);
    const RowLayout layout = rows.layout();
    Image image = make_image(layout.width, layout.height);
    image.opaque = true;
    image.metadata = rows.metadata();
    for (int y = 0; y < layout.height; ++y)
        rows.next_row(image.bgra.data() + static_cast<std::size_t>(y) * layout.width * 4);
    return image;
}

std::unique_ptr<SourceDecoder> stream_jpeg(SourceFile file) {
    return std::make_unique<JpegRows>(std::move(file));
}

}  // namespace pixmerle
