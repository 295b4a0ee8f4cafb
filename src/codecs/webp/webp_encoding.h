// What the still and the animated WebP writers share of libwebp's encoder: one
// configuration and one wording of its failures.
#pragma once

#include <webp/encode.h>

namespace pixmerle {

// How the frames or the still image are coded.
struct WebpCoding {
    int quality = 90;  // 1..100, for the lossy coding
    bool lossless = false;
    bool alpha = false;  // the fourth byte is straight alpha
};

// Lossy at `quality` (1..100), or lossless at libwebp's default effort. Throws Error when
// the library's version does not match its header.
WebPConfig webp_configuration(bool lossless, int quality);

// The encoder's failure as the user is shown it: Error(kOutOfResources) for its
// allocation failures, otherwise the "WebP encoder error: <reason>" message.
[[noreturn]] void throw_webp_encoding_error(WebPEncodingError error);

}  // namespace pixmerle
