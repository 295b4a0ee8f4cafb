/*
 * Lists the kernel sets this processor can run, scalar then SSE2 then AVX2 where present, so the
 * last entry, which fastest_kernels keeps once, is the fastest.
 */
#include "imaging/resample/resample_kernels.h"

namespace pixmerle {

std::vector<ResampleKernels> supported_kernels() {
    std::vector<ResampleKernels> sets{scalar_kernels()};
#if defined(__x86_64__)
    sets.push_back(sse2_kernels());
    if (__builtin_cpu_supports("avx2")) sets.push_back(avx2_kernels());
#endif
    return sets;
}

const ResampleKernels& fastest_kernels() {
    static const ResampleKernels fastest = supported_kernels().back();
    return fastest;
}

}  // namespace pixmerle
