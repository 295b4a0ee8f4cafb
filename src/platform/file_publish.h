// Files that appear whole or not at all: written under a hidden temporary name in the
// folder of their final name, then published at that name without ever replacing a file
// that is already there.
#pragma once

#include <cstddef>
#include <filesystem>

namespace pixmerle {

enum class PublishOutcome {
    Published,  // the file now has its final name
    NameTaken,  // a file of the final name existed; it was left alone, ours is gone
};

class TemporaryFile {
  public:
    // Creates a new, empty file ".<final name>.pixmerle-XXXXXX" beside `final_path`, with
    // the usual permission bits (0666 less the umask). Throws std::system_error carrying
    // the system's reason (e.g. the folder does not exist) when it cannot.
    explicit TemporaryFile(const std::filesystem::path& final_path);
    // Closes the file and removes it unless it was published.
    ~TemporaryFile();

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Appends all `size` bytes, or throws std::system_error.
    void write(const void* data, std::size_t size);

    // Flushes the bytes to the disk and closes the file, or throws std::system_error (a
    // full disk may show only here). Call once, after the last write.
    void close();

    // Gives the closed file its final name, unless a file of that name exists. Throws
    // std::system_error on any other failure. Call once, after close().
    PublishOutcome publish();

    const std::filesystem::path& path() const { return temporary_path_; }

  private:
    void close_descriptor() noexcept;
    PublishOutcome discard() noexcept;

    std::filesystem::path final_path_;
    std::filesystem::path temporary_path_;
    int descriptor_ = -1;
    bool settled_ = false;  // published or removed: nothing left for the destructor
};

}  // namespace pixmerle
