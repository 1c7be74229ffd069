// Parameters: mapping, clamping, text, listeners and editor gestures, on the
// plug-in's own twelve parameters.
#include "client/params.h"
#include "main/client.h"
#include "support/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Not-a-number serves both as an input and as the expected result of a failed parse; it never
// compares equal to itself, so the rows check it with std::isnan instead of EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each test gets a fresh client with the recording host command installed, so every gesture and
// automation message from a parameter lands in host.log and host.automated; TearDown frees the
// client with destroyFree.
class MorvaneParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = makeClient<MorvaneClient>();
        client->setHostCommand(&host);
    }
    void TearDown() override { destroyFree(client); }

    // dynamic_cast gives null when the index holds the other kind of parameter, so these helpers
    // are only called with indices known to be of that kind.
    FloatParameter* floatParam(int i) { return dynamic_cast<FloatParameter*>(client->param(i)); }
    BoolParameter*  boolParam(int i) { return dynamic_cast<BoolParameter*>(client->param(i)); }

    // Fills the buffer with 0x7F before the call, so a byte written at text[size] shows up as an
    // overrun; size must stay below the 64 bytes of the buffer.
    std::string display(int i, std::size_t size = 8)
    {
        char text[64];
        std::memset(text, 0x7F, sizeof text);
        client->param(i)->toDisplayN(text, size);
        // Only the byte just past the limit is checked: a write further out would not be caught
        // here.
        EXPECT_EQ(text[size], 0x7F) << "the display text ran past the buffer of " << size << " bytes";
        return text;
    }

    MorvaneClient*       client = nullptr;
    RecordingHostCommand host;
};

// Threshold spans -48 to 0, so 0.5 stores -48 + 0.5 * 48 = -24; values out of range, including
// infinity, clamp to the nearest end, and switches turn on from 0.5 upwards.
TEST_F(MorvaneParameters, HostValuesAreClampedAndNotANumberPicksTheUpperBoundOrOff)
{
    struct Row { int param; double normalized; double expected; const char* why; };
    const Row rows[] = {
        {paramThreshold, 1.5, 0.0, "above 1 stores max"},
        {paramThreshold, -0.5, -48.0, "below 0 stores min"},
        {paramThreshold, kNaN, 0.0, "not-a-number stores max"},
        {paramThreshold, 0.5, -24.0, "the middle of the range"},
        {paramRelease, 1.0, 5000.0, "1 is max"},
        {paramRelease, std::numeric_limits<double>::infinity(), 5000.0, "+inf is max"},
        {paramDetectorInput, 0.5, 1.0, "a switch is on from 0.5"},
        {paramDetectorInput, 0.4999, 0.0, "and off just below"},
        {paramOnOff, kNaN, 0.0, "not-a-number switches off"},
        {paramManualMakeup, 7.0, 1.0, "any value above 0.5 is on"},
    };
    for (const Row& r : rows) {
        Parameter* p = client->param(r.param);
        p->setFromHost(r.normalized);
        double stored = 0;
        // For float parameters, the copy that the audio thread reads must match value() as soon as
        // the host has set it.
        if (auto* f = dynamic_cast<FloatParameter*>(p)) {
            stored = f->value();
            EXPECT_EQ(f->valueAtomic(), stored);
        } else {
            stored = dynamic_cast<BoolParameter*>(p)->value() ? 1.0 : 0.0;
        }
        EXPECT_EQ(stored, r.expected) << p->name() << " set to " << r.normalized << ": " << r.why;
        // Whatever was stored, including after not-a-number or infinity, the value reported back
        // to the host must lie within 0 to 1.
        const double forHost = p->getForHost();
        EXPECT_TRUE(forHost >= 0.0 && forHost <= 1.0) << p->name() << " reports " << forHost << " to the host";
    }
}

// The two directions treat not-a-number alike: toNormalized gives 1, and fromNormalized gives the
// maximum, 0 dB.
TEST_F(MorvaneParameters, NormalisingClampsAndSendsNotANumberToOne)
{
    FloatParameter* threshold = floatParam(paramThreshold);
    EXPECT_EQ(threshold->toNormalized(-100.0), 0.0) << "below min";
    EXPECT_EQ(threshold->toNormalized(6.0), 1.0) << "above max";
    EXPECT_EQ(threshold->toNormalized(kNaN), 1.0) << "not-a-number";
    EXPECT_EQ(threshold->fromNormalized(kNaN), 0.0) << "not-a-number maps to max";
    // (-6 - -48) / 48 = 42 / 48 = 0.875.
    EXPECT_EQ(threshold->toNormalized(-6.0), 0.875);
}

