/*
 * Compresses image rows into one zlib stream, either on the calling thread or on a pool of worker
 * threads. ChunkPlan splits the rows into chunks of whole rows. compress_chunk fills each chunk's
 * rows through the RowFiller and deflates them: as a complete wrapped stream when there is only
 * one chunk, otherwise as a raw piece primed with the input that precedes it. StreamAssembler must
 * receive the chunks in index order, because it writes the header before chunk 0, chains the
 * Adler-32 and appends the trailer after the last. With several workers, ChunkPipeline shares a
 * mutex-guarded ring of result slots between the workers and the calling thread, and only the
 * calling thread feeds the assembler.
 */
#include "codecs/png/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"

namespace pixmerle {
namespace {

constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// 32768 bytes, the farthest a match can reach with a 15-bit window, so a longer dictionary would
// gain nothing.
constexpr std::size_t kDictionaryBytes = std::size_t{1} << kWindowBits;

// zlib's own header for a 32 KiB window at `level`: the level's class in FLEVEL, as
// deflate() writes it, and the check bits that make it a multiple of 31.
std::array<std::uint8_t, 2> zlib_header(int level) {
    // FLEVEL classes: levels 0–1 give 0, 2–5 give 1, 6 gives 2 and 7–9 give 3.
    const int level_class = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int head = 0x7800 | (level_class << 6);
    // Worked example: level 6 gives head 0x7880, which is 30848, remainder 3 mod 31, so 28 is
    // added, making 0x789C and the bytes 78 9C.
    return {0x78, static_cast<std::uint8_t>((head + (31 - head % 31) % 31) & 0xFF)};
}

using Bytes = std::vector<std::uint8_t>;

// One deflate stream: zlib-wrapped (a whole stream) or raw (a piece of one).
class Deflater {
  public:
    // Negative window bits ask zlib for raw deflate with no header or trailer, which
    // StreamAssembler supplies itself; any init failure is reported as lack of resources.
    Deflater(int level, bool wrapped) {
        if (deflateInit2(&stream_, level, Z_DEFLATED, wrapped ? kWindowBits : -kWindowBits,
                         kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error(kOutOfResources);
    }
    ~Deflater() { deflateEnd(&stream_); }
    // Copying is deleted so each z_stream is released exactly once, by the destructor above.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Must come before the first compress on a raw piece, so the chunk's first matches can reach
    // back into the previous chunk's rows as one long stream would.
    void prime(const std::uint8_t* dictionary, std::size_t size) {
        check(deflateSetDictionary(&stream_, dictionary, static_cast<uInt>(size)));
    }

    // All of `input`, ended by `flush` (Z_SYNC_FLUSH or Z_FINISH), appended to `out`: fed in
    // slices of kDeflateSliceBytes without a flush between them, which gives zlib's bytes for
    // one call, with `work` looked at between slices.
    void compress(std::uint8_t* input, std::size_t size, int flush, Bytes& out,
                  const ImageWork& work) {
        const std::size_t start = out.size();
        // The buffer starts at deflateBound plus a 16-byte margin for the flush marker; the loop
        // doubles it if zlib still runs out of room.
        out.resize(start + deflateBound(&stream_, static_cast<uLong>(size)) + 16);
        stream_.next_out = out.data() + start;
        stream_.avail_out = static_cast<uInt>(out.size() - start);
        std::size_t fed = 0;
        for (;;) {
            // A new slice is given only once zlib has consumed the last one, and check_stop may
            // throw here, leaving `out` partly written.
            if (stream_.avail_in == 0 && fed < size) {
                work.check_stop();
                const std::size_t slice = std::min(kDeflateSliceBytes, size - fed);
                stream_.next_in = input + fed;
                stream_.avail_in = static_cast<uInt>(slice);
                fed += slice;
            }
            // Only the final slice carries the caller's flush, so the slices produce the same
            // bytes as a single call with all the input.
            const int slice_flush = fed == size ? flush : Z_NO_FLUSH;
            const int status = deflate(&stream_, slice_flush);
            check(status);
            if (status == Z_STREAM_END) break;
            // Room left and no input pending means deflate has completed the requested flush.
            // Otherwise output ran out, and the buffer grows below.
            if (stream_.avail_out > 0 && stream_.avail_in == 0) {
                if (fed == size) break;
                continue;
            }
            // The write position is kept as an offset and the pointer is recomputed, because
            // resize may move the storage.
            const std::size_t used = out.size() - stream_.avail_out;
            out.resize(out.size() * 2);
            stream_.next_out = out.data() + used;
            stream_.avail_out = static_cast<uInt>(out.size() - used);
        }
        // Trims the buffer back to the bytes zlib actually wrote.
        out.resize(out.size() - stream_.avail_out);
    }

  private:
    // Only Z_STREAM_ERROR throws; every other status goes back to the loop to be judged there.
    void check(int status) {
        if (status == Z_STREAM_ERROR)
            throw Error("zlib: " + std::string(stream_.msg ? stream_.msg : "stream error"));
    }

    z_stream stream_{};
};

// Where the chunks lie: chunk i is rows [i * rows_per_chunk, ...), the last one shorter.
struct ChunkPlan {
    int level;
    std::size_t row_bytes;
    int rows;
    int rows_per_chunk;
    int chunks;

    // Example: row_bytes 3001 and 1000 rows give 1048576 / 3001 = 349 rows a chunk and 3 chunks
    // (rows 0–349, 349–698, 698–1000). The clamp keeps at least one row when a single row exceeds
    // kDeflateChunkBytes.
    ChunkPlan(int level_, std::size_t row_bytes_, int rows_)
        : level(level_),
          row_bytes(row_bytes_),
          rows(rows_),
          rows_per_chunk(static_cast<int>(std::clamp<std::size_t>(
              kDeflateChunkBytes / row_bytes_, 1, static_cast<std::size_t>(rows_)))),
          chunks((rows_ + rows_per_chunk - 1) / rows_per_chunk) {}

    int first_row(int chunk) const { return chunk * rows_per_chunk; }
    int end_row(int chunk) const { return std::min(rows, first_row(chunk) + rows_per_chunk); }
};

// adler is set only for raw pieces; input_bytes is the length adler32_combine needs for the second
// operand.
struct CompressedChunk {
    Bytes bytes;
    uLong adler = 0;
    std::size_t input_bytes = 0;
};

// A worker's reusable input buffers.
struct ChunkInput {
    Bytes rows;
    Bytes before;  // the rows that end just before the chunk, for its dictionary
};

void fill_rows(const RowFiller& fill_row, std::size_t row_bytes, int first, int end, Bytes& out) {
    out.resize(static_cast<std::size_t>(end - first) * row_bytes);
    for (int y = first; y < end; ++y)
        fill_row(y, out.data() + static_cast<std::size_t>(y - first) * row_bytes);
}

// `input` holds one worker's buffers and is reused from chunk to chunk, so nothing is reallocated
// per chunk.
CompressedChunk compress_chunk(const ChunkPlan& plan, int chunk, const RowFiller& fill_row,
                               ChunkInput& input, const ImageWork& work) {
    const int first = plan.first_row(chunk);
    fill_rows(fill_row, plan.row_bytes, first, plan.end_row(chunk), input.rows);
    CompressedChunk result;
    result.input_bytes = input.rows.size();
    // A single chunk becomes a complete wrapped stream with its own header and checksum, so its
    // adler stays 0 and the assembler passes it through unchanged.
    if (plan.chunks == 1) {
        Deflater whole(plan.level, true);
        whole.compress(input.rows.data(), input.rows.size(), Z_FINISH, result.bytes, work);
        return result;
    }
    Deflater piece(plan.level, false);
    if (chunk > 0) {
        // Takes enough whole rows to cover the window, rounded up, but never reaches before row 0.
        // With row_bytes 3001 that is 11 rows (33011 bytes), of which the last 32768 are used.
        const int rows_before = static_cast<int>(
            std::min<std::size_t>((kDictionaryBytes + plan.row_bytes - 1) / plan.row_bytes,
                                  static_cast<std::size_t>(first)));
        fill_rows(fill_row, plan.row_bytes, first - rows_before, first, input.before);
        const std::size_t size = std::min(kDictionaryBytes, input.before.size());
        piece.prime(input.before.data() + input.before.size() - size, size);
    }
    const bool last = chunk == plan.chunks - 1;
    // A sync flush ends each middle piece on a byte boundary without a final block, so the next
    // raw piece can follow directly. Only the last piece gets Z_FINISH, which marks the final
    // block.
    piece.compress(input.rows.data(), input.rows.size(), last ? Z_FINISH : Z_SYNC_FLUSH,
                   result.bytes, work);
    // Checksum of this chunk's rows alone; the assembler combines these in order.
    result.adler =
        adler32(adler32(0, nullptr, 0), input.rows.data(), static_cast<uInt>(input.rows.size()));
    return result;
}

// Joins the chunks into one zlib stream as they arrive in order.
class StreamAssembler {
  public:
    // Keeps references only, so the plan and the sink must outlive the assembler.
    StreamAssembler(const ChunkPlan& plan, const ByteSink& sink) : plan_(plan), sink_(sink) {}

    // Chunks must arrive as 0, 1, 2 and so on, because the header, the checksum chain and the
    // trailer all depend on that order.
    void add(int chunk, const CompressedChunk& compressed) {
        if (plan_.chunks == 1) {
            sink_(compressed.bytes);
            return;
        }
        if (chunk == 0) sink_(zlib_header(plan_.level));
        // adler32_combine gives the checksum of the concatenation from the two checksums and the
        // length of the second part.
        adler_ = chunk == 0 ? compressed.adler
                            : adler32_combine(adler_, compressed.adler,
                                              static_cast<z_off_t>(compressed.input_bytes));
        sink_(compressed.bytes);
        if (chunk == plan_.chunks - 1) {
            // The zlib trailer is the combined Adler-32, most significant byte first.
            const std::uint8_t trailer[4] = {
                static_cast<std::uint8_t>(adler_ >> 24), static_cast<std::uint8_t>(adler_ >> 16),
                static_cast<std::uint8_t>(adler_ >> 8), static_cast<std::uint8_t>(adler_)};
            sink_(trailer);
        }
    }

  private:
    const ChunkPlan& plan_;
    const ByteSink& sink_;
    uLong adler_ = 0;
};

// Workers take chunks in order and park their results in a ring of two slots per worker;
// the calling thread hands them to the sink in order and frees the slots.
class ChunkPipeline {
  public:
    ChunkPipeline(const ChunkPlan& plan, const RowFiller& fill_row, int threads,
                  const ImageWork& work)
        : plan_(plan),
          fill_row_(fill_row),
          work_(work),
          slots_(static_cast<std::size_t>(2 * threads)) {}

    // The calling thread takes chunks in order while the workers produce them; a throw from take
    // or from the sink leaves through the same destructors.
    void run(int threads, StreamAssembler& assembler) {
        std::vector<std::jthread> workers;
        // Declared after the workers, so it stops them before they are joined.
        struct StopOnExit {
            ChunkPipeline& pipeline;
            ~StopOnExit() { pipeline.stop(); }
        } stop_on_exit{*this};
        for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
        for (int chunk = 0; chunk < plan_.chunks; ++chunk) assembler.add(chunk, take(chunk));
    }

  private:
    struct Slot {
        CompressedChunk chunk;
        bool ready = false;
    };

    // Chunk c lives in slot c mod 2 × threads.
    Slot& slot(int chunk) { return slots_[static_cast<std::size_t>(chunk) % slots_.size()]; }

    void work() {
        ChunkInput input;
        for (;;) {
            int chunk = 0;
            {
                std::unique_lock lock(mutex_);
                // A worker starts a chunk only once its slot is free. With 3 threads (6 slots),
                // chunk 8 waits until taken_ reaches 3, that is, until chunk 2 has left slot 2.
                // This caps results in memory at two per thread.
                changed_.wait(lock, [&] {
                    return stopped_ || next_ >= plan_.chunks ||
                           next_ < taken_ + static_cast<int>(slots_.size());
                });
                if (stopped_ || next_ >= plan_.chunks) return;
                chunk = next_++;
            }
            // Compression runs without the lock; only storing the result into its slot takes it.
            try {
                CompressedChunk compressed = compress_chunk(plan_, chunk, fill_row_, input, work_);
                const std::lock_guard lock(mutex_);
                slot(chunk) = {std::move(compressed), true};
            } catch (...) {
                const std::lock_guard lock(mutex_);
                // The first failure is kept. stopped_ stops other workers from starting new
                // chunks, and take rethrows the failure on the calling thread.
                if (!failure_) failure_ = std::current_exception();
                stopped_ = true;
            }
            // Wakes the caller waiting in take and any worker waiting for a free slot.
            changed_.notify_all();
        }
    }

    CompressedChunk take(int chunk) {
        std::unique_lock lock(mutex_);
        // Rethrows the failure even if the wanted chunk is ready, so any failure ends the stream.
        changed_.wait(lock, [&] { return slot(chunk).ready || failure_; });
        if (failure_) std::rethrow_exception(failure_);
        Slot& ready = slot(chunk);
        ready.ready = false;
        ++taken_;
        CompressedChunk compressed = std::move(ready.chunk);
        // Raising taken_ frees a slot, which the notify lets a waiting worker claim.
        lock.unlock();
        changed_.notify_all();
        return compressed;
    }

    // Runs when run exits, whether it finished normally or by a throw.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    const ChunkPlan& plan_;
    const RowFiller& fill_row_;
    const ImageWork& work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    int next_ = 0;   // the next chunk a worker takes
    int taken_ = 0;  // chunks handed to the sink
    bool stopped_ = false;
    std::exception_ptr failure_;
};

}  // namespace

void deflate_rows(int level, std::size_t row_bytes, int rows, int threads,
                  const RowFiller& fill_row, const ByteSink& sink, const ImageWork& work) {
    const ChunkPlan plan(level, row_bytes, rows);
    StreamAssembler assembler(plan, sink);
    // Never more workers than chunks, and a non-positive thread count still gets one. With one
    // worker the chunks are compressed on the calling thread with a single reused input, and no
    // pipeline is built.
    const int workers = std::clamp(threads, 1, plan.chunks);
    if (workers == 1) {
        ChunkInput input;
        for (int chunk = 0; chunk < plan.chunks; ++chunk)
            assembler.add(chunk, compress_chunk(plan, chunk, fill_row, input, work));
        return;
    }
    ChunkPipeline(plan, fill_row, workers, work).run(workers, assembler);
}

}  // namespace pixmerle
