// The client base: construction order, sub-block splitting, reset clamping, the
// editor-available flag and teardown; and the plug-in client's fixed data.
#include "client/params.h"
#include "client/preset.h"
#include "framework/client/client.h"
#include "framework/graphics/igraphics.h"
#include "main/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts its own destruction in a shared atomic, so a test can see whether and when the client
// destroys the editor.
class FakeEditor final : public IGraphics
{
public:
    explicit FakeEditor(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    ~FakeEditor() override { destroyed_->fetch_add(1); }
    void* openUI(void*) override { return this; }
    void  closeUI() override {}
    void  getGUISize(int* w, int* h) override { *w = 300, *h = 200; }

private:
    std::atomic<int>* destroyed_;
};

/// A client that records what the base asks of it and what it processes.
class ProbeClient final : public Client
{
public:
    // Logs the call. hasGUI follows the static `withEditor`, so a test can build a client that
    // reports no editor.
    PluginInfo buildPluginInfo() const override
    {
        asked.push_back("buildPluginInfo");
        PluginInfo info;
        info.hasGUI = withEditor;
        return info;
    }
    // Layouts {1,1} and {2,3}: the base's maxInputs 2 and maxOutputs 3 come from the largest
    // counts here.
    Vec<LegalIO> buildLegalIO() const override
    {
        asked.push_back("buildLegalIO");
        Vec<LegalIO> v;
        v.pushBack({1, 1});
        v.pushBack({2, 3});
        return v;
    }
    Vec<Parameter*> buildParameters() override
    {
        asked.push_back("buildParameters");
        Vec<Parameter*> v;
        // Level runs from -10 to 10 with default 5, so its normalised default is (5 + 10) / 20 =
        // 0.75, which the default preset must hold.
        v.pushBack(mallocNew<LinearFloatParameter>(0, "Level", "dB", -10.0f, 10.0f, 5.0f));
        return v;
    }
    Vec<Preset*> buildPresets() override
    {
        asked.push_back("buildPresets");
        // True only if parameter 0 already points back to this client when presets are built.
        clientKnownBeforePresets = param(0) && param(0)->client() == this;
        return Client::buildPresets();
    }
    int maxFramesInProcess() const override
    {
        asked.push_back("maxFramesInProcess");
        return 512;
    }
    void reset(double sampleRate, int maxFrames, int numIn, int numOut) override
    {
        resets.push_back({sampleRate, maxFrames, numIn, numOut});
    }
    // Records input 0 and output 2, so sub-block pointer offsets can be checked; it needs at least
    // one input and three outputs.
    void processAudio(const float* const* inputs, float** outputs, int frames, const TimeInfo& t) override
    {
        blocks.push_back({inputs[0], outputs[2], frames, t.timeInSamples});
    }
    // Counts every request; it returns a `FakeEditor` only when a test has set `editorToMake`.
    IGraphics* createGraphics() override
    {
        ++graphicsRequests;
        return editorToMake ? mallocNew<FakeEditor>(editorToMake) : nullptr;
    }

    struct Reset { double rate; int maxFrames, in, out; };
    struct Block { const float* in0; float* out2; int frames; std::int64_t position; };

