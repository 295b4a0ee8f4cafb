// seeds: *.webp
#include "fuzz/decode_fuzz_target.h"

// Every input is decoded as WebP, whatever its leading bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_decoder(pixmerle::ImageFormat::Webp, data, size);
}
