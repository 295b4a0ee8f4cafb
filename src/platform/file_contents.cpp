/*
 * Reads a whole small file through RegularFile, which tells a missing file, a non-regular one and
 * a failed open apart, and replaces one through publish_file with atomic replacement. Every
 * failure becomes an Error naming the file and the system's reason.
 */
#include "platform/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "platform/file_publish.h"
#include "platform/regular_file.h"
#include "platform/system_error_text.h"

namespace pixmerle {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int err) {
    throw Error(system_error_text(what, file, err));
}

}  // namespace

std::optional<std::string> read_file_contents(const std::filesystem::path& file) {
    RegularFile opened(file);
    switch (opened.status()) {
        case RegularFile::Status::Open:
            break;
        case RegularFile::Status::Missing:
            return std::nullopt;
        case RegularFile::Status::NotRegular:
            throw Error("Cannot read " + file.string() + ": it is not a regular file");
        case RegularFile::Status::Failed:
            fail("Cannot open", file, opened.error());
    }
    // Used twice: before reading, with the size seen at open, and during the loop. The limit
    // therefore holds even if the file grows meanwhile. kMaxContentsBytes >> 20 gives 4 for the 4
    // MiB limit.
    const auto too_large = [&] {
        throw Error("Cannot read " + file.string() + ": it is larger than " +
                    std::to_string(kMaxContentsBytes >> 20) + " MiB");
    };
    if (opened.size() > kMaxContentsBytes) too_large();
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(opened.fd(), buffer, sizeof buffer);
        // A zero-byte read is end of file, so an empty existing file yields an empty string, not
        // nullopt.
        if (got == 0) return contents;
        if (got < 0) {
            // An interrupted read is retried rather than reported.
            if (errno == EINTR) continue;
            fail("Cannot read", file, errno);
        }
        // It may have grown since it was examined.
        if (contents.size() + static_cast<size_t>(got) > kMaxContentsBytes) too_large();
        contents.append(buffer, static_cast<size_t>(got));
    }
}

void replace_file_contents(const std::filesystem::path& file, std::string_view contents) {
    try {
        publish_file(file, contents, PublishMode::ReplaceAtomically);
    } catch (const std::system_error& failure) {
        // publish_file reports failures as std::system_error; its code value is turned into an
        // Error naming the file.
        fail("Cannot write", file, failure.code().value());
    }
}

}  // namespace pixmerle
