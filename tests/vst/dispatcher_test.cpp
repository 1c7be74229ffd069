// What the dispatcher and the parameter callbacks answer a host, through the
// built plug-in.
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Each test gets a freshly built instance; SetUp stops the test if the entry point gave no effect.
class Dispatcher : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(plugin.e, nullptr); }
    PluginInstance plugin;
};

TEST_F(Dispatcher, AnswersWhatThePluginIs)
{
    // Each row is sent with index 0 and value 0, with its text as the pointer; effCanDo answers 1
    // for yes, -1 for no and 0 for unknown.
    struct Row { std::int32_t opcode; const char* text; std::intptr_t expected; const char* what; };
    const Row rows[] = {
        {effOpen, nullptr, 0, "open"},
        {effGetVstVersion, nullptr, 2400, "VST version"},
        {effGetVendorVersion, nullptr, 2010, "vendor version"},
        {effGetPlugCategory, nullptr, 1, "category: an effect, not a synthesizer"},
        {effGetProgram, nullptr, 0, "current program"},
        {effGetTailSize, nullptr, 0, "tail size: not reported"},
        {effStartProcess, nullptr, 0, "start process"},
        {effStopProcess, nullptr, 0, "stop process"},
        {effCanDo, "receiveVstTimeInfo", 1, "time information: yes"},
        {effCanDo, "receiveVstEvents", -1, "MIDI: no"},
        {effCanDo, "receiveVstMidiEvent", -1, "MIDI: no"},
        {effCanDo, "sendVstMidiEvent", -1, "MIDI: no"},
        {effCanDo, "bypass", 0, "anything else: don't know"},
        {effCanDo, "", 0, "empty: don't know"},
        {effEditGetRect, nullptr, 0, "editor size without a place for the answer"},
        {effEditIdle, nullptr, 0, "idle: nothing to answer"},
        {effEditClose, nullptr, 0, "close before the editor was made"},
        {effGetChunk, nullptr, 0, "no chunks"},
        {effProcessEvents, nullptr, 0, "no MIDI"},
        {effGetParameterProperties, nullptr, 0, "no properties"},
        {effSetProcessPrecision, nullptr, 0, "precision: both are offered anyway"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(plugin.dispatch(r.opcode, 0, 0, const_cast<char*>(r.text)), r.expected)
            << r.what << " (opcode " << r.opcode << ")";

    std::intptr_t answer = 0;
    // answer receives the dispatcher's return value, 1 when a name was written.
    EXPECT_EQ(plugin.text(effGetEffectName, 0, 32, &answer), "Morvane");
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(plugin.text(effGetVendorString, 0, 64), "Velnora");
    EXPECT_EQ(plugin.text(effGetProductString, 0, 64), "Velnora Morvane");
    // A zero-filled buffer is no window, so opening is refused.
    char window[16] = {};
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, window), 0) << "editor open answers 0 when the parent is no window";
}

TEST_F(Dispatcher, ParameterTextsAsTheHostSeesThem)
{
    struct Row { const char* name; const char* label; const char* display; };
    // Rows are in parameter order 0 to 11 and show the default values.
    const Row rows[] = {
        {"Threshold", "dB", "-6.00"}, {"Attack", "ms", "20.00"}, {"Release", "ms", "1000.00"},
        {"Ratio", "", "4.00"},        {"Knee", "dB", "3.00"},    {"Gain", "dB", "0.00"},
        {"Detector Highpass", "Hz", "0.00"}, {"Detector Input", "", "no"}, {"Drive", "", "0.00"},
        {"Wet/Dry", "%", "100.00"},   {"Auto-Gain", "", "no"},   {"on/off", "", "yes"},
    };
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(plugin.text(effGetParamName, i, 32), rows[i].name) << "name of parameter " << i;
        EXPECT_EQ(plugin.text(effGetParamLabel, i, 8), rows[i].label) << "label of " << rows[i].name;
        EXPECT_EQ(plugin.text(effGetParamDisplay, i, 8), rows[i].display) << "display of " << rows[i].name;
        EXPECT_EQ(plugin.dispatch(effCanBeAutomated, i), 1) << rows[i].name << " can be automated";
    }
    // -1, one past the last, and a huge index are all invalid: reads give 0, and the set is
    // ignored.
    for (int bad : {-1, 12, 1 << 30}) {
        EXPECT_EQ(plugin.text(effGetParamDisplay, bad, 8), "") << "display of invalid index " << bad;
        EXPECT_EQ(plugin.text(effGetParamName, bad, 32), "") << "name of invalid index " << bad;
        EXPECT_EQ(plugin.dispatch(effCanBeAutomated, bad), 0) << "invalid index " << bad;
        EXPECT_EQ(plugin.get(bad), 0.0f) << "invalid index " << bad << " reads 0";
        plugin.set(bad, 0.5f); // ignored
    }
}

