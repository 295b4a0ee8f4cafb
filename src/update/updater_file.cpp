/*
 * Names the updater's file in the program folder and wraps a PublishingFile. A download is
 * appended, finished, checked for its signature through its mapped bytes, and only then published
 * under that name. Each system_error from the file becomes an Error that names the path. Calls go
 * constructor, append, is_signed_by, publish.
 */
#include "update/updater_file.h"

#include <string_view>
#include <system_error>

#include "base/error.h"
#include "platform/file_publish.h"
#include "platform/mapped_file.h"
#include "platform/system_error_text.h"

namespace pixmerle::update {

std::filesystem::path updater_path(const std::filesystem::path& app_folder) {
    return app_folder / "tessivaupdate.exe";
}

namespace {

[[noreturn]] void throw_write_error(const std::filesystem::path& path,
                                    const std::system_error& failure) {
    throw Error(system_error_text("Cannot write", path, failure.code().value()));
}

}  // namespace

UnpublishedUpdater::UnpublishedUpdater(const std::filesystem::path& path) : path_(path) {
    constexpr unsigned kExecutable = 0755;
    try {
        // ReplaceAtomically leaves any old file at the name untouched until publish; 0755 makes
        // the published updater executable.
        file_.emplace(path, PublishMode::ReplaceAtomically, kExecutable);
    } catch (const std::system_error& failure) {
        throw_write_error(path_, failure);
    }
}

void UnpublishedUpdater::append(QByteArrayView part) {
    try {
        file_->write(part.data(), static_cast<std::size_t>(part.size()));
    } catch (const std::system_error& failure) {
        throw_write_error(path_, failure);
    }
}

bool UnpublishedUpdater::is_signed_by(const PublicKey& key) {
    try {
        file_->finish();
    } catch (const std::system_error& failure) {
        throw_write_error(path_, failure);
    }
    // The check reads the finished bytes back through the file's descriptor, so it verifies
    // exactly what was written to disk.
    const MappedFile written(file_->descriptor());
    return update::is_signed_by(written.bytes(), key);
}

void UnpublishedUpdater::publish() {
    try {
        file_->publish();
    } catch (const std::system_error& failure) {
        throw_write_error(path_, failure);
    }
}

void remove_updater(const std::filesystem::path& path) noexcept {
    // The error_code overload reports a failure into ignored instead of throwing, which keeps this
    // noexcept; a missing file counts as no error.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace pixmerle::update
