// Bad input from the host changes nothing and crashes nothing: every opcode from
// 0 to 80 with out-of-range indices and values, null and valid buffers; then the
// instance must still answer correctly.
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(BadInput, DispatcherSweepLeavesTheInstanceWorking)
{
    PluginInstance plugin;
    ASSERT_NE(plugin.e, nullptr);
    std::string displayBefore[12];
    for (int i = 0; i < 12; ++i)
        displayBefore[i] = plugin.text(effGetParamDisplay, i, 8);
    const AEffect recordBefore = *plugin.e;

    constexpr std::intptr_t kNumbers[] = {-1, 0, 11, 12, 1 << 30};
    constexpr float         kOpts[]    = {0.0f, std::numeric_limits<float>::quiet_NaN()};
    VstSpeakerArrangementHead stereo[8] = {{1, 2}}; // type, two channels, and room for speakers
    char buffer[512];

    for (std::int32_t opcode = 0; opcode <= 80; ++opcode) {
        if (opcode == effClose)
            continue; // closing is the end of the instance, tested on its own
        // The editor window is a real window handle; it is exercised by the editor's tests.
        const bool bufferAllowed = opcode != effEditOpen;
        // These two carry a pointer in the value argument.
        const bool valueIsPointer = opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement;
        for (std::intptr_t index : kNumbers)
            for (std::intptr_t number : kNumbers)
                for (bool withBuffer : {false, bufferAllowed})
                    for (float opt : kOpts) {
                        std::memset(buffer, 0, sizeof buffer);
                        std::memcpy(buffer, "0.25", 5);
                        std::memset(buffer + 256, '\x7f', 256);
                        const std::intptr_t value =
                            valueIsPointer ? (number == 0 || !withBuffer ? 0 : reinterpret_cast<std::intptr_t>(stereo))
                                           : number;
                        plugin.dispatch(opcode, static_cast<std::int32_t>(index), value,
                                        withBuffer ? buffer : nullptr, opt);
                        for (int k = 256; k < 512; ++k)
                            if (buffer[k] != '\x7f') {
                                ADD_FAILURE() << "opcode " << opcode << " wrote " << k << " bytes or more";
                                break;
                            }
                    }
    }
    EXPECT_EQ(plugin.e->dispatcher(nullptr, effGetVendorString, 0, 0, buffer, 0.0f), 0) << "null effect";

    // The record is unchanged.
    EXPECT_EQ(std::memcmp(&recordBefore, plugin.e, sizeof(AEffect)), 0) << "the effect record changed";
    // Only indices 0 and 11 of the sweep are valid: parameters 1 to 10 keep their values.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(plugin.text(effGetParamDisplay, i, 8), displayBefore[i]) << "parameter " << i << " changed";
    EXPECT_EQ(plugin.get(0), 0.25f) << "the text-to-parameter request of the sweep set 0.25";
    // It still answers correctly.
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
    EXPECT_EQ(plugin.text(effGetProgramNameIndexed, 0, 24), "0.25") << "the sweep renamed the program";
    EXPECT_EQ(plugin.text(effGetEffectName, 0, 32), "Morvane");
    EXPECT_EQ(plugin.text(effGetParamName, 5, 32), "Gain");
    EXPECT_EQ(plugin.dispatch(effGetVstVersion), 2400);
    plugin.set(5, 1.0f);
    EXPECT_EQ(plugin.text(effGetParamDisplay, 5, 8), "24.00");

    // And it still processes: bypassed, the output is the input. (The sweep's text
    // buffer also served as a zero-channel output arrangement, so stereo is set again.)
    VstSpeakerArrangementHead stereoOut[8] = {{1, 2}};
    EXPECT_EQ(plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(stereo), stereoOut), 1);
    plugin.set(11, 0.0f);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin.dispatch(effSetBlockSize, 0, 256);
    plugin.dispatch(effMainsChanged, 0, 1);
    float  in[2][256], out[2][256] = {};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            in[c][i] = std::sin(0.01f * static_cast<float>(i * (c + 1)));
    float* ins[2]  = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};
    plugin.e->processReplacing(plugin.e, ins, outs, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(out[c][i], in[c][i]) << "bypassed output differs from the input at channel " << c << " frame " << i;
}

TEST(BadInput, ProcessCallsWithMissingBuffersOrNoFrames)
{
    PluginInstance plugin;
    ASSERT_NE(plugin.e, nullptr);
    AEffect* e = plugin.e;
    float    in[64], out0[64], out1[64];
    for (int i = 0; i < 64; ++i)
        in[i] = 0.5f, out0[i] = 7.0f, out1[i] = 7.0f;
    float* partialIns[2] = {in, nullptr};
    float* outs[2]       = {out0, out1};
    float* partialOuts[2] = {nullptr, out1};
    plugin.set(11, 0.0f); // bypassed: the output is the input

    e->processReplacing(e, nullptr, outs, 64); // no inputs at all: silence in
    EXPECT_EQ(out0[10], 0.0f);
    e->processReplacing(e, partialIns, outs, 64);
    EXPECT_EQ(out0[10], 0.5f);
    EXPECT_EQ(out1[10], 0.0f) << "a missing input buffer reads as silence";
    e->processReplacing(e, partialIns, partialOuts, 64);
    e->processReplacing(e, partialIns, nullptr, 64);
    e->processReplacing(e, partialIns, outs, 0);
    e->processReplacing(e, partialIns, outs, -5);
    e->processDoubleReplacing(e, nullptr, nullptr, 64);
    e->process(nullptr, partialIns, outs, 64);
    EXPECT_EQ(e->getParameter(nullptr, 0), 0.0f);
    e->setParameter(nullptr, 0, 0.5f);
    EXPECT_EQ(plugin.get(0), 0.875f);
}

} // namespace