    // Static because buildPluginInfo runs during construction, before a test could set a member;
    // tests that change it set it back right away.
    static inline bool        withEditor = true;
    // Mutable so the const build methods can log their calls.
    mutable std::vector<std::string> asked;
    bool                      clientKnownBeforePresets = false;
    std::vector<Reset>        resets;
    std::vector<Block>        blocks;
    int                       graphicsRequests = 0;
    std::atomic<int>*         editorToMake     = nullptr;
};

TEST(ClientBase, AsksTheClientInConstructionOrder)
{
    ProbeClient* c = makeClient<ProbeClient>();
    EXPECT_EQ(c->asked, (std::vector<std::string>{"buildPluginInfo", "buildLegalIO", "buildParameters",
                                                  "buildPresets", "maxFramesInProcess"}));
    EXPECT_TRUE(c->clientKnownBeforePresets) << "parameters must know their client before the programs are made";
    EXPECT_EQ(c->maxInputs(), 2);
    EXPECT_EQ(c->maxOutputs(), 3);
    ASSERT_EQ(c->presetBank().numPresets(), 1);
    EXPECT_EQ(c->presetBank().preset(0)->name(), "Default");
    EXPECT_EQ(c->presetBank().preset(0)->getNormalizedParamValues()[0], 0.75f);
    // An index one past the single parameter and a negative index both give nullptr.
    EXPECT_EQ(c->param(1), nullptr);
    EXPECT_EQ(c->param(-1), nullptr);
    destroyFree(c);
}

TEST(ClientBase, SplitsAHostBlockIntoSubBlocksOfAtMostTheLimit)
{
    ProbeClient* c = makeClient<ProbeClient>();
    // The host asks for 4096 frames, more than the 512 that maxFramesInProcess allows.
    c->resetFromHost(48000.0, 4096, 2, 3);
    ASSERT_EQ(c->resets.size(), 1u);
    EXPECT_EQ(c->resets[0].maxFrames, 512) << "the block size must be clamped to maxFramesInProcess";
    EXPECT_EQ(c->resets[0].rate, 48000.0);

    std::vector<float> in(1000), out(1000);
    const float* inputs[2]  = {in.data(), in.data()};
    float*       outputs[3] = {out.data(), out.data(), out.data()};
    TimeInfo     t;
    t.timeInSamples = 100;
    // 1000 frames at a limit of 512 split into 512 + 488. The second sub-block's pointers move 512
    // frames in, and its position is 100 + 512 = 612.
    c->processAudioFromHost(inputs, outputs, 1000, t);
    ASSERT_EQ(c->blocks.size(), 2u);
    EXPECT_EQ(c->blocks[0].frames, 512);
    EXPECT_EQ(c->blocks[1].frames, 488);
    EXPECT_EQ(c->blocks[1].in0, in.data() + 512) << "the second sub-block must start 512 frames in";
    EXPECT_EQ(c->blocks[1].out2, out.data() + 512);
    EXPECT_EQ(c->blocks[1].position, 612) << "each sub-block carries its own position";

    c->resetFromHost(44100.0, 64, 1, 1);
    EXPECT_EQ(c->resets.back().maxFrames, 64) << "a small block size passes unchanged";
    EXPECT_EQ(c->numInputs(), 1);
    destroyFree(c);
}

TEST(ClientBase, EditorIsMadeOnceAndTakenWithoutWaiting)
{
    std::atomic<int> destroyed{0};
    ProbeClient*     c = makeClient<ProbeClient>();
    c->editorToMake    = &destroyed;
    // Before graphics() has made the editor, there is nothing to acquire.
    EXPECT_EQ(c->graphicsAcquire(), nullptr) << "no editor yet: nothing to take";
    IGraphics* editor = c->graphics();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(c->graphics(), editor);
    EXPECT_EQ(c->graphicsRequests, 1) << "createGraphics must be asked once";

    // Acquiring is exclusive: a second acquire fails until graphicsRelease, after which the editor
    // can be taken again.
    EXPECT_EQ(c->graphicsAcquire(), editor);
    EXPECT_EQ(c->graphicsAcquire(), nullptr) << "a held editor cannot be taken twice";
    c->graphicsRelease();
    EXPECT_EQ(c->graphicsAcquire(), editor);
    c->graphicsRelease();
    destroyFree(c);
    EXPECT_EQ(destroyed.load(), 1) << "the client must destroy its editor";
}

TEST(ClientBase, NoEditorIsAskedOnceAndStaysNone)
{
    ProbeClient* c = makeClient<ProbeClient>();
    EXPECT_EQ(c->graphics(), nullptr);
    EXPECT_EQ(c->graphics(), nullptr);
    EXPECT_EQ(c->graphicsRequests, 1);
    destroyFree(c);

    ProbeClient::withEditor = false;
    // withEditor must be false during makeClient, since buildPluginInfo reads it in construction.
    c                       = makeClient<ProbeClient>();
    ProbeClient::withEditor = true;
    EXPECT_EQ(c->graphics(), nullptr);
    EXPECT_EQ(c->graphicsRequests, 0) << "a plug-in without an editor is never asked for one";
    destroyFree(c);
}

TEST(ClientBaseConcurrent, TeardownWaitsWhileTheAudioThreadHoldsTheEditor)
{
    std::atomic<int> destroyed{0};
    ProbeClient*     c = makeClient<ProbeClient>();
    c->editorToMake    = &destroyed;
    ASSERT_NE(c->graphics(), nullptr);
    // The held editor stands for one in use by the audio thread; teardown on another thread must
    // wait for its release.
    ASSERT_NE(c->graphicsAcquire(), nullptr); // the "audio thread" holds it

    std::atomic<bool> torn{false};
    std::thread       teardown([&] {
        destroyFree(c);
        torn = true;
    });
    // The 50 ms wait only shows that teardown had not finished by then; releasing afterwards must
    // let it finish and destroy the editor once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(torn.load()) << "the editor was destroyed while the audio thread held it";
    EXPECT_EQ(destroyed.load(), 0);
    c->graphicsRelease();
    teardown.join();
    EXPECT_EQ(destroyed.load(), 1);
}

// ---- the plug-in client's fixed data --------------------------------------------

class MorvaneClientData : public ::testing::Test
{
protected:
    // Each test gets a newly made client and destroys it afterwards, so parameter changes do not
    // carry over.
    void SetUp() override { client = makeClient<MorvaneClient>(); }
    void TearDown() override { destroyFree(client); }
    MorvaneClient* client = nullptr;
};

TEST_F(MorvaneClientData, DescriptionAndLayouts)
{
    const PluginInfo& info = client->pluginInfo();
    EXPECT_STREQ(info.vendorName, "Velnora");
    EXPECT_STREQ(info.pluginName, "Morvane");
    EXPECT_EQ(fourCharCode(info.pluginUniqueID), 0x4D72766E) << "identifier Mrvn";
    EXPECT_EQ(fourCharCode(info.vendorUniqueID), fourCharCode({'V', 'l', 'n', 'r'}));
    EXPECT_STREQ(info.vendorSupportEmail, "");
    EXPECT_EQ(info.publicVersion.toVSTVersion(), 2010);
    EXPECT_EQ(info.category, effectDynamics);
    EXPECT_TRUE(info.hasGUI);
    EXPECT_FALSE(info.isSynth);
    EXPECT_FALSE(info.receivesMIDI);

    const Vec<LegalIO>& io = client->legalIOs();
    // Exactly four layouts, in this order.
    ASSERT_EQ(io.length(), 4);
    const LegalIO expected[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(io[i], expected[i]) << "layout " << i;
    EXPECT_EQ(client->maxFramesInProcess(), 512);
    // Latency must be 0 at every rate tried, including rates as odd as 1 Hz.
    for (double rate : {44100.0, 48000.0, 96000.0, 8000.0, 1.0})
        EXPECT_EQ(client->latencySamples(rate), 0) << "latency at " << rate << " Hz";
}

TEST_F(MorvaneClientData, FreshParametersHoldTheirDefaults)
{
    struct Row { const char* name; const char* label; double value; double normalized; };
    const Row rows[] = {
        {"Threshold", "dB", -6.0, 0.875},
        {"Attack", "ms", 20.0, 0.06666355554503738},
        {"Release", "ms", 1000.0, 0.19678714859437751},
        {"Ratio", "", 4.0, 0.15789473684210525},
        {"Knee", "dB", 3.0, 0.5},
        {"Gain", "dB", 0.0, 0.0},
        {"Detector Highpass", "Hz", 0.0, 0.0},
        {"Detector Input", "", 0.0, 0.0},
        {"Drive", "", 0.0, 0.0},
        {"Wet/Dry", "%", 100.0, 1.0},
        {"Auto-Gain", "", 0.0, 0.0},
        {"on/off", "", 1.0, 1.0},
    };
    ASSERT_EQ(client->numParams(), 12);
    for (int i = 0; i < 12; ++i) {
        const Parameter* p = client->param(i);
        EXPECT_STREQ(p->name(), rows[i].name) << "parameter " << i;
        EXPECT_STREQ(p->label(), rows[i].label) << rows[i].name;
        // Normalised values are compared exactly, both the current one and the stored default.
        EXPECT_EQ(p->getNormalized(), rows[i].normalized) << rows[i].name << " normalised default";
        EXPECT_EQ(p->getNormalizedDefault(), rows[i].normalized) << rows[i].name;
        // Float parameters compare their plain value; any other parameter is read as a
        // `BoolParameter`, with a nonzero row value meaning on.
        if (auto* f = dynamic_cast<const FloatParameter*>(p))
            EXPECT_EQ(f->value(), rows[i].value) << rows[i].name;
        else
            EXPECT_EQ(dynamic_cast<const BoolParameter*>(p)->value(), rows[i].value != 0.0) << rows[i].name;
    }
    // The minimum is compared as the double value of the float nearest 0.001.
    EXPECT_EQ(dynamic_cast<FloatParameter*>(client->param(paramAttack))->minValue(), 0.0010000000474974513)
        << "Attack's minimum is the 32-bit float nearest 0.001";
}

TEST_F(MorvaneClientData, BypassedAudioIsCopiedAndSpareOutputsAreSilent)
{
    // on/off at 0 bypasses processing.
    client->setParameterFromHost(paramOnOff, 0.0);
    const float in0[3] = {0.5f, -1.0f, 2.0f};
    const float* inputs[1] = {in0};
    // out1 is prefilled with 9 so that writing silence is observable; out0 has no set values, so
    // each sample must be written by the copy.
    float        out0[3], out1[3] = {9, 9, 9};
    float*       outputs[2] = {out0, out1};
    // One input and two outputs: the second output has no input of its own.
    client->resetFromHost(44100.0, 512, 1, 2);
    client->processAudioFromHost(inputs, outputs, 3, TimeInfo{});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out0[i], in0[i]);
        EXPECT_EQ(out1[i], 0.0f) << "output 2 has no input and must be silent";
    }
}

TEST_F(MorvaneClientData, TheKindTableCatchesAListOfOtherKinds)
{
    EXPECT_TRUE(hasParamKinds(client->params())) << "the client's own list";

    // The client's list with one change each: a switch where a float belongs,
    // a float where a switch belongs, one entry missing.
    LinearFloatParameter floatInstead(paramOnOff, "on/off", "", 0.0f, 1.0f, 1.0f);
    BoolParameter        switchInstead(paramDrive, "Drive", false);
    struct Row
    {
        int         index;
        Parameter*  replacement;
        const char* what;
    } rows[] = {{paramDrive, &switchInstead, "a switch as Drive"},
                {paramOnOff, &floatInstead, "a float as on/off"},
                {numMorvaneParams - 1, nullptr, "a list one short"}};
    for (const Row& row : rows) {
        Vec<Parameter*> list;
        // Copies the client's list, putting the replacement at row.index; a null replacement
        // leaves the last index out, so the list ends one short.
        for (int i = 0; i < numMorvaneParams; ++i)
            if (i != row.index)
                list.pushBack(client->param(i));
            else if (row.replacement)
                list.pushBack(row.replacement);
        EXPECT_FALSE(hasParamKinds(list)) << row.what;
    }
}

} // namespace
