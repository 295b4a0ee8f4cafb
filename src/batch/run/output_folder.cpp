#include "batch/run/output_folder.h"

#include <system_error>

#include "base/error.h"
#include "base/path_text.h"

namespace pixmerle {
namespace {

[[noreturn]] void refuse(const std::filesystem::path& folder, const std::string& reason) {
    throw Error("Cannot use folder \"" + utf8_from_path(folder) + "\". " + reason);
}

// True when `inner` (canonical) is `outer` (canonical) or lies under it.
bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto at = inner.begin();
    for (auto part = outer.begin(); part != outer.end(); ++part, ++at)
        if (at == inner.end() || *at != *part) return false;
    return true;
}

}  // namespace

void prepare_output_subfolder(const std::filesystem::path& root,
                              const std::filesystem::path& subfolder, SubfolderUse use) {
    if (subfolder.empty()) return;
    std::error_code code;
    const std::filesystem::path canonical_root = std::filesystem::canonical(root, code);
    std::filesystem::path folder = root;
    for (const std::filesystem::path& part : subfolder) {
        folder /= part;
        const std::filesystem::file_status status = std::filesystem::symlink_status(folder, code);
        if (status.type() == std::filesystem::file_type::not_found) {
            if (use == SubfolderUse::Check) return;  // nothing below it exists either
            if (!std::filesystem::create_directory(folder, code) && code)
                refuse(folder, code.message());
            // Another run may have made it a moment ago; it is looked at again below.
        }
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, code))) {
            const std::filesystem::path target = std::filesystem::canonical(folder, code);
            if (code || canonical_root.empty() || !lies_within(target, canonical_root))
                refuse(folder, "It is a link that leads out of the output folder.");
        }
        if (!std::filesystem::is_directory(folder, code)) refuse(folder, "It is not a folder.");
    }
}

}  // namespace pixmerle
