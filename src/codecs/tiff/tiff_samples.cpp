/*
 * Decodes the layouts picked by reads_own_samples into 8-bit pixels of four bytes: grey at odd
 * depths, CMYK inks at 16 bits or with alpha, and CIELab or ICCLab. read takes a band of rows in
 * three steps. read_band decodes the stored strips or tiles into band_. unpack_row spreads one row
 * into row_samples_ as one 16-bit value per sample. convert_row maps those to 8 bits and to
 * colour, then undoes associated alpha. The constructor sizes every buffer once from the width and
 * band_rows, and read resizes none of them.
 */
#include "codecs/tiff/tiff_samples.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/error.h"
#include "codecs/tiff/tiff_layout.h"
#include "imaging/colour/lab_conversion.h"
#include "imaging/pixels/large_buffer.h"

namespace pixmerle {
namespace {

// How many samples make a pixel's colour: four inks for separated, three for the Lab spaces, one
// otherwise. Samples past these are extra.
int colour_samples_of(std::uint16_t photometric) {
    switch (photometric) {
        case PHOTOMETRIC_SEPARATED:
            return 4;
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            return 3;
        default:
            return 1;
    }
}

// Alpha only when a sample lies past the colour ones and the first extra one is declared alpha,
// associated or not. An unspecified extra sample is ignored.
bool layout_has_alpha(const TiffLayout& layout) {
    return layout.samples > colour_samples_of(layout.photometric) &&
           (layout.first_extra == EXTRASAMPLE_ASSOCALPHA ||
            layout.first_extra == EXTRASAMPLE_UNASSALPHA);
}

// Depths libtiff's RGBA interface reads for grey.
bool rgba_interface_depth(std::uint16_t bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

}  // namespace

// True for unsigned (or VOID) samples of 1 to 16 bits with at least the colour samples, in one of
// these layouts: grey at a depth the RGBA interface does not read, e.g. 12 bits; CMYK inks at 8
// bits with alpha or at 16 bits; Lab at 8 or 16 bits.
bool reads_own_samples(TIFF* tiff) {
    const TiffLayout layout = tiff_layout(tiff);
    if (layout.format != SAMPLEFORMAT_UINT && layout.format != SAMPLEFORMAT_VOID) return false;
    // The 16-bit limit keeps every sample within a uint16_t and to_8_bits_ at no more than 65536
    // entries.
    if (layout.samples < colour_samples_of(layout.photometric) || layout.bits < 1 ||
        layout.bits > 16)
        return false;
    switch (layout.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            return !rgba_interface_depth(layout.bits);
        case PHOTOMETRIC_SEPARATED:
            // 8-bit CMYK without alpha is not taken here.
            return layout.inkset == INKSET_CMYK && (layout.bits == 8 || layout.bits == 16) &&
                   (layout.bits == 16 || layout_has_alpha(layout));
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            return layout.bits == 8 || layout.bits == 16;
        default:
            return false;
    }
}

// Holds the Lab conversion, made only for Lab data.
struct TiffSamples::LabTransform {
    LabConversion conversion;
};

// band_rows is the most rows a later read may ask for.
TiffSamples::TiffSamples(const TiffHandle& handle, std::uint32_t width, std::uint32_t band_rows)
    : handle_(handle), width_(width), band_rows_(band_rows) {
    const TiffLayout layout = tiff_layout(handle.tiff());
    bits_ = layout.bits;
    samples_ = layout.samples;
    colour_samples_ = colour_samples_of(layout.photometric);
    planar_ = layout.planar == PLANARCONFIG_SEPARATE;
    if (layout_has_alpha(layout))
        alpha_ =
            layout.first_extra == EXTRASAMPLE_ASSOCALPHA ? Alpha::Premultiplied : Alpha::Straight;
    switch (layout.photometric) {
        case PHOTOMETRIC_MINISWHITE:
            colour_ = Colour::GreyInverted;
            break;
        case PHOTOMETRIC_SEPARATED:
            colour_ = Colour::Cmyk;
            break;
        case PHOTOMETRIC_CIELAB:
            colour_ = Colour::Lab;
            break;
        case PHOTOMETRIC_ICCLAB:
            colour_ = Colour::IccLab;
            break;
        default:
            colour_ = Colour::Grey;
    }
    // With separate planes each plane holds one sample per pixel, and band_ keeps one band per
    // plane, one after another.
    const std::uint64_t plane_samples = planar_ ? 1 : static_cast<std::uint64_t>(samples_);
    // Rows are padded to a whole byte. E.g. 10 pixels of 3 samples at 12 bits are 360 bits, 45
    // bytes; 10 grey pixels at 3 bits are 30 bits, rounded up to 4 bytes.
    plane_row_bytes_ = (std::uint64_t{width_} * plane_samples * bits_ + 7) / 8;
    const std::uint64_t planes = planar_ ? static_cast<std::uint64_t>(samples_) : 1;
    fill_new_buffer(band_, static_cast<std::size_t>(planes * band_rows_ * plane_row_bytes_), 0);
    if (TIFFIsTiled(handle.tiff())) {
        TIFFGetField(handle.tiff(), TIFFTAG_TILEWIDTH, &tile_width_);
        // A tile must start on a byte for its rows to be copied as bytes (the format wants
        // widths of multiples of 16).
        if (tile_width_ == 0 || tile_width_ * plane_samples * bits_ % 8 != 0)
            throw Error("Unsupported TIFF layout: tiles " + std::to_string(tile_width_) +
                        " pixels wide");
        // tile_ holds one whole decoded tile, whose rows are then copied into band_.
        const tmsize_t tile_bytes = TIFFTileSize(handle.tiff());
        if (tile_bytes <= 0) handle.fail("TIFF tile size is invalid");
        fill_new_buffer(tile_, static_cast<std::size_t>(tile_bytes), 0);
    }
    // One row of every sample at two bytes each, whatever the stored depth.
    allocation_failure_as_error(
        [&] { row_samples_.resize(std::size_t{width_} * static_cast<std::size_t>(samples_)); });
    // Maps each stored level to 8 bits with rounding. For 12 bits top is 4095, and level 2048
    // becomes (2048*255+2047)/4095 = 128; at 16 bits the products still fit 32 bits.
    const std::uint32_t top = (1u << bits_) - 1;
    fill_new_buffer(to_8_bits_, std::size_t{top} + 1, 0);
    for (std::uint32_t level = 0; level <= top; ++level)
        to_8_bits_[level] = static_cast<std::uint8_t>((level * 255 + top / 2) / top);
    // The Lab spaces need a row of three bytes per pixel to hand to the conversion.
    if (colour_ == Colour::Lab || colour_ == Colour::IccLab) {
        lab_transform_ = std::make_unique<LabTransform>();
        fill_new_buffer(lab_, std::size_t{width_} * 3, 0);
    }
}

TiffSamples::~TiffSamples() = default;

// Lab comes out as RGB once converted; grey, inverted or not, stays grey.
ColourModel TiffSamples::model() const {
    switch (colour_) {
        case Colour::Grey:
        case Colour::GreyInverted:
            return ColourModel::Grey;
        case Colour::Cmyk:
            return ColourModel::Cmyk;
        default:
            return ColourModel::Rgb;
    }
}

// row_samples_ counts twice because its elements are two bytes.
std::uint64_t TiffSamples::buffer_bytes() const {
    return band_.size() + tile_.size() + row_samples_.size() * 2 + lab_.size() + to_8_bits_.size();
}

// Writes width_*4 bytes per row for rows first to end-1. The rows must lie in the one strip, or
// row of tiles, that begins at first, and number at most band_rows.
void TiffSamples::read(std::uint8_t* out, std::uint32_t first, std::uint32_t end) {
    read_band(first, end - first);
    for (std::uint32_t row = 0; row < end - first; ++row) {
        unpack_row(row, row_samples_.data());
        convert_row(row_samples_.data(), out + std::size_t{row} * width_ * 4);
    }
}

// The stored bytes of rows first .. first + rows - 1 of every plane into band_.
void TiffSamples::read_band(std::uint32_t first, std::uint32_t rows) {
    TIFF* tiff = handle_.tiff();
    const int planes = planar_ ? samples_ : 1;
    // What the requested rows fill in one plane; a strip giving fewer bytes is damaged.
    const std::size_t band_bytes = std::size_t{rows} * plane_row_bytes_;
    for (int plane = 0; plane < planes; ++plane) {
        std::uint8_t* band =
            band_.data() + static_cast<std::size_t>(plane) * band_rows_ * plane_row_bytes_;
        const auto sample = static_cast<std::uint16_t>(plane);
        // Strips: the strip holding row first in this plane decodes straight into the plane's
        // band.
        if (tile_.empty()) {
            const tmsize_t got = TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, first, sample),
                                                      band, static_cast<tmsize_t>(band_bytes));
            if (got < 0 || static_cast<std::size_t>(got) < band_bytes)
                handle_.fail("TIFF data is damaged");
            continue;
        }
        const std::uint32_t tile_width = tile_width_;
        const std::uint64_t plane_samples = planar_ ? 1 : static_cast<std::uint64_t>(samples_);
        const std::uint64_t tile_row_bytes =
            (std::uint64_t{tile_width} * plane_samples * bits_ + 7) / 8;
        // Tiles: each tile across the row, from x = 0 by the tile width, is decoded whole, and its
        // top rows are copied to their place in the band.
        for (std::uint32_t x = 0; x < width_; x += tile_width) {
            // Passing the plane as the sample picks that plane's tile when planes are separate.
            const tmsize_t got =
                TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, first, 0, sample), tile_.data(),
                                    static_cast<tmsize_t>(tile_.size()));
            if (got < 0 || static_cast<std::uint64_t>(got) < tile_row_bytes * rows)
                handle_.fail("TIFF data is damaged");
            // Tile widths are multiples of 16, so a tile's first sample starts a byte.
            const std::uint64_t at = std::uint64_t{x} * plane_samples * bits_ / 8;
            // A last tile can reach past the image width, so only the bytes within the row are
            // copied. E.g. 100 pixels of 8-bit grey in 64-wide tiles: the second tile starts at
            // byte 64 and gives 36 of its 64 bytes.
            const std::uint64_t bytes = std::min(tile_row_bytes, plane_row_bytes_ - at);
            for (std::uint32_t row = 0; row < rows; ++row)
                std::memcpy(band + row * plane_row_bytes_ + at, tile_.data() + row * tile_row_bytes,
                            static_cast<std::size_t>(bytes));
        }
    }
}

