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
constexpr std::size_t kIdatSize = 65535;
constexpr std::uint8_t kFilterSub = 1;

void write_chunk(OutputFile& output, const char* type, const std::uint8_t* data, std::size_t size) {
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

std::vector<std::uint8_t> ihdr_data(const Raster& raster) {
    std::vector<std::uint8_t> data;
    append_be32(data, static_cast<std::uint32_t>(raster.width()));
    append_be32(data, static_cast<std::uint32_t>(raster.height()));
    data.insert(data.end(),
                {8, 2, 0, 0, 0});  // depth 8, truecolour, deflate, filter 0, no interlace
    return data;
}

// The Sub-filtered scanline of one BGRX row: the filter byte, then R, G, B differences.
void filter_row(const std::uint8_t* bgrx, int width, std::uint8_t* scanline) {
    scanline[0] = kFilterSub;
    std::uint8_t previous_r = 0, previous_g = 0, previous_b = 0;
    std::uint8_t* out = scanline + 1;
    for (int x = 0; x < width; ++x, bgrx += 4, out += 3) {
        out[0] = static_cast<std::uint8_t>(bgrx[2] - previous_r);
        out[1] = static_cast<std::uint8_t>(bgrx[1] - previous_g);
        out[2] = static_cast<std::uint8_t>(bgrx[0] - previous_b);
        previous_r = bgrx[2];
        previous_g = bgrx[1];
        previous_b = bgrx[0];
    }
}

// Collects the compressed stream and writes it as IDAT chunks of exactly kIdatSize bytes,
// then the non-empty remainder.
class IdatChunks {
  public:
    explicit IdatChunks(OutputFile& output) : output_(output) {}

    void add(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t taken = std::min(bytes.size(), kIdatSize - filled_);
            std::copy_n(bytes.begin(), taken, buffer_.begin() + filled_);
            filled_ += taken;
            bytes = bytes.subspan(taken);
            if (filled_ == kIdatSize) flush();
        }
    }

    void finish() {
        if (filled_ > 0) flush();
    }

  private:
    void flush() {
        write_chunk(output_, "IDAT", buffer_.data(), filled_);
        filled_ = 0;
    }

    OutputFile& output_;
    std::array<std::uint8_t, kIdatSize> buffer_{};
    std::size_t filled_ = 0;
};

// Reads row y of the raster once wait_for_rows(y + 1) returns.
template <class WaitForRows>
WriteResult save_png(const Raster& raster, const std::filesystem::path& file_name,
                     const OutputMetadata* metadata, WaitForRows wait_for_rows,
                     const ImageWork& work) {
    if (raster.empty()) throw Error(std::string(writer_texts::kPngWithoutPixels));
    OutputFile output(file_name, work);
    output.write(kSignature);
    const std::vector<std::uint8_t> ihdr = ihdr_data(raster);
    write_chunk(output, "IHDR", ihdr.data(), ihdr.size());
    if (metadata != nullptr) {
        for (const PngChunk& chunk : png_metadata_chunks(*metadata))
            write_chunk(output, chunk.type.data(), chunk.data.data(), chunk.data.size());
    }
    {
        IdatChunks idat(output);
        deflate_rows(
            1 + 3 * static_cast<std::size_t>(raster.width()), raster.height(), writer_threads(),
            [&](int y, std::uint8_t* scanline) {
                wait_for_rows(y + 1);
                filter_row(raster.row(y), raster.width(), scanline);
                work.encoded(1, raster.height());
            },
            [&](std::span<const std::uint8_t> bytes) { idat.add(bytes); }, work);
        idat.finish();
    }
    write_chunk(output, "IEND", nullptr, 0);
    return output.publish();
}

}  // namespace

WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const OutputMetadata* metadata, const ImageWork& work) {
    return save_png(
        raster, file_name, metadata, [](int) {}, work);
}

WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const FinalRows& final_rows, const OutputMetadata* metadata,
                          const ImageWork& work) {
    return save_png(
        raster, file_name, metadata, [&](int rows) { final_rows.wait_for(rows); }, work);
}

}  // namespace pixmerle
