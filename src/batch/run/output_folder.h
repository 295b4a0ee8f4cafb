// The folders under the output folder that a source tree's outputs go to. They get the
// output folder's care: each is a real folder, or a link that stays inside the output
// folder; a link that leads out of it is an error, never followed, so a tree can never
// write outside the folder the user chose.
#pragma once

#include <filesystem>

namespace pixmerle {

enum class SubfolderUse {
    Check,   // only look: a missing part is fine (it would be created)
    Create,  // create the missing parts
};

// `subfolder` is relative and free of ".." (an empty one is the output folder itself).
// Throws Error naming the folder when a part of it is a file, a link out of `root`, or
// cannot be created.
void prepare_output_subfolder(const std::filesystem::path& root,
                              const std::filesystem::path& subfolder, SubfolderUse use);

}  // namespace pixmerle
