/*
 * Encodes a raster as a PNG, either into a file or into a vector in memory, through one template,
 * encode_png, that takes any output with a write(span) member. It writes the signature and IHDR,
 * then the metadata chunks, then the Sub-filtered rows. deflate_rows compresses those rows, and
 * IdatChunks packs the compressed bytes into fixed-size IDAT chunks before IEND closes the file.
 * Row y is read only after wait_for_rows(y + 1) returns, so a raster still being drawn can be
 * encoded as its rows become final.
 */
#include "codecs/png/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/byte_order.h"
#include "codecs/output_file.h"
#include "codecs/png/parallel_deflate.h"
#include "codecs/png/png_metadata.h"
#include "codecs/writer_texts.h"
#include "codecs/writer_threads.h"

namespace pixmerle {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Each full IDAT chunk carries exactly this many data bytes; only the last one may be shorter.
constexpr std::size_t kIdatSize = 65535;
constexpr std::uint8_t kFilterSub = 1;

// The bytes of a PNG collected in memory, for an output whose size is weighed first.
struct MemoryOutput {
    // A reference, so the MemoryOutput must not outlive the vector it appends to.
    std::vector<std::uint8_t>& bytes;
    void write(std::span<const std::uint8_t> more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
};

// Builds an 8-byte head of the big-endian length and then the type. The CRC starts at head.data()
// + 4, so it covers the type and the data but not the length.
template <class Output>
void write_chunk(Output& output, const char* type, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> head;
    append_be32(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    // crc32() takes a null buffer as a request for its seed, so empty data is skipped.
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    output.write(head);
    output.write({data, size});
    std::vector<std::uint8_t> tail;
    append_be32(tail, static_cast<std::uint32_t>(crc));
    output.write(tail);
}

constexpr std::uint8_t kTruecolour = 2;
constexpr std::uint8_t kTruecolourAlpha = 6;

// Gives the 13 IHDR data bytes: a 4-byte big-endian width and height, then five single bytes.
std::vector<std::uint8_t> ihdr_data(const Raster& raster, bool alpha) {
    std::vector<std::uint8_t> data;
    append_be32(data, static_cast<std::uint32_t>(raster.width()));
    append_be32(data, static_cast<std::uint32_t>(raster.height()));
    // Depth 8, the colour type, deflate, filter method 0, no interlace.
    data.insert(data.end(), {8, alpha ? kTruecolourAlpha : kTruecolour, 0, 0, 0});
    return data;
}

// The Sub-filtered scanline of one BGRX row: the filter byte, then R, G, B differences.
void filter_row(const std::uint8_t* bgrx, int width, std::uint8_t* scanline) {
    scanline[0] = kFilterSub;
    // The previous values start at zero, so the first pixel's bytes are stored unchanged.
    std::uint8_t previous_r = 0, previous_g = 0, previous_b = 0;
    std::uint8_t* out = scanline + 1;
    for (int x = 0; x < width; ++x, bgrx += 4, out += 3) {
        // The cast wraps the difference modulo 256. For example, R values 5 then 2 store 5 then
        // 253.
        out[0] = static_cast<std::uint8_t>(bgrx[2] - previous_r);
        out[1] = static_cast<std::uint8_t>(bgrx[1] - previous_g);
        out[2] = static_cast<std::uint8_t>(bgrx[0] - previous_b);
        previous_r = bgrx[2];
        previous_g = bgrx[1];
        previous_b = bgrx[0];
    }
}

// The same for a BGRA row with straight alpha: R, G, B, A differences.
void filter_row_with_alpha(const std::uint8_t* bgra, int width, std::uint8_t* scanline) {
    scanline[0] = kFilterSub;
    std::uint8_t previous[4] = {0, 0, 0, 0};
    std::uint8_t* out = scanline + 1;
    for (int x = 0; x < width; ++x, bgra += 4, out += 4) {
        // Reorders B, G, R, A into R, G, B, A so that each channel is differenced against the same
        // channel of the pixel to its left.
        const std::uint8_t rgba[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
        for (int c = 0; c < 4; ++c) {
            out[c] = static_cast<std::uint8_t>(rgba[c] - previous[c]);
            previous[c] = rgba[c];
        }
    }
}

// Collects the compressed stream and writes it as IDAT chunks of exactly kIdatSize bytes,
// then the non-empty remainder.
template <class Output>
class IdatChunks {
  public:
    explicit IdatChunks(Output& output) : output_(output) {}

    void add(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            // Takes no more than the room left in the chunk. For example, with 65000 bytes filled
            // and 1000 added, 535 complete and flush one chunk, and the other 465 start the next.
            const std::size_t taken = std::min(bytes.size(), kIdatSize - filled_);
            std::copy_n(bytes.begin(), taken, buffer_.begin() + filled_);
            filled_ += taken;
            bytes = bytes.subspan(taken);
            if (filled_ == kIdatSize) flush();
        }
    }

    void finish() {
        // Writes the remainder only when it is non-empty, so a stream of exactly 2 × 65535 bytes
        // gives two chunks and no empty third one.
        if (filled_ > 0) flush();
    }

  private:
    void flush() {
        write_chunk(output_, "IDAT", buffer_.data(), filled_);
        filled_ = 0;
    }

    Output& output_;
    std::array<std::uint8_t, kIdatSize> buffer_{};
    std::size_t filled_ = 0;
};

// The whole PNG into `output`, reading row y of the raster once wait_for_rows(y + 1)
// returns; `work` is told each row filtered.
template <class Output, class WaitForRows>
void encode_png(const Raster& raster, const PngCoding& coding, const OutputMetadata* metadata,
                Output& output, WaitForRows wait_for_rows, const ImageWork& work) {
    output.write(kSignature);
    const std::vector<std::uint8_t> ihdr = ihdr_data(raster, coding.alpha);
    write_chunk(output, "IHDR", ihdr.data(), ihdr.size());
    if (metadata != nullptr) {
        for (const PngChunk& chunk : png_metadata_chunks(*metadata))
            write_chunk(output, chunk.type.data(), chunk.data.data(), chunk.data.size());
    }
    {
        IdatChunks<Output> idat(output);
        // Picks the width of a scanline pixel: 4 bytes with alpha, 3 without.
        const std::size_t channels = coding.alpha ? 4 : 3;
        // Each scanline is the filter byte plus the pixel bytes. A 100-pixel row with alpha takes
        // 1 + 4 × 100 = 401 bytes.
        deflate_rows(
            coding.level, 1 + channels * static_cast<std::size_t>(raster.width()), raster.height(),
            writer_threads(),
            [&](int y, std::uint8_t* scanline) {
                // Waits until y + 1 rows are final, so that row y is complete before it is
                // filtered.
                wait_for_rows(y + 1);
                if (coding.alpha)
                    filter_row_with_alpha(raster.row(y), raster.width(), scanline);
                else
                    filter_row(raster.row(y), raster.width(), scanline);
                // Reports one row per call against the raster's height.
                work.encoded(1, raster.height());
            },
            [&](std::span<const std::uint8_t> bytes) { idat.add(bytes); }, work);
        // Must run before IEND is written so that the last partial IDAT still comes before it.
        idat.finish();
    }
    // Passes null data with size 0; write_chunk then skips the data CRC step.
    write_chunk(output, "IEND", nullptr, 0);
}

template <class WaitForRows>
WriteResult write_png_file(const Raster& raster, const std::filesystem::path& file_name,
                           const PngCoding& coding, const OutputMetadata* metadata,
                           WaitForRows wait_for_rows, const ImageWork& work) {
    // Checked before OutputFile is constructed, so an empty raster creates no file.
    if (raster.empty()) throw Error(writer_texts::without_pixels("PNG"));
    OutputFile output(file_name, work);
    encode_png(raster, coding, metadata, output, wait_for_rows, work);
    // Reached only once encode_png has returned without throwing.
    return output.publish();
}

}  // namespace

WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const PngCoding& coding, OutputMetadata* metadata,
                          const ImageWork& work) {
    // All rows are already final here, so the wait does nothing.
    return write_png_file(
        raster, file_name, coding, metadata, [](int) {}, work);
}

WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const FinalRows& final_rows, const PngCoding& coding,
                          OutputMetadata* metadata, const ImageWork& work) {
    // The lambda captures final_rows by reference; this is sound because encoding ends before the
    // call returns.
    return write_png_file(
        raster, file_name, coding, metadata, [&](int rows) { final_rows.wait_for(rows); }, work);
}

std::vector<std::uint8_t> png_bytes(const Raster& raster, const PngCoding& coding,
                                    OutputMetadata* metadata, const ImageWork& work) {
    // Repeats write_png_file's check, because the memory path does not go through it.
    if (raster.empty()) throw Error(writer_texts::without_pixels("PNG"));
    std::vector<std::uint8_t> bytes;
    MemoryOutput output{bytes};
    encode_png(
        raster, coding, metadata, output, [](int) {}, work);
    return bytes;
}

}  // namespace pixmerle
