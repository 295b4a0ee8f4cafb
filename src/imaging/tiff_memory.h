// libtiff over memory: a TIFF handle that reads a byte span, or writes into a growing
// buffer, with libtiff's messages kept per handle (never printed, safe across threads).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixmerle {

class TiffMemory {
  public:
    // Opens `bytes` (which must outlive this) for reading the first directory. Throws
    // Error(libtiff's reason) when it is not a TIFF.
    explicit TiffMemory(std::span<const std::uint8_t> bytes);
    // Opens an empty buffer for writing.
    TiffMemory();
    ~TiffMemory();
    TiffMemory(const TiffMemory&) = delete;
    TiffMemory& operator=(const TiffMemory&) = delete;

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
    std::vector<std::uint8_t> output_;
    bool writing_ = false;
    std::uint64_t position_ = 0;
    std::string message_;
    TIFF* tiff_ = nullptr;
};

}  // namespace pixmerle
