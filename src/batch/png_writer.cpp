/*
 * Writes a raster as an 8-bit truecolour PNG: the signature, then IHDR, then one deflate stream at
 * level 9 fed with the Sub-filtered RGB scanlines made from the BGRX rows. That stream is cut into
 * IDAT chunks of 65535 bytes, and IEND comes last. The OutputFile is published only after IEND,
 * and an empty raster is refused before any file is opened.
 */
#include "batch/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "batch/byte_order.h"
#include "batch/output_file.h"
#include "batch/writer_texts.h"

namespace pixmerle {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIdatSize = 65535;
constexpr std::uint8_t kFilterSub = 1;

// A chunk is its data length (big-endian, data only), four type bytes, the data, then a CRC-32
// over the type and data but not the length; that is why the CRC starts at head.data() + 4.
void write_chunk(OutputFile& output, const char (&type)[5], const std::uint8_t* data,
                 std::size_t size) {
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
    // Sub stores each channel minus the same channel of the pixel to its left, with 0 taken for
    // the first; reds 10, 30, 25 become 10, 20, 251 (modulo 256).
    scanline[0] = kFilterSub;
    std::uint8_t previous_r = 0, previous_g = 0, previous_b = 0;
    std::uint8_t* out = scanline + 1;
    for (int x = 0; x < width; ++x, bgrx += 4, out += 3) {
        // Bytes come in as B, G, R, X and go out as R, G, B; the fourth byte is dropped.
        out[0] = static_cast<std::uint8_t>(bgrx[2] - previous_r);
        out[1] = static_cast<std::uint8_t>(bgrx[1] - previous_g);
        out[2] = static_cast<std::uint8_t>(bgrx[0] - previous_b);
        previous_r = bgrx[2];
        previous_g = bgrx[1];
        previous_b = bgrx[0];
    }
}

// One deflate stream, emptied into IDAT chunks of exactly kIdatSize bytes.
class IdatStream {
  public:
    explicit IdatStream(OutputFile& output) : output_(output) {
        // A failed zlib set-up is reported as the out-of-resources error.
        if (deflateInit2(&stream_, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error(kOutOfResources);
        reset_output();
    }
    ~IdatStream() { deflateEnd(&stream_); }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    void add(std::uint8_t* data, std::size_t size) {
        stream_.next_in = data;
        stream_.avail_in = static_cast<uInt>(size);
        while (stream_.avail_in > 0) run(Z_NO_FLUSH);
    }

    void finish() {
        // Z_FINISH is repeated until the stream ends; run() writes each buffer that fills, leaving
        // only the last partial one here.
        while (run(Z_FINISH) != Z_STREAM_END) {
        }
        const std::size_t remainder = kIdatSize - stream_.avail_out;
        if (remainder > 0) write_chunk(output_, "IDAT", buffer_.data(), remainder);
    }

  private:
    int run(int flush) {
        const int status = deflate(&stream_, flush);
        if (status == Z_STREAM_ERROR)
            throw Error("zlib: " + std::string(stream_.msg ? stream_.msg : "stream error"));
        // A full buffer becomes one chunk at once, so every IDAT but the last holds exactly
        // kIdatSize bytes.
        if (stream_.avail_out == 0) {
            write_chunk(output_, "IDAT", buffer_.data(), kIdatSize);
            reset_output();
        }
        return status;
    }

    void reset_output() {
        stream_.next_out = buffer_.data();
        stream_.avail_out = static_cast<uInt>(kIdatSize);
    }

    OutputFile& output_;
    z_stream stream_{};
    std::array<std::uint8_t, kIdatSize> buffer_{};
};

}  // namespace

WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name) {
    if (raster.empty()) throw Error(std::string(writer_texts::kPngWithoutPixels));
    OutputFile output(file_name);
    output.write(kSignature);
    const std::vector<std::uint8_t> ihdr = ihdr_data(raster);
    write_chunk(output, "IHDR", ihdr.data(), ihdr.size());
    {
        IdatStream idat(output);
        // One filter byte plus three per pixel: a width of 100 gives 301 bytes.
        std::vector<std::uint8_t> scanline(1 + 3 * static_cast<std::size_t>(raster.width()));
        for (int y = 0; y < raster.height(); ++y) {
            filter_row(raster.row(y), raster.width(), scanline.data());
            idat.add(scanline.data(), scanline.size());
        }
        idat.finish();
    }
    // With no data, the CRC covers the type bytes alone.
    write_chunk(output, "IEND", nullptr, 0);
    return output.publish();
}

}  // namespace pixmerle
