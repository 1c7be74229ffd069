// The VST 2.4 adapter around a probe client, in-process: resets reach the audio
// thread before the next process call, speaker arrangements pick the best
// layout, buffers are converted and split, the editor is made once on first need,
// texts are cut to the host's lengths, and editor gestures reach the host.
#include "client/params.h"
#include "framework/graphics/igraphics.h"
#include "framework/vst/vstclient.h"
#include "framework/vst/vstentry.h"
#include "main/client.h"
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the parent handle it was opened on and counts closes; the fixed 1241 by 671 size comes
// back through effEditGetRect in EditorIsMadeOnceOnFirstNeed.
class FakeEditor final : public IGraphics
{
public:
    void* openUI(void* parent) override
    {
        openedOn = parent;
        return this;
    }
    void  closeUI() override { ++closes; }
    void  getGUISize(int* w, int* h) override { *w = 1241, *h = 671; }
    void* openedOn = nullptr;
    int   closes   = 0;
};

// The probe's texts are longer than the host buffers, and it logs every reset and process call
// with its arguments, so tests can compare the exact order of audio-side events.
class AdapterProbe final : public Client
{
public:
    PluginInfo buildPluginInfo() const override
    {
        PluginInfo info;
        info.vendorName = "A vendor whose name goes on and on, well past what any host shows";
        info.pluginName = "A plug-in name longer than thirty-one characters";
        std::memcpy(info.pluginUniqueID, "Prb1", 4);
        info.publicVersion = {1, 2, 3};
        info.hasGUI        = true;
        return info;
    }
    Vec<LegalIO> buildLegalIO() const override
    {
        Vec<LegalIO> v;
        // The accepted layouts are every pairing of 1 or 2 channels;
        // SpeakerArrangementPicksTheBestAcceptedLayout maps other requests onto these four.
        for (LegalIO io : {LegalIO{1, 1}, LegalIO{1, 2}, LegalIO{2, 1}, LegalIO{2, 2}})
            v.pushBack(io);
        return v;
    }
    Vec<Parameter*> buildParameters() override
    {
        Vec<Parameter*> v;
        v.pushBack(mallocNew<LinearFloatParameter>(0, "A parameter name of forty characters....", "longlabel",
                                                   0.0f, 1.0f, 0.5f));
        return v;
    }
    // The adapter hands the client at most 512 frames per call, so a 1000-frame host block arrives
    // as 512 then 488.
    int  maxFramesInProcess() const override { return 512; }
    void reset(double rate, int maxFrames, int in, int out) override
    {
        // Log form "reset <rate> <maxFrames> <in>-<out>", with the rate cut to an int, e.g. "reset
        // 48000 512 2-2".
        events.push_back("reset " + std::to_string(static_cast<int>(rate)) + " " + std::to_string(maxFrames) + " " +
                         std::to_string(in) + "-" + std::to_string(out));
        // Kept so the test can compare it with the audio thread's id.
        resetThread = std::this_thread::get_id();
    }
    void processAudio(const float* const* in, float** out, int frames, const TimeInfo& t) override
    {
        // timeInSamples shows each split part's position, e.g. 512 for the second part of a
        // 1000-frame block starting at 0.
        events.push_back("process " + std::to_string(frames) + " at " + std::to_string(t.timeInSamples));
        for (int c = 0; c < numOutputs(); ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = (c < numInputs() ? in[c][i] : 0.0f) * 2.0f + static_cast<float>(c);
    }
    IGraphics* createGraphics() override
    {
        // Counted so a test can show the adapter asks for the editor once.
        ++graphicsRequests;
        return mallocNew<FakeEditor>();
    }

    std::vector<std::string> events;
    std::thread::id          resetThread;
    int                      graphicsRequests = 0;
};

class Adapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostRecorder::clear();
        e     = myVSTEntryPoint<AdapterProbe>(&HostRecorder::callback);
        // The client sits behind the adapter object stored in e->object; the downcast holds
        // because the entry point was instantiated with AdapterProbe.
        probe = static_cast<AdapterProbe*>(&static_cast<VSTClient*>(e->object)->client());
    }
    // Every test leaves closing to this, which is why TextsAreCutToTheHostLengths clears its
    // view's pointer.
    void TearDown() override { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f)
    {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
    void process(int frames)
    {
        // Both host inputs share one buffer of 1.0, and two outputs are always passed so any
        // layout up to 2-2 has somewhere to write.
        std::vector<float> in(frames, 1.0f), out0(frames), out1(frames);
        float* ins[2]  = {in.data(), in.data()};
        float* outs[2] = {out0.data(), out1.data()};
        e->processReplacing(e, ins, outs, frames);
    }

    AEffect*      e     = nullptr;
    AdapterProbe* probe = nullptr;
};

