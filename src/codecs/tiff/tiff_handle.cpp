#include "codecs/tiff/tiff_handle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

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
    if (tiff_ == nullptr && message_.empty()) message_ = skipped_tag_message_;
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

namespace {

// libtiff's words for damaged data, found anywhere in its message (which may lead with
// the handle's name), and ours for them; the first that matches counts.
struct Damage {
    std::string_view libtiff;
    UserText ours;
};
constexpr Damage kDamage[] = {
    {"Sanity check on directory count failed", kTiffDirectoryDamaged},
    {"Can not read TIFF directory", kTiffDirectoryDamaged},
    {"Cannot read TIFF directory", kTiffDirectoryDamaged},
    {"Seek error accessing TIFF directory", kTiffDirectoryDamaged},
    {"Null count for", kTiffDirectoryDamaged},
    {"Invalid values for YCbCrCoefficients", kTiffYcbcrCoefficients},
    {"Read error", kTiffStripMissing},
    {"Seek error", kTiffStripMissing},
};

std::string in_our_words(std::string message) {
    for (const Damage& damage : kDamage)
        if (message.find(damage.libtiff) != std::string::npos) return std::string(damage.ours);
    return message;
}

}  // namespace

// libtiff reports as errors some tags it then skips (a custom tag of a type it does not
// know, a value it cannot read): the directory is read all the same, so those do not
// refuse the file, and their text is kept only for an open that fails without another.
int TiffHandle::keep_message(TIFF*, void* handle, const char* module, const char* format,
                             va_list arguments) {
    TiffHandle& self = *static_cast<TiffHandle*>(handle);
    const bool skipped_tag = module != nullptr && std::strcmp(module, "TIFFFetchNormalTag") == 0;
    std::string& kept = skipped_tag ? self.skipped_tag_message_ : self.message_;
    if (!kept.empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    kept = in_our_words(text);
    return 1;
}

// libtiff only warns when a tag's data lies past the end of the file, then carries on
// without it: a palette image without its colour map turns grey. Data the pixels need
// that is not there makes the file damaged, so that warning counts as an error for the
// tags that shape the pixels; any other tag is skipped, as libtiff does.
int TiffHandle::keep_read_failure(TIFF*, void* handle, const char*, const char* format,
                                  va_list arguments) {
    TiffHandle& self = *static_cast<TiffHandle*>(handle);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    // libtiff's text: IO error during reading of "<tag name>"; tag ignored
    const std::string_view warning(text);
    if (!self.message_.empty() || !warning.starts_with("IO error")) return 1;
    const std::size_t open = warning.find('"');
    const std::size_t close = open == std::string_view::npos ? open : warning.find('"', open + 1);
    const std::string_view tag = close == std::string_view::npos
                                     ? std::string_view()
                                     : warning.substr(open + 1, close - open - 1);
    static constexpr std::string_view kPixelTags[] = {
        "ColorMap",     "JPEGTables",      "BitsPerSample", "SampleFormat",   "ExtraSamples",
        "StripOffsets", "StripByteCounts", "TileOffsets",   "TileByteCounts", "YCbCrSubsampling"};
    if (std::find(std::begin(kPixelTags), std::end(kPixelTags), tag) != std::end(kPixelTags))
        self.message_ = "TIFF file is truncated: its " + std::string(tag) + " lies past the end";
    return 1;
}

}  // namespace pixmerle
