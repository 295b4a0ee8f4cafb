/*
 * Encodes a Raster as JPEG with libjpeg into a malloc'd buffer that doubles whenever it fills.
 * encode builds the row pointers, the buffer, the metadata segments and the ICC profile, then
 * calls compress. compress sets up the compressor, writes the markers after jpeg_start_compress,
 * and feeds 16 rows at a time, checking for a stop between batches. libjpeg errors longjmp back to
 * compress, which returns the message number. encode then owns the buffer and turns any failure
 * into an exception. JPGSaveToFile and jpeg_bytes both take its result.
 */
#include "codecs/jpeg/jpeg_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

// After <cstdio>: libjpeg's header uses FILE without including it.
#include <jerror.h>
#include <jpeglib.h>

#include "base/error.h"
#include "codecs/jpeg/jpeg_error_trap.h"
#include "codecs/jpeg/jpeg_metadata.h"
#include "codecs/output_file.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

// A growable malloc'd buffer that the caller owns and frees, whatever happens inside.
struct MemoryDestination {
    // manager must stay the first member: destination_of turns libjpeg's pointer to it back into
    // the whole struct.
    jpeg_destination_mgr manager;
    JOCTET* bytes;
    std::size_t capacity;
    std::size_t size;
};

MemoryDestination* destination_of(j_compress_ptr cinfo) {
    return reinterpret_cast<MemoryDestination*>(cinfo->dest);
}

void start_destination(j_compress_ptr cinfo) {
    MemoryDestination* destination = destination_of(cinfo);
    destination->manager.next_output_byte = destination->bytes;
    destination->manager.free_in_buffer = destination->capacity;
}

