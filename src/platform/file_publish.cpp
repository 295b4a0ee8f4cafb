#include "platform/file_publish.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace pixmerle {
namespace {

[[noreturn]] void throw_errno(int error) {
    throw std::system_error(error, std::generic_category());
}

// Long final names must not push the hidden name past the file system's 255-byte limit;
// the cut lands on a UTF-8 character boundary.
std::string shortened_name(std::string name) {
    constexpr std::size_t kMaxKeptBytes = 200;
    if (name.size() <= kMaxKeptBytes) return name;
    std::size_t cut = kMaxKeptBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

std::string random_suffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix(6, '\0');
    for (char& c : suffix) c = kAlphabet[pick(generator)];
    return suffix;
}

// True when the file system cannot rename without replacing, so linking must do it.
bool no_replace_rename_unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& final_path) : final_path_(final_path) {
    const std::string stem = "." + shortened_name(final_path.filename().string()) + ".pixmerle-";
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path candidate = final_path.parent_path() / (stem + random_suffix());
        const int descriptor =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            temporary_path_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) throw_errno(errno);
    }
    throw_errno(EEXIST);
}

TemporaryFile::~TemporaryFile() {
    close_descriptor();
    if (!settled_) ::unlink(temporary_path_.c_str());
}

PublishOutcome TemporaryFile::discard() noexcept {
    ::unlink(temporary_path_.c_str());
    settled_ = true;
    return PublishOutcome::NameTaken;
}

void TemporaryFile::close_descriptor() noexcept {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

void TemporaryFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void TemporaryFile::close() {
    // On the disk before it has its name, so a crash never leaves a short file there.
    if (::fdatasync(descriptor_) != 0) throw_errno(errno);
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) throw_errno(errno);
}

PublishOutcome TemporaryFile::publish() {
    if (::renameat2(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path_.c_str(),
                    RENAME_NOREPLACE) == 0) {
        settled_ = true;
        return PublishOutcome::Published;
    }
    if (errno == EEXIST) return discard();
    if (!no_replace_rename_unsupported(errno)) throw_errno(errno);

    if (::link(temporary_path_.c_str(), final_path_.c_str()) != 0) {
        if (errno == EEXIST) return discard();
        throw_errno(errno);
    }
    ::unlink(temporary_path_.c_str());
    settled_ = true;
    return PublishOutcome::Published;
}

}  // namespace pixmerle
