/*
 * Reads processor features through CPUID at most once per process. std::call_once runs detect,
 * which fills a local CpuFeatures and copies it into the shared gFeatures only at the end.
 * cpuFeatures() passes through the same once-guard, so a reader either runs the detection or waits
 * for it to finish.
 */
#include "framework/core/cpuid.h"

#include <cpuid.h>
#include <mutex>

namespace {

CpuFeatures   gFeatures;
std::once_flag gDetected;

bool osSavesAVXState() noexcept
{
    // XGETBV with ECX = 0: bits 1 and 2 say the OS saves SSE and AVX registers.
    unsigned eax, edx;
    asm volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (eax & 0x6u) == 0x6u;
}

void detect() noexcept
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // When leaf 1 is unavailable, gFeatures keeps its all-false defaults.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return;
    CpuFeatures f;
    f.sse2  = (edx & bit_SSE2) != 0;
    f.sse3  = (ecx & bit_SSE3) != 0;
    f.ssse3 = (ecx & bit_SSSE3) != 0;
    f.sse41 = (ecx & bit_SSE4_1) != 0;
    f.sse42 = (ecx & bit_SSE4_2) != 0;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    // XGETBV runs only after OSXSAVE shows it exists; FMA and AVX2 are then gated on AVX.
    f.avx  = osxsave && (ecx & bit_AVX) != 0 && osSavesAVXState();
    f.fma  = f.avx && (ecx & bit_FMA) != 0;
    if (f.avx && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        f.avx2 = (ebx & bit_AVX2) != 0;
    gFeatures = f;
}

} // namespace

void initializeCpuid() noexcept { std::call_once(gDetected, detect); }

const CpuFeatures& cpuFeatures() noexcept
{
    initializeCpuid();
    return gFeatures;
}