// libjpeg calls this only when the buffer is full. Example: with 65536 bytes used, capacity
// becomes 131072, and writing resumes at offset 65536 with 65536 bytes free. If realloc fails, the
// old block is still in bytes; ERREXIT jumps to compress's trap, and encode frees that block.
boolean grow_destination(j_compress_ptr cinfo) {
    MemoryDestination* destination = destination_of(cinfo);
    const std::size_t old_capacity = destination->capacity;
    auto* grown = static_cast<JOCTET*>(std::realloc(destination->bytes, old_capacity * 2));
    if (grown == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    destination->bytes = grown;
    destination->capacity = old_capacity * 2;
    destination->manager.next_output_byte = grown + old_capacity;
    destination->manager.free_in_buffer = old_capacity;
    return TRUE;
}

void end_destination(j_compress_ptr cinfo) {
    MemoryDestination* destination = destination_of(cinfo);
    // The bytes written are the capacity minus what libjpeg left unused. This runs only inside
    // jpeg_finish_compress.
    destination->size = destination->capacity - destination->manager.free_in_buffer;
}

// Scanlines handed to libjpeg at a time, between two looks at the image's work.
constexpr JDIMENSION kRowsPerLook = 16;
// compress()'s result when the work was stopped; libjpeg's message numbers are positive.
constexpr int kStopped = -1;

// Compresses `rows` (BGRX, top to bottom) into `destination` as `settings` ask, after
// `segments` and the `icc_profile`. Returns 0, kStopped, or libjpeg's message number when
// it failed.
int compress(JSAMPARRAY rows, JDIMENSION width, JDIMENSION height, const EncodeSettings& settings,
             MemoryDestination* destination, const std::vector<JpegSegment>& segments,
             std::span<const std::uint8_t> icc_profile, const ImageWork& work) {
    jpeg_compress_struct cinfo;
    JpegErrorTrap trap;
    cinfo.err = install_error_trap(trap, leave_trap);
    // libjpeg's errors jump back here. The compressor is freed, but the output buffer is not;
    // encode frees it.
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return trap.manager.msg_code;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &destination->manager;
    cinfo.image_width = width;
    cinfo.image_height = height;
    // The raster goes in as it is: libjpeg converts BGRX exactly as it converts RGB.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    // jpeg_set_defaults picks the JPEG colour space from in_color_space, so both must be set
    // before this call.
    jpeg_set_defaults(&cinfo);
    // TRUE clamps the scaled quantization values to 8 bits so that the stream stays baseline.
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    // The defaults sample luma at 2x2 against 1x1 chroma, which gives 4:2:0. Setting luma to 1x1
    // as well gives 4:4:4.
    if (settings.subsampling == ChromaSubsampling::Full) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (settings.progressive) jpeg_simple_progression(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&cinfo, TRUE);
    // Markers may only be written between jpeg_start_compress and the first scanline; libjpeg
    // places them after the JFIF header.
    for (const JpegSegment& segment : segments)
        jpeg_write_marker(&cinfo, segment.marker, segment.data.data(),
                          static_cast<unsigned>(segment.data.size()));
    if (!icc_profile.empty())
        jpeg_write_icc_profile(&cinfo, icc_profile.data(),
                               static_cast<unsigned>(icc_profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        // The stop is checked every kRowsPerLook rows. The partial stream is discarded by encode,
        // which throws WorkStopped.
        if (work.stop_requested()) {
            jpeg_destroy_compress(&cinfo);
            return kStopped;
        }
        const JDIMENSION written =
            jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline,
                                 std::min(kRowsPerLook, cinfo.image_height - cinfo.next_scanline));
        // Passes the rows taken in this call, together with the image's total rows.
        work.count_encoded(static_cast<int>(written), static_cast<int>(height));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

// What 255 APP2 segments hold, each after its 14-byte ICC header.
constexpr std::size_t kMaxIccBytes = 255 * (65533 - 14);

struct FreeBytes {
    void operator()(JOCTET* bytes) const { std::free(bytes); }
};

// The whole JPEG stream of a raster with pixels.
std::unique_ptr<JOCTET, FreeBytes> encode(const Raster& raster, const EncodeSettings& settings,
                                          OutputMetadata* metadata, std::size_t& size,
                                          const ImageWork& work) {
    // One pointer per raster row, top to bottom, as jpeg_write_scanlines reads them.
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(raster.height()));
    for (int y = 0; y < raster.height(); ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<JSAMPROW>(raster.row(y));  // libjpeg only reads

    // A first guess of an eighth of the raster's bytes: most photos fit without growing.
    MemoryDestination destination{};
    // Example: a 4000x3000 raster with a stride of 16000 gives 6,000,000 bytes. The 65536 floor
    // keeps small rasters above zero, so doubling always grows the buffer.
    destination.capacity = std::max<std::size_t>(
        raster.stride() * static_cast<std::size_t>(raster.height()) / 8, 65536);
    destination.bytes = static_cast<JOCTET*>(std::malloc(destination.capacity));
    if (destination.bytes == nullptr) throw Error(kOutOfResources);
    destination.manager.init_destination = start_destination;
    destination.manager.empty_output_buffer = grow_destination;
    destination.manager.term_destination = end_destination;

    // This may add to metadata->left_out, so it runs before anything is encoded.
    const std::vector<JpegSegment> segments =
        metadata != nullptr ? jpeg_segments_for(*metadata) : std::vector<JpegSegment>{};
    std::span<const std::uint8_t> icc_profile;
    // A profile over kMaxIccBytes is not written; it is named in left_out instead.
    if (metadata != nullptr && metadata->icc_profile.size() <= kMaxIccBytes)
        icc_profile = metadata->icc_profile;
    else if (metadata != nullptr)
        metadata->left_out.emplace_back("ICC profile left out: too large for JPEG");
    const int failure = compress(rows.data(), static_cast<JDIMENSION>(raster.width()),
                                 static_cast<JDIMENSION>(raster.height()), settings, &destination,
                                 segments, icc_profile, work);
    // This takes the current pointer, which realloc may have moved. Taking it before the throws
    // below means the buffer is freed on every path.
    std::unique_ptr<JOCTET, FreeBytes> bytes(destination.bytes);
    if (failure == kStopped) throw WorkStopped();
    if (failure != 0) throw Error(writer_texts::jpeg_error(failure));
    // On success, end_destination has set size.
    size = destination.size;
    return bytes;
}

}  // namespace

WriteResult JPGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const EncodeSettings& settings, OutputMetadata* metadata,
                          const ImageWork& work) {
    // For a raster without pixels nothing is written before publish.
    OutputFile output(file_name, work);
    if (!raster.empty()) {
        std::size_t size = 0;
        const auto bytes = encode(raster, settings, metadata, size, work);
        output.write({bytes.get(), size});
    }
    return output.publish();
}

std::vector<std::uint8_t> jpeg_bytes(const Raster& raster, const EncodeSettings& settings,
                                     OutputMetadata* metadata, const ImageWork& work) {
    if (raster.empty()) return {};
    std::size_t size = 0;
    const auto bytes = encode(raster, settings, metadata, size, work);
    // The bytes are copied out, and the malloc'd buffer is freed on return.
    return {bytes.get(), bytes.get() + size};
}

}  // namespace pixmerle
