// How much memory the machine can give this process now, for sizing work to fit.
#pragma once

#include <cstdint>
#include <optional>

namespace pixmerle {

// The memory available without swapping: the kernel's estimate (MemAvailable), lowered to
// what the process's control group still allows when it has a limit. nullopt when
// neither can be read.
std::optional<std::uint64_t> available_memory_bytes();

}  // namespace pixmerle
