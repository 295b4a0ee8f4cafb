// PNG decoding with libpng: every colour type and bit depth, palettes, tRNS, Adam7
// interlacing; 16-bit samples are reduced to their high byte. Gamma and colour profile
// chunks are not applied.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/user_text.h"
#include "codecs/codec.h"
#include "codecs/source_file.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// What libpng's refusals of damaged data (a bad filter value, a misplaced chunk, a CRC
// error, ...) read as.
inline constexpr UserText kPngDataDamaged = N_("PNG 图像数据已损坏");

// Throws Error(reason) for data that is not a complete PNG image; data that ends before
// the last row is an error.
Image decode_png(std::span<const std::uint8_t> bytes);

// The same decoder reading `file` as it decodes: the header is read here; a
// non-interlaced image hands over each row when the redraw asks for it, an interlaced one
// is decoded whole at start(). The errors are decode_png's, from whichever call meets them.
std::unique_ptr<SourceDecoder> stream_png(SourceFile file);

}  // namespace pixmerle
