/*
 * Builds a TIFF file in memory through libtiff and, for write_tiff, saves those bytes whole
 * through write_whole_file. tiff_bytes sets the layout tags first, then any metadata tags. It then
 * converts each raster row from BGRA or BGRX into RGBA or RGB and writes it as the next scanline,
 * telling `work` after each row. The finished handle's bytes are returned as they are, or passed
 * through with_exif when metadata is given.
 */
#include "codecs/tiff/tiff_writer.h"

#include <cstdint>
#include <vector>

#include "base/error.h"
#include "codecs/output_file.h"
#include "codecs/rgb_rows.h"
#include "codecs/tiff/tiff_handle.h"
#include "codecs/tiff/tiff_metadata.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

// Lzw falls out of the switch to the final return, so any value other than Deflate or None gets
// LZW.
std::uint16_t compression_tag(TiffCompression compression) {
    switch (compression) {
        case TiffCompression::Deflate:
            return COMPRESSION_ADOBE_DEFLATE;
        case TiffCompression::None:
            return COMPRESSION_NONE;
        case TiffCompression::Lzw:
            break;
    }
    return COMPRESSION_LZW;
}

void set_tags(TIFF* tiff, const Raster& raster, const TiffCoding& coding) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(raster.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(raster.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // With alpha there are four samples, and the one extra sample is declared unassociated;
    // otherwise there are three.
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, coding.alpha ? 4 : 3);
    if (coding.alpha) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression_tag(coding.compression));
    // Horizontal differencing is set only for the compressed codings.
    if (coding.compression != TiffCompression::None)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Passing 0 lets libtiff pick the rows per strip from the scanline size, so width, samples and
    // bits must already be set above.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

}  // namespace

WriteResult write_tiff(const Raster& raster, const std::filesystem::path& file_name,
                       const TiffCoding& coding, OutputMetadata* metadata, const ImageWork& work) {
    return write_whole_file(file_name, tiff_bytes(raster, coding, metadata, work), work);
}

std::vector<std::uint8_t> tiff_bytes(const Raster& raster, const TiffCoding& coding,
                                     OutputMetadata* metadata, const ImageWork& work) {
    // A raster without pixels throws before any libtiff handle is made.
    if (raster.empty()) throw Error(writer_texts::without_pixels("TIFF"));
    TiffHandle memory;
    TIFF* tiff = memory.tiff();
    set_tags(tiff, raster, coding);
    if (metadata != nullptr) set_metadata_tags(tiff, *metadata);
    const std::size_t channels = coding.alpha ? 4 : 3;
    // This holds one converted row, for example 400 bytes for a 100-pixel row with alpha or 300
    // without.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(raster.width()) * channels);
    for (int y = 0; y < raster.height(); ++y) {
        if (coding.alpha)
            bgra_to_rgba(raster.row(y), raster.width(), row.data());
        else
            bgrx_to_rgb(raster.row(y), raster.width(), row.data());
        // Rows go in order from the top, and TIFFWriteScanline returns 1 on success.
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) != 1)
            memory.fail("Cannot write TIFF data");
        work.encoded(1, raster.height());
    }
    if (metadata == nullptr) return memory.finish();
    return with_exif(memory.finish(), *metadata);
}

}  // namespace pixmerle
