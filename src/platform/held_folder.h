// A folder held open by its descriptor, so that what is made in it lands in it whatever
// later becomes of the path it was found by (renamed, swapped for a link). Files are
// created and named relative to the descriptor (platform/file_publish.h).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>

namespace pixmerle {

class HeldFolder {
  public:
    // Opens `folder` by its path, links in it followed (a folder the user named). Throws
    // std::system_error with the system's reason (ENOTDIR for a file).
    static std::shared_ptr<const HeldFolder> open(const std::filesystem::path& folder);

    HeldFolder(int descriptor, std::filesystem::path path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Open for reading (listing, syncing) and as the base of *at() calls.
    int descriptor() const { return descriptor_; }
    // The path it was found by, for messages: what it names may have changed since.
    const std::filesystem::path& path() const { return path_; }
    // Which folder it is, however it was reached.
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

  private:
    int descriptor_;
    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Why a folder below a held one could not be opened within it.
enum class BeneathFailure {
    None,
    NotAFolder,     // a part is a file, or a link to one
    LinkOut,        // a part is a link that leads out of the held folder
    LinkLoop,       // a part is a link that leads back to itself
    LinkToNothing,  // a part is a link whose target does not exist
    System,         // the system refused (`error`)
};

struct BeneathFolder {
    // The folder; when a part is missing (not `create`), the deepest one that exists; null
    // on a failure.
    std::shared_ptr<const HeldFolder> folder;
    bool complete = true;  // `folder` is the whole relative path
    BeneathFailure failure = BeneathFailure::None;
    int error = 0;                      // System: the errno
    std::filesystem::path failed_part;  // the relative path up to the part that failed
};

// Opens `relative` (free of ".."; empty: `root` itself) below `root`, one part at a time
// from the descriptor of the part above, never through a link that leads out of `root`: a
// link is followed only when the folder it opens lies in `root` (checked on the opened
// descriptor, so a swap between the check and the use cannot move it). With `create`,
// missing parts are created in the held part above them; without, a missing part ends
// the walk there (`complete` false), with no failure.
BeneathFolder open_beneath(const std::shared_ptr<const HeldFolder>& root,
                           const std::filesystem::path& relative, bool create);

// The longest file name the file system of `folder` takes, in bytes.
long longest_name_in(const HeldFolder& folder);

}  // namespace pixmerle
