// Makes a folder one that this process cannot create files in, for the life of a test: mode
// 0555 and, when the test runs as root, without the capabilities that let root write
// anywhere (dropped from this thread's effective set and raised again afterwards).
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace pixmerle::testing {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (::chmod(folder_.c_str(), 0555) != 0) throw std::runtime_error("chmod failed");
        if (::geteuid() == 0) set_file_override(false);
    }
    ~ReadOnlyFolder() {
        if (::geteuid() == 0) set_file_override(true);
        ::chmod(folder_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    static void set_file_override(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0) throw std::runtime_error("capget failed");
        constexpr unsigned kOverrides =
            (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        data[0].effective = on ? data[0].effective | (data[0].permitted & kOverrides)
                               : data[0].effective & ~kOverrides;
        if (::syscall(SYS_capset, &header, data) != 0) throw std::runtime_error("capset failed");
    }

    std::filesystem::path folder_;
};

}  // namespace pixmerle::testing
