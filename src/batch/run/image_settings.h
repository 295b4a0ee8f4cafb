// What shapes every output of a run beyond its size rule: the settings a run passes down
// to each image, from its name to its writer. Each setting's default is the program's
// plain behaviour, so a default-constructed record writes what the plain run writes.
#pragma once

#include <optional>

#include "base/file_types.h"
#include "batch/run/output_name.h"

namespace pixmerle {

struct ImageSettings {
    // The format every output is converted to; nullopt keeps each source's.
    std::optional<ImageFormat> output_format;
    // An animated source stays animated where the output format holds animations; when
    // false (or the format cannot), its first frame is written, as for any source.
    bool keep_animations = false;
    // The output's name pattern and what a taken name does (output_name.h).
    OutputNaming naming;
};

}  // namespace pixmerle
