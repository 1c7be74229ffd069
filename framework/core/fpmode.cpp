/*
 * Reads and writes the SSE MXCSR register and the x87 control word, the two registers FPControl
 * saves, sets and restores.
 */
#include "framework/core/fpmode.h"

#include <xmmintrin.h>

std::uint32_t readMXCSR() noexcept { return _mm_getcsr(); }

void writeMXCSR(std::uint32_t mxcsr) noexcept { _mm_setcsr(mxcsr); }

std::uint16_t readX87Control() noexcept
{
    std::uint16_t controlWord;
    asm volatile("fnstcw %0" : "=m"(controlWord));
    return controlWord;
}

void writeX87Control(std::uint16_t controlWord) noexcept
{
    asm volatile("fldcw %0" : : "m"(controlWord));
}
