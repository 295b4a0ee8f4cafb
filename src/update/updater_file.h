// The downloaded updater's file in the program folder. The file is only ever written
// whole: a reader sees the previous file or the complete new one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <filesystem>

#include "platform/file_publish.h"
#include "update/signing/updater_signature.h"

namespace pixmerle::update {

// AppPath + "tessivaupdate.exe".
std::filesystem::path updater_path(const std::filesystem::path& app_folder);

// A downloaded updater on its way to its name: written as it arrives to a temporary file
// beside it, checked there, and only then given the name (replacing any file there,
// executable, mode 0755). Dropped unnamed unless published. Throws Error with the
// system's message when it cannot be written; the old file, if any, is then as it was.
class UnpublishedUpdater {
  public:
    explicit UnpublishedUpdater(const std::filesystem::path& path);
    void append(QByteArrayView part);
    // Ends the writing (the bytes synced) and checks the signature over the file's bytes.
    bool is_signed_by(const PublicKey& key);
    void publish();

  private:
    std::filesystem::path path_;
    std::optional<PublishingFile> file_;
};

// Deletes the file at `path` if there is one. Failures are ignored: the next start tries
// again.
void remove_updater(const std::filesystem::path& path) noexcept;

}  // namespace pixmerle::update
