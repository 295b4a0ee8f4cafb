/*
 * Reads the major version from an executable's version note; GetMajorVersion returns empty text
 * when the running executable's path cannot be found.
 */
#include "common/version_text.h"

#include "base/error.h"
#include "platform/executable_path.h"
#include "platform/version_note.h"

namespace pixmerle {

std::string major_version_of(const std::filesystem::path& executable) {
    const std::optional<FileVersion> version = read_version_note(executable);
    // Element 0 of the record, in decimal.
    return version ? std::to_string((*version)[0]) : std::string();
}

std::string GetMajorVersion() {
    try {
        return major_version_of(executable_path());
    } catch (const Error&) {
        return {};
    }
}

}  // namespace pixmerle
