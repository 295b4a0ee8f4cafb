// The downloaded updater's file in the program folder. The file is only ever written
// whole: a reader sees the previous file or the complete new one.
#pragma once

#include <QByteArray>
#include <filesystem>

namespace pixmerle::update {

// AppPath + "tessivaupdate.exe".
std::filesystem::path updater_path(const std::filesystem::path& app_folder);

// Writes `bytes` as the file at `path`, replacing any file there, executable (mode 0755).
// Throws Error with the system's message when it cannot be written; the old file, if
// any, is then left as it was.
void save_updater(const std::filesystem::path& path, const QByteArray& bytes);

// Deletes the file at `path` if there is one. Failures are ignored: the next start tries
// again.
void remove_updater(const std::filesystem::path& path) noexcept;

}  // namespace pixmerle::update
