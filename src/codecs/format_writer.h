// The one path from a codec record's write and encode (codec.h) to its format's writer.
// A format's writer is two functions of one shape: `save` writes the file, `bytes` gives
// the same file's bytes in memory; both take the raster, the writer's coding (what it
// reads of WriterOptions: a quality, a compression, kept alpha), the metadata to embed
// (null unless the codec carries_metadata) and the image's work. The record names them in
// a FormatWriter constant and plugs in
//     .write = write_with<kWriter>, .encode = encode_with<kWriter>
// Both run within the options' writer threads (writer_threads.h), and the writer's errors
// reach the user as writer_errors.h says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/error.h"
#include "codecs/codec.h"
#include "codecs/writer_errors.h"
#include "codecs/writer_threads.h"

namespace pixmerle {

template <class Coding>
struct FormatWriter {
    // What the writer reads of the options.
    Coding (*coding)(const WriterOptions& options);
    WriteResult (*save)(const Raster& raster, const std::filesystem::path& file_name,
                        const Coding& coding, OutputMetadata* metadata, const ImageWork& work);
    std::vector<std::uint8_t> (*bytes)(const Raster& raster, const Coding& coding,
                                       OutputMetadata* metadata, const ImageWork& work);
    // For a codec that writes_as_drawn, null for the others: save, reading each row once
    // `final_rows` has it (WriterOptions::final_rows).
    WriteResult (*save_as_drawn)(const Raster& raster, const std::filesystem::path& file_name,
                                 const FinalRows& final_rows, const Coding& coding,
                                 OutputMetadata* metadata, const ImageWork& work) = nullptr;
    // The errors reach the user behind kErrorPrefix; false: as they are (BMP's always have).
    // Either way a failed allocation is first made Error(kOutOfResources).
    bool error_prefix = true;
};

namespace format_writer_detail {

template <const auto& writer, class Call>
decltype(auto) with_errors_of(Call&& call) {
    if constexpr (writer.error_prefix)
        return with_error_prefix(std::forward<Call>(call));
    else
        return allocation_failure_as_error(std::forward<Call>(call));
}

}  // namespace format_writer_detail

template <const auto& writer>
WriteResult write_with(const Raster& raster, const std::filesystem::path& output,
                       const WriterOptions& options) {
    const WriterThreadsScope threads(options.threads);
    return format_writer_detail::with_errors_of<writer>([&] {
        if constexpr (writer.save_as_drawn != nullptr) {
            // DrawingAbandoned passes through as it is: the drawing's error is the one to tell.
            if (options.final_rows != nullptr)
                return writer.save_as_drawn(raster, output, *options.final_rows,
                                            writer.coding(options), options.metadata,
                                            *options.work);
        }
        return writer.save(raster, output, writer.coding(options), options.metadata, *options.work);
    });
}

template <const auto& writer>
std::vector<std::uint8_t> encode_with(const Raster& raster, const WriterOptions& options) {
    const WriterThreadsScope threads(options.threads);
    return format_writer_detail::with_errors_of<writer>([&] {
        return writer.bytes(raster, writer.coding(options), options.metadata, *options.work);
    });
}

}  // namespace pixmerle
