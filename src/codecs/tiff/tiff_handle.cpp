#include "codecs/tiff/tiff_handle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/error.h"

namespace pixmerle {
namespace {

// Bounds any single allocation libtiff makes for strip, tile or tag data; the decoded
// image itself is allocated by the decoder and bounded by the pixel limit.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t{1} << 30;

TiffHandle& self_of(thandle_t handle) { return *static_cast<TiffHandle*>(handle); }

int close_nothing(thandle_t) { return 0; }
int map_nothing(thandle_t, void**, toff_t*) { return 0; }
void unmap_nothing(thandle_t, void*, toff_t) {}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

TiffHandle::TiffHandle(std::span<const std::uint8_t> bytes)
    : input_(bytes), input_size_(bytes.size()) {
    open("rm");
}

TiffHandle::TiffHandle(std::FILE* file, std::uint64_t size) : file_(file), input_size_(size) {
    open("rm");
}

TiffHandle::TiffHandle() : writing_(true) { open("wm"); }

TiffHandle::~TiffHandle() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
}

void TiffHandle::open(const char* mode) {
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) throw Error(kOutOfResources);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_message, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keep_read_failure, this);
    tiff_ = TIFFClientOpenExt("memory", mode, this, read, write, seek, close_nothing, size,
                              map_nothing, unmap_nothing, options.get());
    if (tiff_ != nullptr && !message_.empty()) {
        TIFFClose(tiff_);
        tiff_ = nullptr;
    }
    if (tiff_ == nullptr) fail("Not a TIFF file");
}

void TiffHandle::fail(std::string_view fallback) const {
    throw Error(message_.empty() ? std::string(fallback) : message_);
}

std::vector<std::uint8_t> TiffHandle::finish() {
    const bool flushed = TIFFFlush(tiff_) == 1;
    TIFFClose(tiff_);
    tiff_ = nullptr;
    if (!flushed || !message_.empty()) fail("Cannot write TIFF data");
    return std::move(output_);
}

tmsize_t TiffHandle::read(thandle_t handle, void* out, tmsize_t size) {
    TiffHandle& self = self_of(handle);
    if (size < 0 || self.position_ >= self.input_size_) return 0;
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(size), self.input_size_ - self.position_));
    if (self.file_ == nullptr) {
        std::memcpy(out, self.input_.data() + self.position_, count);
    } else {
        if (std::fseek(self.file_, static_cast<long>(self.position_), SEEK_SET) != 0) return -1;
        count = std::fread(out, 1, count, self.file_);
    }
    self.position_ += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t TiffHandle::write(thandle_t handle, void* in, tmsize_t size) {
    TiffHandle& self = self_of(handle);
    if (!self.writing_ || size < 0) return -1;
    const std::size_t count = static_cast<std::size_t>(size);
    try {
        if (self.output_.size() < self.position_ + count)
            self.output_.resize(self.position_ + count);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(self.output_.data() + self.position_, in, count);
    self.position_ += count;
    return size;
}

toff_t TiffHandle::seek(thandle_t handle, toff_t offset, int whence) {
    TiffHandle& self = self_of(handle);
    const std::uint64_t end = self.writing_ ? self.output_.size() : self.input_size_;
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = self.position_;
    if (whence == SEEK_END) base = end;
    // libtiff passes negative relative offsets as their two's complement.
    self.position_ = base + offset;
    return self.position_;
}

toff_t TiffHandle::size(thandle_t handle) {
    const TiffHandle& self = self_of(handle);
    return self.writing_ ? self.output_.size() : self.input_size_;
}

int TiffHandle::keep_message(TIFF*, void* handle, const char*, const char* format,
                             va_list arguments) {
    TiffHandle& self = *static_cast<TiffHandle*>(handle);
    if (!self.message_.empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    self.message_ = text;
    return 1;
}

// libtiff only warns when a tag's data lies past the end of the file, then carries on
// without it (a palette image without its colour map turns grey). Data that is not
// there makes the file damaged, so that warning counts as an error.
int TiffHandle::keep_read_failure(TIFF*, void* handle, const char*, const char* format,
                                  va_list arguments) {
    TiffHandle& self = *static_cast<TiffHandle*>(handle);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (self.message_.empty() && std::strstr(text, "IO error") != nullptr) self.message_ = text;
    return 1;
}

}  // namespace pixmerle
