#include "codecs/tiff/tiff_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "codecs/tiff/tiff_handle.h"
#include "codecs/tiff/tiff_layout.h"
#include "codecs/tiff/tiff_metadata.h"
#include "codecs/tiff/tiff_samples.h"
#include "imaging/pixels/decoder_image.h"
#include "imaging/pixels/large_buffer.h"

namespace pixmerle {
namespace {

// libtiff packs each pixel as one 32-bit word, R in its low byte.
static_assert(std::endian::native == std::endian::little);

// 65536 / a, rounded, for undoing premultiplication without a division per channel.
constexpr std::array<std::uint32_t, 256> kReciprocals = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t a = 1; a < 256; ++a) table[a] = (255u * 65536u + a / 2) / a;
    return table;
}();

// True when libtiff hands out the colour premultiplied by alpha: it keeps associated
// alpha as stored, and premultiplies unassociated alpha for colour images but not grey.
bool delivers_premultiplied(const TIFFRGBAImage& state) {
    if (state.alpha == EXTRASAMPLE_ASSOCALPHA) return true;
    const bool grey =
        state.photometric == PHOTOMETRIC_MINISBLACK || state.photometric == PHOTOMETRIC_MINISWHITE;
    return state.alpha == EXTRASAMPLE_UNASSALPHA && !grey;
}

// libtiff's R, G, B, A bytes into straight BGRA, `pixels` of them in place.
void to_straight_bgra(std::uint8_t* p, std::size_t pixels, bool premultiplied) {
    const std::uint8_t* end = p + pixels * 4;
    if (!premultiplied) {
        for (; p != end; p += 4) std::swap(p[0], p[2]);
        return;
    }
    for (; p != end; p += 4) {
        const std::uint32_t scale = kReciprocals[p[3]];
        const std::uint8_t r = p[0];
        p[0] =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p[2] * scale + 32768) >> 16));
        p[1] =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p[1] * scale + 32768) >> 16));
        p[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (r * scale + 32768) >> 16));
    }
}

// The Orientation tag has the EXIF values; a value out of range is ignored.
Orientation orientation_of(TIFF* tiff) {
    std::uint16_t value = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &value);
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
}

// Why libtiff's RGBA interface refuses the directory: a missing tag in its own words,
// a layout it cannot handle ("Sorry, can not handle ...", sometimes with no reason) in ours.
std::string refusal(TIFF* tiff, std::string_view reason) {
    if (reason.empty() || reason.starts_with("Sorry"))
        return unsupported_tiff_layout(tiff_layout(tiff));
    return std::string(reason);
}

// `model` is what the stored samples are. Inks and Lab are turned into RGB while they are
// read (by libtiff, or by TiffSamples), so a profile of theirs no longer describes the
// pixels.
ImageMetadata metadata_of(TIFF* tiff, ColourModel model, bool rgb_as_stored) {
    ImageMetadata metadata;
    metadata.orientation = orientation_of(tiff);
    metadata.model = model;
    std::uint32_t size = 0;
    const std::uint8_t* profile = nullptr;
    if (model != ColourModel::Cmyk && rgb_as_stored &&
        TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) == 1 && profile != nullptr &&
        size <= kMaxIccProfileBytes)
        metadata.icc_profile.assign(profile, profile + size);
    metadata.blocks = tiff_metadata_blocks(tiff);
    return metadata;
}

ColourModel model_of_photometric(std::uint16_t photometric) {
    const bool grey =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    return photometric == PHOTOMETRIC_SEPARATED ? ColourModel::Cmyk
           : grey                               ? ColourModel::Grey
                                                : ColourModel::Rgb;
}

// The first page of one TIFF, through libtiff's RGBA interface, which turns every kind
// of sample into R, G, B, A, or for the layouts it refuses or colours wrongly through
// TiffSamples (tiff_samples.h). The rows are decoded a band at a time: a row of strips or
// tiles (the whole image for a file stored in one strip), so only a band is held.
class TiffRows final : public SourceDecoder {
  public:
    explicit TiffRows(std::span<const std::uint8_t> bytes) : handle_(bytes) { begin(); }

    explicit TiffRows(SourceFile file)
        : file_(std::move(file)), handle_(file_->get(), file_->size()) {
        begin();
    }

    ~TiffRows() override {
        if (begun_) TIFFRGBAImageEnd(&state_);
    }
    TiffRows(const TiffRows&) = delete;
    TiffRows& operator=(const TiffRows&) = delete;

    int width() const override { return static_cast<int>(width_); }
    int height() const override { return static_cast<int>(height_); }
    const ImageMetadata& metadata() const override { return metadata_; }
    void start(int, int, bool) override {}

    // A band of rows in BGRA; libtiff decodes one strip or tile of it at a time into a
    // buffer of its own (up to two bytes a sample) beside the compressed bytes it read for it.
    std::uint64_t decode_need() const override {
        const std::uint64_t pixels = std::uint64_t{width_} * height_;
        const std::uint64_t band = std::uint64_t{width_} * band_rows_ * 4;
        if (samples_reader_) return band + samples_reader_->buffer_bytes() + block_bytes();
        return band + std::min(block_pixels_, pixels) * samples_ * 2 * 2;
    }

