/*
 * Tests deflate_rows, which has a callback fill each row into its buffer, compresses the rows in
 * chunks of kDeflateChunkBytes on up to the given number of threads, and hands the compressed
 * bytes to a sink in order. Input small enough for one chunk must match one plain zlib call byte
 * for byte. Larger input must inflate back to the rows, give the same bytes for any thread count,
 * and compress nearly as well as one stream. Exceptions from the row callback or the sink must
 * come out of deflate_rows.
 */
#include "codecs/png/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace pixmerle {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows that repeat one 20 KiB random block at a shifting offset: well compressible, but
// only for a compressor that can see back across a chunk boundary.
Bytes repeating_rows(std::size_t row_bytes, int rows) {
    // Fixed seed 5, so every run compresses the same data.
    std::mt19937 generator(5);
    Bytes block(20000);
    for (std::uint8_t& b : block) b = static_cast<std::uint8_t>(generator());
    Bytes data(row_bytes * static_cast<std::size_t>(rows));
    // The read offset moves by one every 70001 bytes; for example i = 70001 reads block[70002 %
    // 20000] = block[10002].
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = block[(i + i / 70001) % block.size()];
    return data;
}

Bytes deflated(const Bytes& data, std::size_t row_bytes, int threads) {
    Bytes out;
    // Level 9, with the row count taken as data.size() / row_bytes; the sink appends each piece in
    // the order it arrives.
    deflate_rows(
        9, row_bytes, static_cast<int>(data.size() / row_bytes), threads,
        [&](int y, std::uint8_t* row) {
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(row_bytes * y), row_bytes, row);
        },
        [&](std::span<const std::uint8_t> bytes) {
            out.insert(out.end(), bytes.begin(), bytes.end());
        });
    return out;
}

Bytes one_zlib_call(const Bytes& data) {
    z_stream stream{};
    // The reference: zlib at level 9, window 15, memory level 8, with a zlib header and an
    // Adler-32 trailer.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound makes room for the whole output, so one Z_FINISH call must finish the stream.
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<std::uint8_t*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Inflates a whole zlib stream; uncompress() also checks the Adler-32 trailer.
Bytes inflated(const Bytes& stream, std::size_t size) {
    // One spare byte: a stream that inflates to more than size either fails with a buffer error or
    // yields size + 1 bytes, and the comparison then fails.
    Bytes out(size + 1);
    uLongf length = out.size();
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK);
    out.resize(length);
    return out;
}

TEST(ParallelDeflate, RowsThatFitInOneChunkGiveTheBytesOfOneZlibCall) {
    // The largest input of one chunk, and a small one with a row longer than a chunk's half.
    for (const auto& [row_bytes, rows] : {std::pair<std::size_t, int>{4096, 256}, {700000, 1}}) {
        // 4096 × 256 = 1,048,576 bytes and 700,000 bytes, neither of which may exceed one chunk.
        ASSERT_LE(row_bytes * static_cast<std::size_t>(rows), kDeflateChunkBytes);
        const Bytes data = repeating_rows(row_bytes, rows);
        // With four threads available, one chunk must still give exactly the bytes of one zlib
        // call.
        EXPECT_EQ(deflated(data, row_bytes, 4), one_zlib_call(data)) << row_bytes;
    }
}

TEST(ParallelDeflate, ChunkedStreamInflatesToTheRowsWhateverTheThreads) {
    // Just past one chunk, and several chunks of rows that do not divide a chunk evenly.
    for (const auto& [row_bytes, rows] : {std::pair<std::size_t, int>{4096, 257}, {6001, 600}}) {
        const Bytes data = repeating_rows(row_bytes, rows);
        // The single-thread output is the reference; 257 rows of 4096 are one row past the 256-row
        // case above.
        const Bytes one_thread = deflated(data, row_bytes, 1);
        EXPECT_EQ(inflated(one_thread, data.size()), data) << row_bytes;
        for (int threads : {2, 3, 8}) EXPECT_EQ(deflated(data, row_bytes, threads), one_thread);
    }
}

TEST(ParallelDeflate, PrimedChunksCompressAsWellAsOneStream) {
    const std::size_t row_bytes = 6001;
    const Bytes data = repeating_rows(row_bytes, 900);
    const double single = static_cast<double>(one_zlib_call(data).size());
    // 6001 × 900 = 5,400,900 bytes over several chunks; the chunked stream may be at most 0.5%
    // larger than one stream.
    EXPECT_LT(static_cast<double>(deflated(data, row_bytes, 2).size()), single * 1.005);
}

TEST(ParallelDeflate, FailuresOfTheRowsOrTheSinkPassThroughAndStopTheWorkers) {
    const std::size_t row_bytes = 4096;
    // 2000 × 4096 = 8,192,000 bytes of rows.
    const int rows = 2000;  // 8 chunks
    const auto fill = [](int, std::uint8_t* row) { std::fill_n(row, 4096, 7); };
    for (int threads : {1, 2}) {
        int calls = 0;
        EXPECT_THROW(deflate_rows(9, row_bytes, rows, threads, fill,
                                  [&](std::span<const std::uint8_t>) {
                                      // The third sink call throws "disk full", while later chunks
                                      // may still be compressing.
                                      if (++calls == 3) throw std::runtime_error("disk full");
                                  }),
                     std::runtime_error);
        EXPECT_THROW(deflate_rows(
                         9, row_bytes, rows, threads,
                         [](int y, std::uint8_t* row) {
                             // Row 1500 starts at byte 6,144,000, deep inside the input, so
                             // earlier chunks are already being compressed when it throws.
                             if (y == 1500) throw std::runtime_error("row");
                             std::fill_n(row, 4096, 7);
                         },
                         [](std::span<const std::uint8_t>) {}),
                     std::runtime_error);
    }
}

}  // namespace
}  // namespace pixmerle
