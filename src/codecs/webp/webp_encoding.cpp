/*
 * Turns libwebp's encoder setup and failures into the program's terms. webp_configuration starts
 * from libwebp's default preset and switches it to lossless when asked. throw_webp_encoding_error
 * sends the two out-of-memory codes to the shared out-of-resources error, and every other code to
 * the WebP encoder message with a short reason taken from reason().
 */
#include "codecs/webp/webp_encoding.h"

#include "base/error.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

// Only the four named codes get their own wording; every other code, a user abort included, reads
// "encoding failed".
const char* reason(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "bad dimension";
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
            return "partition overflow";
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return "file too big";
        default:
            return "encoding failed";
    }
}

}  // namespace

WebPConfig webp_configuration(bool lossless, int quality) {
    WebPConfig config;
    // WebPConfigPreset fails when the linked library's version does not match the header this code
    // was built with.
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality)))
        throw Error("Unsupported WebP library version");
    config.lossless = lossless ? 1 : 0;
    // In lossless mode libwebp reads quality as effort, so `quality` is replaced by 75 here.
    if (lossless) config.quality = 75;  // in lossless mode, libwebp's default effort
    return config;
}

void throw_webp_encoding_error(WebPEncodingError error) {
    if (error == VP8_ENC_ERROR_OUT_OF_MEMORY || error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY)
        throw Error(kOutOfResources);
    throw Error(writer_texts::encoder_error("WebP", reason(error)));
}

}  // namespace pixmerle
