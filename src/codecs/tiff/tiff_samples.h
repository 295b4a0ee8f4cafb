// The TIFF layouts that libtiff's RGBA interface refuses or colours wrongly, read through
// its strip and tile interface and turned into straight BGRA here:
// - grey of a depth it lacks (12 bits, any from 1 to 16), scaled to 8 bits;
// - CMYK inks of 16 bits, or with alpha (which it drops): R = (255 - C)(255 - K) / 255, as
//   it turns 8-bit inks;
// - CIE L*a*b* (photometric CIELab and ICCLab, 8 or 16 bits), which it turns with its own
//   approximation: through Little CMS instead (lab_conversion.h).
// Contiguous or planar samples, in strips or tiles, any compression libtiff decodes; an
// unassociated or associated alpha sample after the colour ones.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/tiff/tiff_handle.h"
#include "imaging/pixels/image_metadata.h"

namespace pixmerle {

// True when the first directory of `tiff` has one of these layouts.
bool reads_own_samples(TIFF* tiff);

// The rows of such a directory, a band (a row of strips or tiles) at a time.
class TiffSamples {
  public:
    // `handle` must outlive this; its directory must be one reads_own_samples accepts.
    // Rows are read in bands of `band_rows` (the last one may be shorter).
    TiffSamples(const TiffHandle& handle, std::uint32_t width, std::uint32_t band_rows);
    ~TiffSamples();
    TiffSamples(const TiffSamples&) = delete;
    TiffSamples& operator=(const TiffSamples&) = delete;

    bool has_alpha() const { return alpha_ != Alpha::None; }
    // How the samples were stored; their BGRA is already sRGB for Lab and CMYK.
    ColourModel model() const;

    // Bytes held beside the output rows: one band of stored samples and one tile.
    std::uint64_t buffer_bytes() const;

    // Rows first .. end - 1 (within one band) into `out` as straight BGRA. Throws Error
    // with libtiff's reason when a strip or tile cannot be decoded.
    void read(std::uint8_t* out, std::uint32_t first, std::uint32_t end);

  private:
    enum class Colour { Grey, GreyInverted, Cmyk, Lab, IccLab };
    enum class Alpha { None, Straight, Premultiplied };
    struct LabTransform;

    void read_band(std::uint32_t first, std::uint32_t rows);
    void unpack_row(std::uint32_t row, std::uint16_t* samples) const;
    void convert_row(const std::uint16_t* samples, std::uint8_t* out);

    const TiffHandle& handle_;
    std::uint32_t width_, band_rows_;
    Colour colour_ = Colour::Grey;
    Alpha alpha_ = Alpha::None;
    int bits_ = 8;
    int samples_ = 1;  // a pixel's, the colour ones first
    int colour_samples_ = 1;
    bool planar_ = false;
    std::uint32_t tile_width_ = 0;       // 0 for strips
    std::uint64_t plane_row_bytes_ = 0;  // one row of one plane (of every sample if contiguous)
    std::vector<std::uint8_t> band_;     // planes x band_rows_ x plane_row_bytes_
    std::vector<std::uint8_t> tile_;
    std::vector<std::uint16_t> row_samples_;
    std::vector<std::uint8_t> to_8_bits_;  // each stored level, scaled
    std::vector<std::uint8_t> lab_;        // a row in Little CMS's 8-bit Lab
    std::unique_ptr<LabTransform> lab_transform_;
};

}  // namespace pixmerle
