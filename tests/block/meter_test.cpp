// The client's sub-blocks seen from inside: the meter hand-off to an editor and
// the parameter snapshot each sub-block takes. A client with a stand-in editor
// records every level it hands over.
#include "client/params.h"
#include "framework/core/fpmode.h"
#include "framework/graphics/igraphics.h"
#include "main/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

class StandInEditor final : public IGraphics
{
public:
    void* openUI(void*) override { return nullptr; }
    void  closeUI() override {}
    void  getGUISize(int* w, int* h) override { *w = 1241, *h = 671; }
};

/// A MorvaneClient whose editor is a stand-in and whose meter hand-offs are recorded.
class MeteredClient final : public MorvaneClient
{
public:
    IGraphics* createGraphics() override { return mallocNew<StandInEditor>(); }

    std::vector<float>          levels;
    std::function<void(int)>    afterHandOff; ///< called with the number of hand-offs so far

protected:
    void sendMeterLevel(IGraphics&, float level) override
    {
        levels.push_back(level);
        if (afterHandOff)
            afterHandOff(static_cast<int>(levels.size()));
    }
};

/// One client, reset for 48 kHz and a layout, run under the plug-in's floating-point mode.
class MeteredClientTest : public testing::Test
{
protected:
    ~MeteredClientTest() override { destroyFree(client); }

    void start(int inputs, int outputs, bool withEditor = true)
    {
        client = makeClient<MeteredClient>();
        if (withEditor) {
            ASSERT_NE(client->graphics(), nullptr);
        }
        client->resetFromHost(48000.0, 512, inputs, outputs);
    }

    /// Processes `frames` frames of the constant `value` on every input as one host block.
    std::vector<std::vector<float>> run(int frames, float value)
    {
        std::vector<std::vector<float>> in(client->numInputs(), std::vector<float>(frames, value));
        return runSignal(in);
    }

    std::vector<std::vector<float>> runSignal(const std::vector<std::vector<float>>& in)
    {
        const int                       frames = static_cast<int>(in[0].size());
        std::vector<std::vector<float>> out(client->numOutputs(), std::vector<float>(frames, 7.0f));
        std::vector<const float*>       inPointers;
        std::vector<float*>             outPointers;
        for (const auto& c : in)
            inPointers.push_back(c.data());
        for (auto& c : out)
            outPointers.push_back(c.data());
        client->processAudioFromHost(inPointers.data(), outPointers.data(), frames, TimeInfo{});
        return out;
    }

    FPControl      fpMode;
    MeteredClient* client = nullptr;
};

} // namespace

TEST_F(MeteredClientTest, EachSubBlockHandsOverOneLevelAndGivesTheEditorBack)
{
    start(2, 2);
    struct Case
    {
        int frames, handOffs;
    } const cases[] = {{1, 1}, {512, 1}, {513, 2}, {1000, 2}, {1536, 3}};
    for (const Case& c : cases) {
        client->levels.clear();
        run(c.frames, 0.25f);
        EXPECT_EQ(static_cast<int>(client->levels.size()), c.handOffs)
            << "a host block of " << c.frames << " frames should give " << c.handOffs << " meter updates";
        IGraphics* editor = client->graphicsAcquire();
        EXPECT_NE(editor, nullptr) << "the audio thread kept the editor after a block";
        if (editor)
            client->graphicsRelease();
    }
}

TEST_F(MeteredClientTest, NoEditorMeansNoMeterCallAndTheSameAudio)
{
    start(2, 2, false);
    const auto withoutEditor = run(3000, 0.5f);
    EXPECT_TRUE(client->levels.empty()) << "a meter update reached an editor that does not exist";

    MeteredClient* first = client;
    client = nullptr;
    start(2, 2, true);
    const auto withEditor = run(3000, 0.5f);
    EXPECT_EQ(withEditor, withoutEditor) << "having an editor changed the audio";
    destroyFree(first);
}