// A buffer of size bytes keeps at most size - 1 characters plus the terminator: "5000.00" needs 8
// bytes, and 4 bytes leave "500"; attack's minimum of 0.001 prints as "0.00" with two decimals.
TEST_F(MorvaneParameters, DisplayTextFitsTheHostBuffer)
{
    struct Row { int param; double value; std::size_t size; const char* expected; };
    const Row rows[] = {
        {paramRelease, 1.0, 8, "5000.00"},   // seven characters, complete
        {paramRelease, 1.0, 4, "500"},       // cut to three characters
        {paramThreshold, 0.0, 8, "-48.00"},
        {paramThreshold, 0.875, 8, "-6.00"},
        {paramAttack, 0.0, 8, "0.00"},       // 0.001 with two decimals
        {paramAttack, 1.0, 8, "300.00"},
        {paramOnOff, 1.0, 8, "yes"},
        {paramOnOff, 0.0, 8, "no"},
        {paramOnOff, 1.0, 3, "ye"},
    };
    for (const Row& r : rows) {
        client->param(r.param)->setFromHost(r.value);
        EXPECT_EQ(display(r.param, r.size), r.expected)
            << client->param(r.param)->name() << " at " << r.value << " through " << r.size << " bytes";
    }
}

// The fresh client's threshold sits at its default of -6; a digit count of 10 is rejected, so the
// earlier setting of 0 stays in force and the display is still "-6".
TEST_F(MorvaneParameters, DecimalPrecisionChangesTheDisplayOnlyForDigitsZeroToNine)
{
    FloatParameter* threshold = floatParam(paramThreshold);
    threshold->setDecimalPrecision(0);
    EXPECT_EQ(display(paramThreshold), "-6");
    threshold->setDecimalPrecision(10);
    EXPECT_EQ(display(paramThreshold), "-6") << "an out-of-range digit count must be ignored";
    threshold->setDecimalPrecision(3);
    EXPECT_EQ(display(paramThreshold, 32), "-6.000");
}

// Traces: "-24" gives (-24 + 48) / 48 = 0.5 and "-12dB" gives 0.75; the number is clamped before
// normalising. The 63-character row is "-", 61 zeros and "6", one below the length that is refused
// unread.
TEST_F(MorvaneParameters, FloatTextParserReadsALeadingNumber)
{
    const Parameter* threshold = client->param(paramThreshold);
    struct Row { std::string text; bool ok; double normalized; const char* why; };
    const Row rows[] = {
        {"12 dB", true, 1.0, "12 dB is above max"},
        {"-24", true, 0.5, "a plain number"},
        {"  -12dB", true, 0.75, "leading blanks are skipped, trailing text ignored"},
        {"abc", false, kNaN, "no number"},
        {"", false, kNaN, "empty text"},
        {"-" + std::string(61, '0') + "6", true, 0.875, "a 63-character number is read"},
        {"-" + std::string(62, '0') + "6", false, kNaN, "a 64-character text is refused unread"},
        {"nan", true, 1.0, "not-a-number normalises to 1"},
    };
    for (const Row& r : rows) {
        // Starts at 42 so that a failed parse visibly has to overwrite the result with
        // not-a-number.
        double n = 42.0;
        EXPECT_EQ(threshold->normalizedValueFromString(r.text, n), r.ok) << "'" << r.text << "': " << r.why;
        if (std::isnan(r.normalized))
            EXPECT_TRUE(std::isnan(n)) << "'" << r.text << "' must leave not-a-number";
        else
            EXPECT_EQ(n, r.normalized) << "'" << r.text << "': " << r.why;
    }
}

// The switch parser matches case and spacing exactly, with no trimming; every other text fails and
// leaves not-a-number. A not-a-number value is shown as "no".
TEST_F(MorvaneParameters, SwitchTextParserAcceptsExactlyYesAndNo)
{
    const Parameter* onOff = client->param(paramOnOff);
    struct Row { const char* text; bool ok; double normalized; };
    const Row rows[] = {
        {"yes", true, 1.0}, {"no", true, 0.0}, {"Yes", false, kNaN}, {"yes ", false, kNaN},
        {" no", false, kNaN}, {"true", false, kNaN}, {"1", false, kNaN}, {"on", false, kNaN},
    };
    for (const Row& r : rows) {
        double n = 42.0;
        EXPECT_EQ(onOff->normalizedValueFromString(r.text, n), r.ok) << "'" << r.text << "'";
        EXPECT_TRUE(r.ok ? n == r.normalized : std::isnan(n)) << "'" << r.text << "' gave " << n;
    }
    char text[8];
    onOff->stringFromNormalizedValue(kNaN, text, sizeof text);
    EXPECT_STREQ(text, "no");
    client->param(paramRelease)->stringFromNormalizedValue(1.0, text, sizeof text);
    EXPECT_STREQ(text, "5000.00");
}