// One row of band_ as every sample of every pixel, in pixel order, at its stored depth.
void TiffSamples::unpack_row(std::uint32_t row, std::uint16_t* samples) const {
    // With separate planes each plane writes every samples_-th entry from its own index, so a
    // pixel's samples end up together. Contiguous data is one plane, read straight through.
    const int planes = planar_ ? samples_ : 1;
    const std::size_t per_plane = planar_ ? 1 : static_cast<std::size_t>(samples_);
    const std::size_t count = std::size_t{width_} * per_plane;
    for (int plane = 0; plane < planes; ++plane) {
        const std::uint8_t* in =
            band_.data() + (static_cast<std::size_t>(plane) * band_rows_ + row) * plane_row_bytes_;
        std::uint16_t* out = samples + plane;
        const std::size_t step = planar_ ? static_cast<std::size_t>(samples_) : 1;
        if (bits_ == 8) {
            for (std::size_t i = 0; i < count; ++i) out[i * step] = in[i];
        } else if (bits_ == 16) {
            // libtiff has put 16-bit samples in the machine's byte order.
            for (std::size_t i = 0; i < count; ++i) {
                std::uint16_t value;
                std::memcpy(&value, in + 2 * i, 2);
                out[i * step] = value;
            }
        } else {
            // Packed most significant bit first.
            std::uint64_t bit = 0;
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t value = 0;
                // Takes bits_ bits across byte boundaries; e.g. 12-bit samples use one and a half
                // bytes each.
                for (int b = 0; b < bits_; ++b, ++bit)
                    value = value << 1 | ((in[bit >> 3] >> (7 - (bit & 7))) & 1u);
                out[i * step] = static_cast<std::uint16_t>(value);
            }
        }
    }
}

