// The floating-point mode every call from the host runs under: flush-to-zero and
// denormals-are-zero, all exceptions masked, round to nearest (MXCSR 0x9FFF), and
// the x87 unit at 64-bit precision, round to nearest, exceptions masked (control
// word 0x037F). The guard saves the caller's MXCSR and x87 control word, sets
// both, and restores them (MXCSR first) when it goes out of scope.
//
//     intptr_t dispatcher(...) { FPControl fpControl; ... }
#pragma once

#include <cstdint>

constexpr std::uint32_t kPluginMXCSR     = 0x9FFF;
constexpr std::uint16_t kPluginX87Control = 0x037F;

std::uint32_t readMXCSR() noexcept;
void          writeMXCSR(std::uint32_t mxcsr) noexcept;
std::uint16_t readX87Control() noexcept;
void          writeX87Control(std::uint16_t controlWord) noexcept;

class FPControl
{
public:
    FPControl() noexcept : savedMXCSR_(readMXCSR()), savedX87_(readX87Control())
    {
        writeMXCSR(kPluginMXCSR);
        writeX87Control(kPluginX87Control);
    }
    ~FPControl()
    {
        writeMXCSR(savedMXCSR_);
        writeX87Control(savedX87_);
    }

    FPControl(const FPControl&)            = delete;
    FPControl& operator=(const FPControl&) = delete;

private:
    std::uint32_t savedMXCSR_;
    std::uint16_t savedX87_;
};