TEST_F(Adapter, ResetsWaitForTheNextProcessCallOnTheAudioThread)
{
    EXPECT_TRUE(probe->events.empty()) << "nothing runs on the audio side before the first process call";
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // 1 << 30 is far above the client's 512; the expected resets below still report 512.
    dispatch(effSetBlockSize, 0, 1 << 30);
    EXPECT_TRUE(probe->events.empty()) << "a reset ran on the control thread";

    // A separate thread gives an id that differs from the test thread where the dispatches ran.
    std::thread audio([&] { process(1000); });
    const std::thread::id audioId = audio.get_id();
    audio.join();
    // Three queued resets are applied in order before the first block: the initial one at 44100,
    // then one for the rate and one for the block size, both at 48000. Then 1000 frames split into
    // 512 + 488.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"reset 44100 512 2-2", "reset 48000 512 2-2",
                                                       "reset 48000 512 2-2", "process 512 at 0",
                                                       "process 488 at 512"}));
    EXPECT_EQ(probe->resetThread, audioId) << "the reset must run on the audio thread";

    probe->events.clear();
    // Value 0 switches the instance off, which queues one reset.
    dispatch(effMainsChanged, 0, 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, -1.0f); // refused
    dispatch(effSetBlockSize, 0, 0);                  // refused
    process(16);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"reset 48000 512 2-2", "process 16 at 0"}))
        << "switching off queues one reset; a bad sample rate or block size queues none";
}

TEST_F(Adapter, SpeakerArrangementPicksTheBestAcceptedLayout)
{
    // Each row gives the requested channels, the expected answer (1 only when the request is
    // itself a legal layout) and the layout the next reset reports.
    struct Row { int in, out; std::intptr_t answer; const char* layout; };
    // Requests outside the legal set still pick a layout while answering 0: 6-6 gives 2-2, 1-5
    // gives 1-2, 0-0 gives 1-1.
    const Row rows[] = {
        {1, 2, 1, "1-2"}, {2, 1, 1, "2-1"}, {1, 1, 1, "1-1"},
        {6, 6, 0, "2-2"}, {1, 5, 0, "1-2"}, {0, 0, 0, "1-1"},
    };
    for (const Row& r : rows) {
        VstSpeakerArrangementHead in{0, r.in}, out{0, r.out};
        EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out), r.answer)
            << r.in << " in, " << r.out << " out";
        probe->events.clear();
        process(4);
        ASSERT_GE(probe->events.size(), 2u);
        // The reset is logged just before its process entry, so the second-last event belongs to
        // this arrangement.
        EXPECT_EQ(probe->events[probe->events.size() - 2], std::string("reset 44100 512 ") + r.layout)
            << r.in << " in, " << r.out << " out";
    }
    VstSpeakerArrangementHead stereo{0, 2};
    // Value 0 stands for a null input arrangement pointer; both null cases are answered 0.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0) << "a null input arrangement";
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&stereo), nullptr), 0);
}

TEST_F(Adapter, BuffersAreConvertedAndSpareOutputsSilenced)
{
    VstSpeakerArrangementHead mono{0, 1}, stereo{0, 2};
    // The layout is now 2 in, 1 out, so host output channel 1 lies beyond it.
    dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&stereo), &mono); // 2 in, 1 out

    double  din[2][3] = {{0.25, 0.5, 1.0}, {9, 9, 9}}, dout[2][3] = {{5, 5, 5}, {5, 5, 5}};
    double* dins[2]  = {din[0], din[1]};
    double* douts[2] = {dout[0], dout[1]};
    e->processDoubleReplacing(e, dins, douts, 3);
    // 1.0 × 2 + 0 = 2.0 after the trip to float and back.
    EXPECT_EQ(dout[0][2], 2.0) << "double buffers reach the client as floats and come back";
    // dout[1] held 5 before the call.
    EXPECT_EQ(dout[1][0], 0.0) << "an output beyond the layout must be silenced";

    float  in[2][3] = {{0.25f, 0.5f, 1.0f}, {0, 0, 0}}, out[2][3] = {{1, 1, 1}, {3, 3, 3}};
    float* ins[2]  = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};
    e->process(e, ins, outs, 3);
    // 1 + 0.25 × 2 + 0 = 1.5: the client's result is added to the 1 already in the buffer.
    EXPECT_EQ(out[0][0], 1.5f) << "the accumulating call adds to the host's output";
    EXPECT_EQ(out[1][0], 3.0f) << "the accumulating call leaves spare outputs alone";

    float* inPlace[2] = {in[0], in[1]};
    // The same buffers serve as input and output: in[0][1] = 0.5 must be read before it is
    // overwritten with 0.5 × 2 = 1.0.
    e->processReplacing(e, inPlace, inPlace, 3);
    EXPECT_EQ(in[0][1], 1.0f) << "in-place processing reads the input before writing";
}

