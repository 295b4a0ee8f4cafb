// The image formats the program knows, as values. Everything else about a format (its
// name, extensions, MIME types, decoder and writer) is in its codec record
// (codecs/codec.h); the file types, which format an extension names, are the registry's
// (codecs/registry.h).
#pragma once

namespace pixmerle {

enum class ImageFormat { Jpeg, Png, Gif, Bmp, Webp, Tiff, Heic, Avif };

}  // namespace pixmerle
