#include "imaging/tiff_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "imaging/error.h"
#include "imaging/image_buffer.h"
#include "imaging/tiff_memory.h"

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

// libtiff's R, G, B, A bytes into straight BGRA.
void to_straight_bgra(Image& image, bool premultiplied) {
    std::uint8_t* p = image.bgra.data();
    const std::uint8_t* end = p + image.bgra.size();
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

// libtiff turns inks into RGB itself, so a CMYK profile no longer describes the pixels.
ImageMetadata metadata_of(TIFF* tiff, std::uint16_t photometric) {
    ImageMetadata metadata;
    metadata.orientation = orientation_of(tiff);
    const bool grey =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    metadata.model = photometric == PHOTOMETRIC_SEPARATED ? ColourModel::Cmyk
                     : grey                               ? ColourModel::Grey
                                                          : ColourModel::Rgb;
    std::uint32_t size = 0;
    const std::uint8_t* profile = nullptr;
    if (metadata.model != ColourModel::Cmyk &&
        TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) == 1 && profile != nullptr &&
        size <= kMaxIccProfileBytes)
        metadata.icc_profile.assign(profile, profile + size);
    return metadata;
}

struct RgbaReader {
    TIFFRGBAImage state{};
    bool begun = false;
    ~RgbaReader() {
        if (begun) TIFFRGBAImageEnd(&state);
    }
};

}  // namespace

Image decode_tiff(std::span<const std::uint8_t> bytes) {
    const TiffMemory memory(bytes);
    TIFF* tiff = memory.tiff();

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        memory.fail("TIFF image has no size");
    require_decodable_size(width, height);

    char reason[1024] = {};
    RgbaReader reader;
    if (!TIFFRGBAImageOK(tiff, reason) || !TIFFRGBAImageBegin(&reader.state, tiff, 1, reason))
        throw Error(reason[0] != '\0' ? reason : "Unsupported TIFF image");
    reader.begun = true;
    // Rows as stored, top first: the orientation step, not libtiff, turns the image
    // (libtiff would only flip, never transpose).
    reader.state.orientation = ORIENTATION_TOPLEFT;
    reader.state.req_orientation = ORIENTATION_TOPLEFT;

    Image image = make_image(width, height);
    if (!TIFFRGBAImageGet(&reader.state, reinterpret_cast<std::uint32_t*>(image.bgra.data()), width,
                          height))
        memory.fail("TIFF data is damaged");
    const bool has_alpha = reader.state.alpha != 0;
    to_straight_bgra(image, delivers_premultiplied(reader.state));
    image.opaque = !has_alpha || every_alpha_opaque(image);
    image.metadata = metadata_of(tiff, reader.state.photometric);
    return image;
}

}  // namespace pixmerle