TEST_F(Adapter, TransportComesFromTheHostWhenItHasOne)
{
    VstTimeInfo time{};
    time.samplePos = 4096;
    time.tempo     = 90;
    time.flags     = kVstTempoValid | kVstTransportPlaying;
    HostRecorder::timeInfo() = &time;
    // 600 frames from 4096 split into 512 at 4096, then 88 at 4096 + 512 = 4608, so each part's
    // offset is added to the host position.
    process(600);
    HostRecorder::timeInfo() = nullptr;
    EXPECT_EQ(probe->events.back(), "process 88 at 4608");
    time.samplePos = std::numeric_limits<double>::quiet_NaN();
    HostRecorder::timeInfo() = &time;
    process(8);
    HostRecorder::timeInfo() = nullptr;
    EXPECT_EQ(probe->events.back(), "process 8 at 0") << "a non-finite position is taken as 0";
}

TEST_F(Adapter, TextsAreCutToTheHostLengths)
{
    // The view wraps the fixture's instance; text() reads an answer into a buffer of the given
    // size.
    PluginInstance view(e);
    // A 32-byte buffer keeps 31 characters and the terminator; the 8-byte label buffer keeps 7.
    EXPECT_EQ(view.text(effGetParamName, 0, 32), "A parameter name of forty chara");
    EXPECT_EQ(view.text(effGetParamLabel, 0, 8), "longlab");
    EXPECT_EQ(view.text(effGetEffectName, 0, 32), "A plug-in name longer than thir");
    EXPECT_EQ(view.text(effGetVendorString, 0, 64).size(), 63u);
    EXPECT_EQ(view.text(effGetProductString, 0, 64),
              std::string("A vendor whose name goes on and on, well past what any host shows").substr(0, 63));
    // Public version 1.2.3 is reported as 1230, both in the record and through
    // effGetVendorVersion.
    EXPECT_EQ(e->version, 1230);
    EXPECT_EQ(dispatch(effGetVendorVersion), 1230);
    view.e = nullptr; // the fixture closes it
}

TEST_F(Adapter, EditorIsMadeOnceOnFirstNeed)
{
    EXPECT_EQ(dispatch(effEditClose), 0) << "closing before any editor exists";
    EXPECT_EQ(probe->graphicsRequests, 0) << "closing must not make an editor";
    ERect* rect = nullptr;
    // The host passes the address of its ERect pointer; asking for the size is the first need, so
    // the editor is made here, as graphicsRequests shows below.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 1241);
    EXPECT_EQ(rect->bottom - rect->top, 671);
    int window = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &window), 1);
    // graphicsIfCreated returns the editor without making one.
    auto* editor = static_cast<FakeEditor*>(probe->graphicsIfCreated());
    EXPECT_EQ(editor->openedOn, &window) << "the host's window must reach the editor";
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent window";
    EXPECT_EQ(dispatch(effEditClose), 1);
    EXPECT_EQ(editor->closes, 1);
    EXPECT_EQ(probe->graphicsRequests, 1) << "createGraphics must be asked once";
    // Each graphicsAcquire is paired with the graphicsRelease that follows.
    EXPECT_EQ(probe->graphicsAcquire(), editor) << "once made, the editor is available to the audio thread";
    probe->graphicsRelease();
}

TEST(AdapterGesture, EditorGestureReachesTheHostCallback)
{
    // Clears calls left by earlier tests, so only this gesture's host calls are checked.
    HostRecorder::clear();
    AEffect* e      = myVSTEntryPoint<MorvaneClient>(&HostRecorder::callback);
    Client&  client = static_cast<VSTClient*>(e->object)->client();
    auto*    ratio  = dynamic_cast<FloatParameter*>(client.param(paramRatio));

    ratio->beginParamEdit();
    // 20 is Ratio's maximum (its display at normalised 1 is "20.00" in the dispatcher tests), so
    // the host is told 1.
    ratio->setFromGUI(20.0);
    ratio->endParamEdit();

    std::vector<std::string> seen;
    for (const HostCall& c : HostRecorder::calls()) {
        EXPECT_EQ(c.effect, e) << "the host callback must name the instance";
        seen.push_back(std::to_string(c.opcode) + " " + std::to_string(c.index) + " " + std::to_string(c.opt));
    }
    // Host opcodes are compared as numbers, and index 3 is paramRatio.
    EXPECT_EQ(seen, (std::vector<std::string>{"43 3 0.000000", "0 3 1.000000", "44 3 0.000000"}))
        << "expected begin edit, automate to 1, end edit on parameter 3";
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

} // namespace
