#include "imaging/pixels/large_buffer.h"

#include "base/error.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pixmerle {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A hint only: the kernel may ignore it, and the memory stays ordinary memory.
void advise_huge_pages([[maybe_unused]] std::uint8_t* data, [[maybe_unused]] std::size_t size) {
#if defined(MADV_HUGEPAGE)
    if (size < 2 * kHugePage) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

void fill_new_buffer(std::vector<std::uint8_t>& buffer, std::size_t size, std::uint8_t value) {
    std::vector<std::uint8_t> fresh;
    // A size beyond what a vector can hold is as much an allocation failure as one the
    // system refuses.
    if (size > fresh.max_size()) throw Error(kOutOfResources);
    allocation_failure_as_error([&] { fresh.reserve(size); });
    // Advised before the first write, so the pages are faulted in as huge pages.
    advise_huge_pages(fresh.data(), fresh.capacity());
    fresh.assign(size, value);
    buffer = std::move(fresh);
}

}  // namespace pixmerle
