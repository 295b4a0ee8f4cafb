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

void set_tags(TIFF* tiff, const Raster& raster) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(raster.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(raster.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

}  // namespace

WriteResult TIFFSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                           OutputMetadata* metadata, const ImageWork& work) {
    if (raster.empty()) throw Error(writer_texts::without_pixels("TIFF"));
    TiffHandle memory;
    TIFF* tiff = memory.tiff();
    set_tags(tiff, raster);
    if (metadata != nullptr) set_metadata_tags(tiff, *metadata);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(raster.width()) * 3);
    for (int y = 0; y < raster.height(); ++y) {
        bgrx_to_rgb(raster.row(y), raster.width(), row.data());
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) != 1)
            memory.fail("Cannot write TIFF data");
        work.encoded(1, raster.height());
    }
    if (metadata == nullptr) return write_whole_file(file_name, memory.finish(), work);
    return write_whole_file(file_name, with_exif(memory.finish(), *metadata), work);
}

}  // namespace pixmerle