    // Alpha that may still turn out all opaque is taken as alpha: the redraw of an opaque
    // image comes out the same either way.
    RowLayout layout() const override { return {width(), height(), !has_alpha(), false}; }

    bool declares_opaque() const override { return !has_alpha(); }

    // Copied out: the band it comes from is replaced by the next one, and the redraw
    // still reads rows of a pass after asking for later ones.
    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        if (next_ == band_end_) decode_band(next_, std::min(height_, next_ + band_rows_));
        const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
        std::memcpy(scratch, band_.data() + (next_++ - band_start_) * row_bytes, row_bytes);
        return scratch;
    }

    // Every row, as one image: band by band, as the rows are read for the redraw, so that
    // both meet the same data and the same faults (libtiff reads some damaged files whole
    // in one call that it refuses band by band: a strip counted as holding no bytes).
    Image whole() {
        Image image = make_image(width_, height_);
        const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
        for (std::uint32_t first = 0; first < height_; first += band_rows_)
            decode_into(image.bgra.data() + first * row_bytes, first,
                        std::min(height_, first + band_rows_));
        image.opaque = !has_alpha() || every_alpha_opaque(image);
        image.metadata = metadata_;
        return image;
    }

  private:
    void begin() {
        TIFF* tiff = handle_.tiff();
        if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width_) ||
            !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height_))
            handle_.fail("TIFF image has no size");
        require_decodable_size(width_, height_);

        if (!reads_own_samples(tiff)) {
            char reason[1024] = {};
            // libtiff's error, where it reported one (coefficients it cannot convert with),
            // says more than the layout.
            if (!TIFFRGBAImageOK(tiff, reason) || !TIFFRGBAImageBegin(&state_, tiff, 1, reason))
                handle_.fail(refusal(tiff, reason));
            begun_ = true;
            // Rows as stored, top first: the orientation step, not libtiff, turns the image
            // (libtiff would only flip, never transpose).
            state_.orientation = ORIENTATION_TOPLEFT;
            state_.req_orientation = ORIENTATION_TOPLEFT;
        }
        std::uint32_t rows = height_;
        std::uint32_t tile_width = 0;
        const bool tiled = TIFFIsTiled(tiff) != 0;
        if (tiled) {
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
            TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
        } else {
            TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        }
        band_rows_ = std::clamp<std::uint32_t>(rows, 1, height_);
        block_pixels_ =
            tiled ? std::uint64_t{tile_width} * rows : std::uint64_t{width_} * band_rows_;
        std::uint16_t samples = 1;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        samples_ = std::max<std::uint16_t>(samples, 1);
        if (begun_) {
            metadata_ = metadata_of(tiff, model_of_photometric(state_.photometric), true);
        } else {
            samples_reader_ = std::make_unique<TiffSamples>(handle_, width_, band_rows_);
            metadata_ = metadata_of(tiff, samples_reader_->model(),
                                    samples_reader_->model() == ColourModel::Grey);
        }
    }

    // libtiff's buffer of the compressed bytes of one strip or tile.
    std::uint64_t block_bytes() const { return block_pixels_ * samples_ * 2; }

    bool has_alpha() const {
        return samples_reader_ ? samples_reader_->has_alpha() : state_.alpha != 0;
    }

    // Into one buffer of band_rows_ rows, allocated at the first band.
    void decode_band(std::uint32_t first, std::uint32_t end) {
        if (band_.empty())
            fill_new_buffer(band_, static_cast<std::size_t>(band_rows_) * width_ * 4, 0);
        decode_into(band_.data(), first, end);
        band_start_ = first;
        band_end_ = end;
    }

    // Rows first .. end - 1 into `out`, as straight BGRA.
    void decode_into(std::uint8_t* out, std::uint32_t first, std::uint32_t end) {
        if (samples_reader_) {
            samples_reader_->read(out, first, end);
            return;
        }
        state_.row_offset = static_cast<int>(first);
        state_.col_offset = 0;
        if (!TIFFRGBAImageGet(&state_, reinterpret_cast<std::uint32_t*>(out), width_, end - first))
            handle_.fail("TIFF data is damaged");
        to_straight_bgra(out, static_cast<std::size_t>(end - first) * width_,
                         delivers_premultiplied(state_));
    }

    std::optional<SourceFile> file_;
    TiffHandle handle_;
    TIFFRGBAImage state_{};
    bool begun_ = false;
    std::uint32_t width_ = 0, height_ = 0;
    ImageMetadata metadata_;
    std::uint32_t band_rows_ = 1;
    std::uint64_t block_pixels_ = 0;               // one strip or tile
    std::uint64_t samples_ = 1;                    // a pixel's
    std::unique_ptr<TiffSamples> samples_reader_;  // set for the layouts it reads
    std::vector<std::uint8_t> band_;
    std::uint32_t band_start_ = 0, band_end_ = 0, next_ = 0;
};

}  // namespace

Image decode_tiff(std::span<const std::uint8_t> bytes) { return TiffRows(bytes).whole(); }

std::unique_ptr<SourceDecoder> stream_tiff(SourceFile file) {
    return std::make_unique<TiffRows>(std::move(file));
}

}  // namespace pixmerle
