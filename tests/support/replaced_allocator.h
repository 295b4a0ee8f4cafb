// The global allocator replaced for one test program, so a test can watch or refuse every
// request of `new`. Include it in exactly one source file of the program; the program
// defines `on_new_request`, which sees each request's size first and may throw
// std::bad_alloc to refuse it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

void on_new_request(std::size_t size);

namespace pixmerle::testing {

inline void* allocate(std::size_t size) {
    on_new_request(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace pixmerle::testing

void* operator new(std::size_t size) { return pixmerle::testing::allocate(size); }
void* operator new[](std::size_t size) { return pixmerle::testing::allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
