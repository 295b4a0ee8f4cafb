#include "update/updater_file.h"

#include <string_view>
#include <system_error>

#include "imaging/error.h"
#include "platform/file_publish.h"
#include "platform/system_error_text.h"

namespace pixmerle::update {

std::filesystem::path updater_path(const std::filesystem::path& app_folder) {
    return app_folder / "tessivaupdate.exe";
}

void save_updater(const std::filesystem::path& path, const QByteArray& bytes) {
    constexpr unsigned kExecutable = 0755;
    try {
        publish_file(path,
                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     PublishMode::ReplaceAtomically, kExecutable);
    } catch (const std::system_error& failure) {
        throw Error(system_error_text("Cannot write", path, failure.code().value()));
    }
}

void remove_updater(const std::filesystem::path& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace pixmerle::update
