// A fresh folder under the temporary directory for one test, removed with everything in it
// afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pixmerle::testing {

// Creates a uniquely named, empty folder under the system temporary directory when constructed and
// deletes it, with all its contents, when destroyed. Copying is disabled, so exactly one object
// removes each folder.
class ScratchFolder {
  public:
    ScratchFolder() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern has
        // to be a writable buffer; pattern.data() provides that.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pixmerle-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of a destructor;
        // anything that cannot be removed is left in the temporary directory.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }
    // create_directories also makes missing parents and does nothing if the folder already exists,
    // so "a/b" works and calling it twice is harmless.
    std::filesystem::path make_folder(const std::filesystem::path& name) const {
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace pixmerle::testing
