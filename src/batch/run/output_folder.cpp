/*
 * Turns the ways the output folder and the folders beneath it can fail into Error messages that
 * name the folder and give a readable reason. OutputRoot::open records the open's errno rather
 * than throwing. Each later call reads that record, so a folder that does not exist yet can pass a
 * plan's check and only the run creates it.
 */
#include "batch/run/output_folder.h"

#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "platform/folder_access.h"

namespace pixmerle {
namespace {

[[noreturn]] void refuse(const std::filesystem::path& folder, std::string_view reason) {
    throw Error(texts::cannot_use_folder(utf8_from_path(folder), reason));
}

// ENOTDIR gets the program's own text; any other errno gets the system's message.
std::string system_reason(int error) {
    if (error == ENOTDIR) return std::string(texts::kNotAFolder);
    return std::generic_category().message(error);
}

std::string reason_for(const BeneathFolder& failed) {
    switch (failed.failure) {
        case BeneathFailure::NotAFolder:
            return std::string(texts::kNotAFolder);
        case BeneathFailure::LinkOut:
            return std::string(texts::kLinkOutOfOutputFolder);
        case BeneathFailure::LinkLoop:
            return std::string(texts::kLinkToItself);
        case BeneathFailure::LinkToNothing:
            return std::string(texts::kLinkToNothing);
        // None and System carry no text of their own, so the reason comes from the errno that
        // open_beneath stored.
        case BeneathFailure::None:
        case BeneathFailure::System:
            break;
    }
    return system_reason(failed.error);
}

}  // namespace

OutputRoot OutputRoot::open(const std::filesystem::path& path) {
    OutputRoot root{.path = path};
    try {
        root.folder = HeldFolder::open(path);
    } catch (const std::system_error& failure) {
        root.error = failure.code().value();
    }
    return root;
}

BeneathFolder open_output_subfolder(const OutputRoot& root, const std::filesystem::path& subfolder,
                                    SubfolderUse use) {
    // A root that could not be opened yields a null folder or a throw, never a walk beneath it.
    if (!root.folder) {
        // Nothing of it exists yet: a run would create it all.
        if (use == SubfolderUse::Check && root.error == ENOENT)
            return {.folder = nullptr, .complete = false};
        // For the root itself, a default BeneathFolder with a null folder: the output is then made
        // by path, and that attempt reports the system's reason.
        if (subfolder.empty()) return {};
        refuse(root.path, system_reason(root.error));
    }
    BeneathFolder opened = open_beneath(root.folder, subfolder, use == SubfolderUse::Create);
    // Names the failing part, root.path joined with failed_part, not the whole subfolder, so the
    // message points at the part that is a file or a bad link.
    if (!opened.folder) refuse(root.path / opened.failed_part, reason_for(opened));
    return opened;
}

void check_output_root(const OutputRoot& root) {
    // ENOENT passes: a missing output folder is created by the run.
    if (!root.folder && root.error != ENOENT) refuse(root.path, system_reason(root.error));
}

void check_files_can_be_created_in(const HeldFolder& folder) {
    if (const std::error_code refusal = file_creation_refusal(folder))
        refuse(folder.path(), refusal.message());
}

void check_name_fits(const HeldFolder& folder, const std::string& file_name) {
    const long longest = longest_name_in(folder);
    // The name's length is counted in bytes, as stored, against the folder's limit.
    if (static_cast<long>(file_name.size()) > longest)
        throw Error(texts::name_too_long(file_name, longest));
}

}  // namespace pixmerle
