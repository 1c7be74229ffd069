// Every call from the host runs under the plug-in's floating-point mode and hands
// the caller back its own MXCSR and x87 control word.
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// A caller with unusual modes: round toward zero, no flush-to-zero, all masked;
// x87 at 53-bit precision, round toward zero.
constexpr std::uint32_t kCallerMXCSR = 0x7F80;
// The caller's x87 control word; with kCallerMXCSR, it must come back unchanged after each host
// call.
constexpr std::uint16_t kCallerX87   = 0x0E7F;

// A snapshot of both control registers taken right after a call.
struct Modes
{
    std::uint32_t mxcsr;
    std::uint16_t x87;
};

/// Runs `call` with the caller's unusual modes and returns the modes right after it.
Modes callWithUnusualModes(const std::function<void()>& call)
{
    // The test's own modes are saved so the runner goes on with them after each call.
    const std::uint32_t ownMXCSR = readMXCSR();
    const std::uint16_t ownX87   = readX87Control();
    writeMXCSR(kCallerMXCSR);
    writeX87Control(kCallerX87);
    call();
    // Read before the test's modes are restored, so it captures exactly what the call left.
    const Modes after{readMXCSR(), readX87Control()};
    writeMXCSR(ownMXCSR);
    writeX87Control(ownX87);
    return after;
}

TEST(FloatingPointMode, EveryHostCallGivesTheCallerItsModesBack)
{
    PluginInstance plugin;
    ASSERT_NE(plugin.e, nullptr);
    AEffect*           e = plugin.e;
    float              in[2][64] = {}, out[2][64] = {};
    float*             ins[2]  = {in[0], in[1]};
    float*             outs[2] = {out[0], out[1]};
    double             din[2][64] = {}, dout[2][64] = {};
    double*            dins[2]  = {din[0], din[1]};
    double*            douts[2] = {dout[0], dout[1]};
    char               text[64];
    // Made by the entry-point row and closed by the next row, so those two rows must stay in this
    // order.
    AEffect*           made = nullptr;

    struct Row { const char* name; std::function<void()> call; };
    const Row rows[] = {
        {"entry point", [&] { made = pluginEntry()(&HostRecorder::callback); }},
        {"effClose", [&] { made->dispatcher(made, effClose, 0, 0, nullptr, 0.0f); }},
        {"effSetSampleRate", [&] { e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f); }},
        {"effMainsChanged on", [&] { e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f); }},
        {"effGetParamDisplay", [&] { e->dispatcher(e, effGetParamDisplay, 2, 0, text, 0.0f); }},
        {"effSetProgram", [&] { e->dispatcher(e, effSetProgram, 0, 0, nullptr, 0.0f); }},
        {"effString2Parameter", [&] { e->dispatcher(e, effString2Parameter, 1, 0, const_cast<char*>("0.3"), 0.0f); }},
        {"unknown opcode", [&] { e->dispatcher(e, 80, 0, 0, nullptr, 0.0f); }},
        {"processReplacing", [&] { e->processReplacing(e, ins, outs, 64); }},
        {"processDoubleReplacing", [&] { e->processDoubleReplacing(e, dins, douts, 64); }},
        {"process", [&] { e->process(e, ins, outs, 64); }},
        {"setParameter", [&] { e->setParameter(e, 3, 0.7f); }},
        {"getParameter", [&] { (void)e->getParameter(e, 3); }},
    };
    for (const Row& r : rows) {
        const Modes after = callWithUnusualModes(r.call);
        EXPECT_EQ(after.mxcsr, kCallerMXCSR) << r.name << " did not restore the caller's MXCSR";
        EXPECT_EQ(after.x87, kCallerX87) << r.name << " did not restore the caller's x87 control word";
    }
}

TEST(FloatingPointMode, AudioRunsWithFlushToZeroAndExtendedPrecision)
{
    PluginInstance plugin;
    ASSERT_NE(plugin.e, nullptr);
    float  in[2][32] = {}, out[2][32] = {};
    float* ins[2]  = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};
    double  din[2][32] = {}, dout[2][32] = {};
    double* dins[2]  = {din[0], din[1]};
    double* douts[2] = {dout[0], dout[1]};

    HostRecorder::clear();
    // The process calls run inside the caller's modes; the plug-in must switch to its own modes
    // for the audio.
    callWithUnusualModes([&] {
        plugin.e->processReplacing(plugin.e, ins, outs, 32);
        plugin.e->processDoubleReplacing(plugin.e, dins, douts, 32);
        plugin.e->process(plugin.e, ins, outs, 32);
    });
    // The recording host notes both registers on each callback; the transport request happens
    // inside processing, so it shows the modes the audio ran under.
    const std::vector<HostCall> inside = HostRecorder::callsWith(audioMasterGetTime);
    ASSERT_EQ(inside.size(), 3u) << "each process call asks the host for its transport once";
    for (const HostCall& c : inside) {
        EXPECT_EQ(c.mxcsr, 0x9FFFu) << "the audio ran without flush-to-zero, denormals-are-zero, all masked";
        EXPECT_EQ(c.x87Control, 0x037F) << "the audio ran without the x87 mode 0x037F";
    }
}

} // namespace
