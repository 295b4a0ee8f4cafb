// libtiff over our own I/O: a TIFF handle that reads a byte span or an open file, or
// writes into a growing buffer, with libtiff's messages kept per handle (never printed,
// safe across threads), those of damaged data in our words.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_text.h"

namespace pixmerle {

// What libtiff's refusals of damaged data read as: a strip or tile it cannot read, a
// directory it cannot read, YCbCr coefficients it cannot convert with.
inline constexpr UserText kTiffStripMissing = N_("TIFF 数据已损坏：缺少一个条带或图块");
inline constexpr UserText kTiffDirectoryDamaged = N_("TIFF 数据已损坏：无法读取其目录");
inline constexpr UserText kTiffYcbcrCoefficients = N_("TIFF 数据已损坏：YCbCr 系数无效");

class TiffHandle {
  public:
    // Opens `bytes` (which must outlive this) for reading the first directory. Throws
    // Error(libtiff's reason) when it is not a TIFF.
    explicit TiffHandle(std::span<const std::uint8_t> bytes);
    // The same reading `file`, `size` bytes long, as libtiff asks for its parts (the file
    // must stay open while this lives).
    TiffHandle(std::FILE* file, std::uint64_t size);
    // Opens an empty buffer for writing.
    TiffHandle();
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* tiff() const { return tiff_; }

    // Throws Error with libtiff's first error message, or `fallback` when it gave none.
    [[noreturn]] void fail(std::string_view fallback) const;

    // Writing: flushes and closes the handle and gives the file's bytes. Throws Error
    // when libtiff cannot finish the file.
    std::vector<std::uint8_t> finish();

  private:
    static tmsize_t read(thandle_t self, void* out, tmsize_t size);
    static tmsize_t write(thandle_t self, void* in, tmsize_t size);
    static toff_t seek(thandle_t self, toff_t offset, int whence);
    static toff_t size(thandle_t self);
    static int keep_message(TIFF*, void* self, const char* module, const char* format,
                            va_list arguments);
    static int keep_read_failure(TIFF*, void* self, const char* module, const char* format,
                                 va_list arguments);
    void open(const char* mode);

    std::span<const std::uint8_t> input_;
    std::FILE* file_ = nullptr;  // read instead of input_ when set
    std::uint64_t input_size_ = 0;
    std::vector<std::uint8_t> output_;
    bool writing_ = false;
    std::uint64_t position_ = 0;
    std::string message_;
    std::string skipped_tag_message_;  // the first error about a tag libtiff skipped
    TIFF* tiff_ = nullptr;
};

}  // namespace pixmerle
