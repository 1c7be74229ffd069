// Programs: the default program and the program switch.
#include "client/params.h"
#include "client/preset.h"
#include "main/client.h"
#include "support/recording.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// No host command is installed here, so loading programs sends nothing to a host; value() only
// works on float parameters.
class MorvanePrograms : public ::testing::Test
{
protected:
    void SetUp() override { client = makeClient<MorvaneClient>(); }
    void TearDown() override { destroyFree(client); }
    double value(int i) { return dynamic_cast<FloatParameter*>(client->param(i))->value(); }
    MorvaneClient* client = nullptr;
};

// There is one program, named "Default". Its values are stored as floats: 0.875 is exact, while
// values such as 0.15789473f are the nearest float to their default. Indices 1 and -1 are both
// rejected.
TEST_F(MorvanePrograms, TheOneProgramHoldsTheDefaultsAs32BitFloats)
{
    PresetBank& bank = client->presetBank();
    ASSERT_EQ(bank.numPresets(), 1);
    EXPECT_EQ(bank.currentPresetIndex(), 0);
    EXPECT_EQ(bank.currentPreset(), bank.preset(0));
    EXPECT_EQ(bank.preset(0)->name(), "Default");
    const float expected[] = {0.875f, 0.06666355580091476f, 0.19678714871406555f, 0.15789473056793213f,
                              0.5f, 0, 0, 0, 0, 1, 0, 1};
    const Vec<float>& values = bank.preset(0)->getNormalizedParamValues();
    ASSERT_EQ(values.length(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i], expected[i]) << "program value of " << client->param(i)->name();
    EXPECT_FALSE(bank.isValidPresetIndex(1));
    EXPECT_FALSE(bank.isValidPresetIndex(-1));
}

// Values come back through the 32-bit program: 0.15789473f maps to 3.9999998807907104 rather than
// 4, while 0.875 is exact and gives -6.0. Each listener is notified once, in parameter order.
TEST_F(MorvanePrograms, SelectingTheCurrentProgramRoundsEveryValueThrough32Bits)
{
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (int i = 0; i < client->numParams(); ++i) {
        listeners.push_back(std::make_unique<RecordingListener>(client->param(i)->name(), log));
        client->param(i)->addListener(listeners.back().get());
    }

    // Loads the program that is already current, so the switch only round-trips the values.
    client->presetBank().loadPresetFromHost(0);

    EXPECT_EQ(value(paramRatio), 3.9999998807907104);
    EXPECT_EQ(value(paramAttack), 20.00000007676296);
    EXPECT_EQ(value(paramRelease), 1000.0000005960464);
    EXPECT_EQ(value(paramThreshold), -6.0);
    ASSERT_EQ(log.size(), 12u) << "every listener must be notified exactly once";
    for (int i = 0; i < client->numParams(); ++i)
        EXPECT_EQ(log[i], std::string(client->param(i)->name()) + " changed") << "notification " << i;
    for (int i = 0; i < client->numParams(); ++i)
        client->param(i)->removeListener(listeners[i].get());
}

// The switch stores the live normalized value in the current program before loading it: 0.25 is
// kept as 0.25f and loads back as -48 + 0.25 * 48 = -36.
TEST_F(MorvanePrograms, SwitchSavesTheLiveValuesIntoTheCurrentProgram)
{
    client->param(paramThreshold)->setFromHost(0.25);
    client->presetBank().loadPresetFromHost(0);
    EXPECT_EQ(client->presetBank().preset(0)->getNormalizedParamValues()[paramThreshold], 0.25f);
    EXPECT_EQ(value(paramThreshold), -36.0) << "the saved live value is loaded straight back";
}

// All values start at 0 so that the defaults stand out. The two values of 1 set threshold to its
// maximum of 0 and attack to 300, while release and the switch take their defaults.
TEST_F(MorvanePrograms, AProgramWithFewerValuesLoadsDefaultsForTheRest)
{
    for (int i = 0; i < client->numParams(); ++i)
        client->param(i)->setFromHost(0.0);
    Vec<float> two;
    two.pushBack(1.0f);
    two.pushBack(1.0f);
    Preset shortProgram("short", two);
    shortProgram.loadFromHost(*client);
    EXPECT_EQ(value(paramThreshold), 0.0);
    EXPECT_EQ(value(paramAttack), 300.0);
    EXPECT_EQ(value(paramRelease), 1000.0) << "a missing value must load the default";
    EXPECT_TRUE(dynamic_cast<BoolParameter*>(client->param(paramOnOff))->value());
}

// The program keeps its own copy of the name, so changing the caller's buffer afterwards leaves it
// untouched. setName must cope with text taken from the program's own storage, and an index past
// the value list is ignored.
TEST(Preset, NamesAreCopiedWholeAndCanBeCleared)
{
    Vec<float> none;
    char       text[] = "a name longer than twenty-three characters";
    Preset     p(text, none);
    text[0] = 'X';
    EXPECT_EQ(p.name(), "a name longer than twenty-three characters") << "the program must keep its own copy";
    p.setName(p.name().substr(2, 4)); // from its own storage
    EXPECT_EQ(p.name(), "name");
    p.clearName();
    EXPECT_EQ(p.name(), "");
    p.setNormalized(5, 1.0f); // no such value: ignored
    EXPECT_EQ(p.getNormalizedParamValues().length(), 0);
}

} // namespace