namespace {

// (a * b + 127) / 255 without a division, exact for bytes.
std::uint8_t multiply_bytes(unsigned a, unsigned b) {
    // Exact for any two bytes: 255*255 gives t = 65153, and (65153 + 254) >> 8 = 255; a zero gives
    // 128 >> 8 = 0.
    const unsigned t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

// Every sample goes through to_8_bits_, except the Lab a and b, which to_byte reduces.
void TiffSamples::convert_row(const std::uint16_t* samples, std::uint8_t* out) {
    const auto step = static_cast<std::size_t>(samples_);
    const std::uint8_t* scale = to_8_bits_.data();
    switch (colour_) {
        case Colour::Grey:
        case Colour::GreyInverted: {
            const std::uint8_t flip = colour_ == Colour::GreyInverted ? 255 : 0;
            for (std::uint32_t x = 0; x < width_; ++x) {
                // Min-is-white is inverted after scaling: XOR with 255 is 255 minus the value.
                const auto grey = static_cast<std::uint8_t>(scale[samples[x * step]] ^ flip);
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = grey;
            }
            break;
        }
        case Colour::Cmyk:
            for (std::uint32_t x = 0; x < width_; ++x) {
                const std::uint16_t* ink = samples + x * step;
                // Each colour is (255 - ink) times (255 - black). The first byte takes yellow and
                // the third cyan, so pixels are written blue, green, red, alpha. E.g. C=0, M=0,
                // Y=255, K=128 gives 0, 127, 127.
                const unsigned white = 255u - scale[ink[3]];
                out[4 * x] = multiply_bytes(255u - scale[ink[2]], white);
                out[4 * x + 1] = multiply_bytes(255u - scale[ink[1]], white);
                out[4 * x + 2] = multiply_bytes(255u - scale[ink[0]], white);
            }
            break;
        case Colour::Lab:
        case Colour::IccLab: {
            // Into Little CMS's 8-bit encoding: a and b are signed (CIELab) or offset by
            // half the range (ICCLab); 16-bit samples are reduced to 8 bits with rounding.
            const int shift = bits_ - 8;
            const auto to_byte = [&](unsigned value) {
                return static_cast<std::uint8_t>(
                    shift == 0 ? value : std::min(255u, (value + (1u << (shift - 1))) >> shift));
            };
            // For CIELab, flipping the top bit turns a signed a or b into one offset by half the
            // range: at 8 bits a stored -1 (0xFF) becomes 0x7F, and 0 becomes 0x80. ICCLab is
            // already offset and is left as stored.
            const unsigned flip = colour_ == Colour::Lab ? 1u << (bits_ - 1) : 0u;
            for (std::uint32_t x = 0; x < width_; ++x) {
                const std::uint16_t* lab = samples + x * step;
                lab_[3 * x] = scale[lab[0]];
                lab_[3 * x + 1] = to_byte(lab[1] ^ flip);
                lab_[3 * x + 2] = to_byte(lab[2] ^ flip);
            }
            // Converts width_ pixels of lab_ into out.
            lab_transform_->conversion.convert(lab_.data(), out, width_);
            break;
        }
    }
    // Without alpha every pixel is opaque.
    if (alpha_ == Alpha::None) {
        for (std::uint32_t x = 0; x < width_; ++x) out[4 * x + 3] = 255;
        return;
    }
    // Associated alpha is divided out with rounding and capped at 255, e.g. a stored 64 under
    // alpha 128 gives (64*255+64)/128 = 128. A zero alpha leaves the colour as stored.
    for (std::uint32_t x = 0; x < width_; ++x) {
        // The alpha is the first sample past the colour ones, scaled like them.
        const std::uint8_t alpha =
            scale[samples[x * step + static_cast<std::size_t>(colour_samples_)]];
        std::uint8_t* pixel = out + 4 * x;
        pixel[3] = alpha;
        // Associated alpha: the colour was stored multiplied by it.
        if (alpha_ == Alpha::Premultiplied && alpha != 0)
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(
                    std::min(255u, (pixel[c] * 255u + alpha / 2u) / alpha));
    }
}

}  // namespace pixmerle
