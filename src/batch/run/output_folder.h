// The folders under the output folder that a source tree's outputs go to. They get the
// output folder's care: each is a real folder, or a link that stays inside the output
// folder; a link that leads out of it is an error, never followed, so a tree can never
// write outside the folder the user chose. Each is opened from the output folder the run
// holds open, one part at a time (platform/held_folder.h), and the output is made and
// named in the folder so opened: a part swapped for a link after the check moves nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/held_folder.h"

namespace pixmerle {

// The output folder as a run holds it.
struct OutputRoot {
    std::filesystem::path path;                // as the user gave it
    std::shared_ptr<const HeldFolder> folder;  // null when it could not be opened
    int error = 0;                             // then: why

    static OutputRoot open(const std::filesystem::path& path);
};

enum class SubfolderUse {
    Check,   // only look: a missing part is fine (it would be created)
    Create,  // create the missing parts
};

// `subfolder` of `root`, relative and free of ".." (an empty one is the output folder
// itself), held open; with Check, the deepest part of it that exists (`complete` says
// whether that is all of it). A null folder for the output folder itself when `root`
// could not be opened: the output is then made by its path, which reports the system's
// reason. Throws Error naming the folder when a part of it is a file, a link out of the
// output folder, a link to itself or to nothing, or cannot be opened or created.
BeneathFolder open_output_subfolder(const OutputRoot& root, const std::filesystem::path& subfolder,
                                    SubfolderUse use);

// For a plan: throws Error when the output folder itself cannot be a folder (a file, say);
// one that does not exist yet is fine, the run creates it.
void check_output_root(const OutputRoot& root);

// For a plan: throws Error when `folder` (the deepest part of an output's folder that
// exists) cannot take files: no right to create them, a read-only file system.
void check_files_can_be_created_in(const HeldFolder& folder);

// Throws Error when `file_name` is longer than the file system of `folder` allows.
void check_name_fits(const HeldFolder& folder, const std::string& file_name);

}  // namespace pixmerle