TEST_F(MeteredClientTest, AHeldEditorIsSkippedWithoutWaiting)
{
    start(2, 2);
    IGraphics* held = client->graphicsAcquire();
    ASSERT_NE(held, nullptr);
    run(1000, 0.5f); // would hang if the audio thread waited for the editor
    EXPECT_TRUE(client->levels.empty()) << "the meter was updated while another thread held the editor";
    client->graphicsRelease();
    run(10, 0.5f);
    EXPECT_EQ(client->levels.size(), 1u) << "the meter did not resume once the editor was free";
}

TEST_F(MeteredClientTest, TheLevelIsTheMeanOfBothInputEnvelopes)
{
    // A steady input of 0.5: after a second the input-level envelope sits at 0.5.
    start(2, 2);
    run(48000, 0.5f);
    const float stereo = client->levels.back();
    EXPECT_NEAR(stereo, 0.5f, 0.005f) << "two channels at 0.5 should show 0.5";

    // One input and two outputs: the second channel's detector never runs and stays
    // at 0, so the meter shows exactly half of the first channel's envelope.
    MeteredClient* stereoClient = client;
    client = nullptr;
    start(1, 2);
    run(48000, 0.5f);
    EXPECT_EQ(client->levels.back(), stereo / 2.0f) << "with one input the meter should show half its envelope";
    destroyFree(stereoClient);
}

TEST_F(MeteredClientTest, TheLevelDecaysWhileBypassed)
{
    start(2, 2);
    run(24000, 0.8f);
    client->setParameterFromHost(paramOnOff, 0.0);
    client->levels.clear();
    run(4 * 512, 0.8f);
    ASSERT_EQ(client->levels.size(), 4u);
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(client->levels[i], client->levels[i - 1]) << "the bypassed meter did not fall at sub-block " << i;
}

TEST_F(MeteredClientTest, EverySubBlockReadsTheParametersAtItsStart)
{
    // The host turns Wet/Dry to 0 while the first sub-block of a 1000-frame block
    // is being handed to the meter: the second sub-block is the input alone.
    start(2, 2);
    client->setParameterFromHost(paramThreshold, paramToNormalized(paramThreshold, -36.0));
    client->setParameterFromHost(paramDrive, paramToNormalized(paramDrive, 5.0));
    client->afterHandOff = [&](int handOffs) {
        if (handOffs == 1)
            client->setParameterFromHost(paramWetDry, 0.0);
    };
    std::vector<std::vector<float>> in(2, std::vector<float>(1000));
    for (int i = 0; i < 1000; ++i)
        in[0][i] = in[1][i] = static_cast<float>(0.7 * std::sin(0.05 * i));
    const auto out = runSignal(in);

    for (int c = 0; c < 2; ++c) {
        int wetFramesEqualToInput = 0;
        for (int i = 0; i < 512; ++i)
            wetFramesEqualToInput += out[c][i] == in[c][i];
        EXPECT_LT(wetFramesEqualToInput, 50) << "the first sub-block should be processed (channel " << c << ")";
        for (int i = 512; i < 1000; ++i)
            ASSERT_EQ(out[c][i], in[c][i]) << "frame " << i << " of channel " << c
                                           << " did not pick up Wet/Dry 0 at the start of its sub-block";
    }
}

TEST_F(MeteredClientTest, ConcurrentEditorUseNeverBlocksTheMeterOrLosesTheEditor)
{
    // The audio thread hands levels over while another thread keeps taking and
    // giving back the editor; afterwards the editor is free and teardown works.
    start(2, 2);
    std::atomic<bool> done{false};
    std::atomic<int>  takenByOther{0};
    std::thread       other([&] {
        while (!done.load()) {
            if (client->graphicsAcquire()) {
                takenByOther.fetch_add(1);
                client->graphicsRelease();
            }
        }
    });
    std::thread audio([&] {
        FPControl audioMode;
        for (int block = 0; block < 2000; ++block)
            run(512, 0.3f);
        done.store(true);
    });
    audio.join();
    other.join();
    EXPECT_GT(client->levels.size(), 0u) << "the meter never got the editor";
    EXPECT_LE(client->levels.size(), 2000u);
    EXPECT_NE(client->graphicsAcquire(), nullptr) << "the editor was left taken";
    client->graphicsRelease();
}