// Removal moves the last listener into the freed slot: with A, B, C registered, removing A puts C
// first, so notifications then run C, B. Removing a listener that was never added changes nothing.
TEST_F(MorvaneParameters, RemovingAListenerMovesTheLastOneIntoItsPlace)
{
    std::vector<std::string> log;
    RecordingListener a("A", log), b("B", log), c("C", log), stranger("X", log);
    Parameter* ratio = client->param(paramRatio);
    ratio->addListener(&a);
    ratio->addListener(&b);
    ratio->addListener(&c);
    ratio->removeListener(&stranger); // never added: nothing changes
    ratio->setFromHost(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"A changed", "B changed", "C changed"}));

    log.clear();
    ratio->removeListener(&a);
    ratio->setFromHost(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"C changed", "B changed"}))
        << "with A, B, C registered, removing A must leave C before B";
    // The listeners are locals of this test and are destroyed before TearDown, so they are
    // unregistered first.
    ratio->removeListener(&b);
    ratio->removeListener(&c);
}

// The host log carries the knee's index, 4. setFromGUI(100) clamps to the maximum and sends
// normalized 1, then setFromGUINormalized sends 0.25 as it is and stores 1.5 dB. Each value set
// notifies the listener once, between begin and end.
TEST_F(MorvaneParameters, EditorGestureReachesHostAndListenersInOrder)
{
    std::vector<std::string> log;
    RecordingListener listener("L", log);
    FloatParameter* knee = floatParam(paramKnee);
    knee->addListener(&listener);

    knee->beginParamEdit();
    knee->setFromGUI(100.0);          // above max
    knee->setFromGUINormalized(0.25); // 1.5 dB
    knee->endParamEdit();

    EXPECT_EQ(host.log, (std::vector<std::string>{"begin 4", "automate 4 1", "automate 4 0.25", "end 4"}));
    EXPECT_EQ(log, (std::vector<std::string>{"L begin", "L changed", "L changed", "L end"}));
    EXPECT_EQ(knee->value(), 1.5);
    knee->setFromGUI(-3.0);
    EXPECT_EQ(knee->value(), 0.0) << "an editor value below min stores min";
    knee->removeListener(&listener);
}

// Starting from off, the first toggle sends 1 and the second sends 0, and each toggle notifies
// once. The last log entry shows that this switch sits at index 10.
TEST_F(MorvaneParameters, TwoTogglesSendOneThenZeroAndNotifyTwice)
{
    std::vector<std::string> log;
    RecordingListener listener("L", log);
    BoolParameter* autoGain = boolParam(paramManualMakeup);
    autoGain->addListener(&listener);
    ASSERT_FALSE(autoGain->value());

    autoGain->toggleFromGUI();
    autoGain->toggleFromGUI();

    EXPECT_EQ(host.automated, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(log, (std::vector<std::string>{"L changed", "L changed"}));
    EXPECT_FALSE(autoGain->value());
    autoGain->setFromGUI(true);
    EXPECT_TRUE(autoGain->valueAtomic());
    EXPECT_EQ(host.log.back(), "automate 10 1");
    autoGain->removeListener(&listener);
}

// Runs the loop before nonAutomatable() is called, so every parameter is still seen with its
// default automatable flag.
TEST_F(MorvaneParameters, IdentityOfEveryParameter)
{
    for (int i = 0; i < client->numParams(); ++i) {
        Parameter* p = client->param(i);
        EXPECT_EQ(p->index(), i) << p->name() << " sits at position " << i;
        EXPECT_TRUE(p->isAutomatable()) << p->name();
        EXPECT_EQ(p->client(), client) << p->name() << " must know its client";
        EXPECT_EQ(p->isDiscrete(), dynamic_cast<BoolParameter*>(p) != nullptr) << p->name();
    }
    // nonAutomatable() returns the same parameter, so it can be chained, and clears its
    // automatable flag.
    EXPECT_EQ(client->param(paramThreshold)->nonAutomatable(), client->param(paramThreshold));
    EXPECT_FALSE(client->param(paramThreshold)->isAutomatable());
}

} // namespace