TEST_F(Dispatcher, HostValuesAreClampedAndShownThroughEightBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row { int param; float set; float get; const char* display; const char* why; };
    // The display buffer has 8 bytes, so 7 characters fit. Continuous parameters clamp to 0..1 and
    // take NaN as 1; switches are on from 0.5 and take NaN as off.
    const Row rows[] = {
        {2, 1.0f, 1.0f, "5000.00", "max Release fills the 7 characters"},
        {0, 0.0f, 0.0f, "-48.00", "min Threshold"},
        {0, 1.5f, 1.0f, "0.00", "above 1 clamps to max"},
        {0, -0.5f, 0.0f, "-48.00", "below 0 clamps to min"},
        {3, nan, 1.0f, "20.00", "not-a-number gives max"},
        {11, nan, 0.0f, "no", "not-a-number switches off"},
        {11, 0.5f, 1.0f, "yes", "a switch is on from 0.5"},
        {7, 0.4999f, 0.0f, "no", "and off below"},
    };
    for (const Row& r : rows) {
        plugin.set(r.param, r.set);
        EXPECT_EQ(plugin.get(r.param), r.get) << r.why;
        EXPECT_EQ(plugin.text(effGetParamDisplay, r.param, 8), r.display) << r.why;
    }
}

TEST_F(Dispatcher, TextToParameterReadsADecimalNumberAsANormalisedValue)
{
    struct Row { const char* text; float normalized; const char* display; };
    const Row rows[] = {
        {"0.5", 0.5f, "-24.00"}, {"0.25 dB", 0.25f, "-36.00"}, {"abc", 0.0f, "-48.00"}, {"7", 1.0f, "0.00"},
    };
    // Text is read as a decimal normalised value and clamped: "7" gives 1, "abc" gives 0, and
    // trailing " dB" is ignored. Threshold shows -48 + 48 × v: 0.5 gives -24, 0.25 gives -36.
    for (const Row& r : rows) {
        EXPECT_EQ(plugin.dispatch(effString2Parameter, 0, 0, const_cast<char*>(r.text)), 1) << r.text;
        EXPECT_EQ(plugin.get(0), r.normalized) << "'" << r.text << "' read as a normalised value";
        EXPECT_EQ(plugin.text(effGetParamDisplay, 0, 8), r.display) << r.text;
    }
    EXPECT_EQ(plugin.dispatch(effString2Parameter, 0, 0, nullptr), 0) << "a null text is answered 0";
    // Index 12 is one past the last parameter.
    EXPECT_EQ(plugin.dispatch(effString2Parameter, 12, 0, const_cast<char*>("0.5")), 0) << "invalid index";
}

TEST_F(Dispatcher, ProgramNamesAreCutTo23Characters)
{
    std::intptr_t answer = -1;
    // A 24-byte buffer takes at most 23 characters.
    EXPECT_EQ(plugin.text(effGetProgramName, 0, 24), "Default");
    EXPECT_EQ(plugin.text(effGetProgramNameIndexed, 0, 24, &answer), "Default");
    EXPECT_EQ(answer, 1);

    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    EXPECT_EQ(plugin.dispatch(effSetProgramName, 0, 0, const_cast<char*>(thirty.c_str())), 0);
    EXPECT_EQ(plugin.text(effGetProgramName, 0, 24), thirty.substr(0, 23));
    EXPECT_EQ(plugin.text(effGetProgramNameIndexed, 0, 24), thirty.substr(0, 23));

    EXPECT_EQ(plugin.dispatch(effSetProgramName, 0, 0, const_cast<char*>("")), 0);
    EXPECT_EQ(plugin.text(effGetProgramNameIndexed, 0, 24, &answer), "");
    EXPECT_EQ(answer, 0) << "an empty program name is answered 0";

    char untouched[24];
    std::memset(untouched, 'Q', sizeof untouched);
    // Only program 0 exists, so index 1 writes nothing.
    EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, 1, 0, untouched), 0);
    EXPECT_EQ(untouched[0], 'Q') << "program 1 does not exist: the buffer must stay untouched";
    EXPECT_EQ(plugin.dispatch(effGetProgramName, 0, 0, nullptr), 0);
}

TEST_F(Dispatcher, OnlyProgramZeroCanBeSelected)
{
    plugin.set(0, 0.25f);
    // The numbers cover one past the only program, a negative one, and one that only fits in the
    // pointer-sized value argument.
    for (std::intptr_t number : {std::intptr_t(1), std::intptr_t(-1), std::intptr_t(1) << 40}) {
        EXPECT_EQ(plugin.dispatch(effSetProgram, 0, number), 0);
        EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
        EXPECT_EQ(plugin.get(0), 0.25f) << "selecting program " << number << " changed a parameter";
    }
    EXPECT_EQ(plugin.dispatch(effSetProgram, 0, 0), 0);
    EXPECT_EQ(plugin.get(0), 0.25f) << "selecting the current program keeps the live values";
    // Ratio keeps its default normalised value, since only parameter 0 was set.
    EXPECT_EQ(plugin.get(3), 0.15789473056793213f);
}

} // namespace
