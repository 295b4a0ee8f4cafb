/*
 * Estimates free memory as the kernel's MemAvailable figure, lowered to the cgroup v2 headroom
 * when a limit is set, using whichever figures could be read.
 */
#include "platform/available_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace pixmerle {
namespace {

std::optional<std::uint64_t> mem_available() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // Reads key, number and unit in turn; MemAvailable is in kB, hence the factor of 1024. End of
    // file or a failed read gives nullopt.
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") return kilobytes * 1024;
    }
    return std::nullopt;
}

// cgroup v2: memory.max ("max" when unlimited) less memory.current.
std::optional<std::uint64_t> cgroup_headroom() {
    std::ifstream max_file("/sys/fs/cgroup/memory.max");
    std::ifstream current_file("/sys/fs/cgroup/memory.current");
    std::string max_text;
    std::uint64_t current = 0;
    // "max" means no limit, so only the machine figure counts.
    if (!(max_file >> max_text) || !(current_file >> current) || max_text == "max")
        return std::nullopt;
    std::uint64_t max = 0;
    const auto [end, status] =
        std::from_chars(max_text.data(), max_text.data() + max_text.size(), max);
    // The whole text must be a number; trailing characters reject it.
    if (status != std::errc{} || end != max_text.data() + max_text.size()) return std::nullopt;
    // Usage already above the limit gives 0 rather than wrapping around.
    return max > current ? max - current : 0;
}

}  // namespace

std::optional<std::uint64_t> available_memory_bytes() {
    const std::optional<std::uint64_t> machine = mem_available();
    const std::optional<std::uint64_t> group = cgroup_headroom();
    if (machine && group) return std::min(*machine, *group);
    return machine ? machine : group;
}

}  // namespace pixmerle
