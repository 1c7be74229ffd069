// Processor feature detection, done once per process. initializeCpuid() runs the
// detection on its first call and returns at once on every later one; the
// features can be read from any thread afterwards.
//
//     initializeCpuid();
//     if (cpuFeatures().avx) ...
#pragma once

struct CpuFeatures
{
    bool sse2   = false;
    bool sse3   = false;
    bool ssse3  = false;
    bool sse41  = false;
    bool sse42  = false;
    bool avx    = false;
    bool avx2   = false;
    bool fma    = false;
};

void initializeCpuid() noexcept;

/// The detected features (runs the detection first if it has not run yet).
const CpuFeatures& cpuFeatures() noexcept;
