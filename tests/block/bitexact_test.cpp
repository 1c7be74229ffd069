// The client's output, bit for bit, over a table of settings, layouts and host
// block sizes, under the plug-in's floating-point mode. Two checks:
//
//  - against a reference chain built from the classes' own per-sample methods
//    (PeakDetector::detect, Tube::getNextSample, MorvaneCompressor::getNextSample),
//    run in the order the client documents, sub-block for sub-block;
//  - against fingerprints of the output recorded from the per-sample chain
//    (see kRecorded).
#include "client/params.h"
#include "framework/core/fpmode.h"
#include "main/client.h"
#include "main/compressor.h"
#include "taliso/util/envelope.h"
#include "tube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <vector>

namespace {

using Signal = std::vector<std::vector<float>>;

constexpr double kRate   = 48000.0;
constexpr int    kFrames = 9600; // 0.2 s

/// Parameter values in their own units; applied through the host's normalised path.
struct Settings
{
    bool   feedForward  = false;
    bool   manualMakeup = false;
    double drive        = 0;
    double cutoff       = 0;
    double wetDry       = 100;
    bool   processing   = true;
    double threshold    = -30;
    double ratio        = 8;
    double attack       = 2;
    double release      = 150;
    double knee         = 3;
    double gainDb       = 6;
};

struct Row
{
    Settings    settings;
    int         automation; ///< 0: none; otherwise every parameter moves between host blocks, from this phase
    bool        badValues; ///< NaN, infinities and 1e30 in the input
    const char* why;
};

constexpr Settings kDefaults{.threshold = -6, .ratio = 4, .attack = 20, .release = 1000, .gainDb = 0};

// Cutoffs are 0, 80 or 150 Hz here: their sections are stable in float at 48 kHz.
constexpr Row kRows[] = {
    {kDefaults, 0, false, "defaults: feedback, automatic makeup"},
    {{.feedForward = true}, 0, false, "feed-forward, automatic makeup"},
    {{.feedForward = true, .manualMakeup = true, .cutoff = 80}, 0, false, "feed-forward compressing, 80 Hz"},
    {{.feedForward = true, .manualMakeup = true, .drive = 5, .cutoff = 150, .wetDry = 50}, 0, false,
     "full chain: feed-forward, 150 Hz, drive 5, 50 % wet"},
    {{.manualMakeup = true, .cutoff = 80}, 0, false, "feedback compressing, 80 Hz"},
    {{.manualMakeup = true, .drive = 10, .cutoff = 150}, 0, false, "feedback, 150 Hz, drive 10"},
    {{.drive = 5, .cutoff = 80, .wetDry = 0}, 0, true, "feedback, automatic makeup, all dry, bad input"},
    {{.feedForward = true, .drive = 10, .cutoff = 150, .wetDry = 50}, 0, false,
     "feed-forward, automatic makeup, drive 10, half wet"},
    {{.feedForward = true, .manualMakeup = true, .wetDry = 0}, 0, false, "feed-forward, all dry"},
    {{.manualMakeup = true, .drive = 5, .wetDry = 50, .knee = 0}, 0, false, "feedback, no knee, half wet"},
    {{.feedForward = true, .manualMakeup = true, .ratio = 1, .knee = 6}, 0, false, "ratio 1"},
    {{.feedForward = true, .drive = 5, .cutoff = 80, .processing = false}, 0, false, "bypass"},
    {kDefaults, 1, false, "automation from the defaults"},
    {{.feedForward = true, .cutoff = 150}, 6, false, "automation, another phase"},
    {kDefaults, 0, true, "bad input, defaults"},
    {{.feedForward = true, .manualMakeup = true, .drive = 5, .cutoff = 150, .wetDry = 50}, 0, true,
     "bad input, full chain"},
    {{.manualMakeup = true, .drive = 10, .cutoff = 80}, 0, true, "bad input, feedback through 80 Hz"},
};

// The 1 Hz detector high-pass: compared with the reference chain only.
constexpr Row kOneHertzRows[] = {
    {{.feedForward = true, .manualMakeup = true, .cutoff = 1}, 0, false, "feed-forward, 1 Hz"},
    {{.cutoff = 1, .wetDry = 50}, 0, true, "feedback, 1 Hz, bad input"},
};

struct Layout
{
    int inputs, outputs;
};
constexpr Layout kLayouts[]    = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
constexpr int    kHostBlocks[] = {1, 7, 512, 513, 4096};

/// Sets parameter `index` to `value` in its own unit, as a host sends it: a 32-bit normalised value.
void set(MorvaneClient& client, int index, double value)
{
    client.setParameterFromHost(index, static_cast<float>(paramToNormalized(index, value)));
}

void apply(MorvaneClient& client, const Settings& s)
{
    set(client, paramThreshold, s.threshold);
    set(client, paramAttack, s.attack);
    set(client, paramRelease, s.release);
    set(client, paramRatio, s.ratio);
    set(client, paramKnee, s.knee);
    set(client, paramGain, s.gainDb);
    set(client, paramDetectorHighpass, s.cutoff);
    set(client, paramDetectorInput, s.feedForward);
    set(client, paramDrive, s.drive);
    set(client, paramWetDry, s.wetDry);
    set(client, paramManualMakeup, s.manualMakeup);
    set(client, paramOnOff, s.processing);
}

/// Automation: host block `block` moves every parameter somewhere new.
void automate(MorvaneClient& client, int block)
{
    static constexpr double cutoffs[] = {0, 80, 150};
    const int k = block % 13;
    set(client, paramThreshold, -40.0 + 3.0 * k);
    set(client, paramAttack, k % 3 == 0 ? 0.001 : 0.5 * k);
    set(client, paramRelease, 20.0 + 37.0 * k);
    set(client, paramRatio, 1.0 + 1.5 * k);
    set(client, paramKnee, 0.5 * (k % 7));
    set(client, paramGain, 2.0 * (k % 5));
    set(client, paramDetectorHighpass, cutoffs[block % 3]);
    set(client, paramDetectorInput, block % 4 < 2);
    set(client, paramDrive, 2.5 * (block % 5));
    set(client, paramWetDry, 25.0 * (block % 5));
    set(client, paramManualMakeup, block % 6 < 3);
    set(client, paramOnOff, block % 11 != 5);
}

/// Material whose level swings between about -40 and +1 dBFS, different on each
/// channel, with denormals sprinkled in and, when asked, runs of non-finite and
/// huge samples.
Signal material(bool badValues)
{
    Signal        s(2, std::vector<float>(kFrames));
    std::uint32_t noise = 12345;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t     = i / kRate;
            const double level = ((i + 1700 * c) / 2400) % 3 == 0 ? 0.01 : ((i / 2400) % 3 == 1 ? 1.1 : 0.25);
            s[c][i] = static_cast<float>(level * (0.7 * std::sin(2 * M_PI * (110.0 + 70 * c) * t) +
                                                  0.3 * std::sin(2 * M_PI * 2500.0 * t + c) +
                                                  0.1 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5)));
            if (i % 997 == 0)
                s[c][i] = (i % 2 ? -1 : 1) * 3e-39f;
        }
    if (badValues) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        const float     bad[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, 1e-45f};
        for (int k = 0; k < 6; ++k) {
            std::fill(s[0].begin() + 2000 + 1200 * k, s[0].begin() + 2000 + 1200 * k + 20, bad[k]);
            s[1][2333 + 1200 * k] = bad[k];
        }
    }
    return s;
}

// ---- the reference: the chain of per-sample methods ------------------------------

float floatParam(const MorvaneClient& client, MorvaneParam name)
{
    return static_cast<float>(floatParameter(client, name).valueAtomic());
}
bool boolParam(const MorvaneClient& client, MorvaneParam name) { return boolParameter(client, name).valueAtomic(); }

/// Two channels of the chain the client documents, run one sample at a time
/// through each object's own virtual methods, reading the client's parameters.
class ReferenceChain
{
public:
    explicit ReferenceChain(const Layout& layout) : layout_(layout)
    {
        for (int c = 0; c < 2; ++c) {
            compressor[c].setSampleRate(kRate);
            compressor[c].setParams(100.0f, 400.0f, 0.5f, 4.0f, 0.1f);
            inputLevel[c].setSampleRate(kRate);
            autoGain[c].setSampleRate(kRate);
            autoGain[c].setEnvelope(1000.0f, 1000.0f);
            drive[c].setSampleRate(kRate);
        }
        compressor[0].linkStereo(&compressor[1]);
    }

    void processSubBlock(const MorvaneClient& client, const float* const* in, float** out, int frames)
    {
        const float threshold = floatParam(client, paramThreshold);
        const float attack    = floatParam(client, paramAttack);
        const float release   = floatParam(client, paramRelease);
        const float ratio     = floatParam(client, paramRatio);
        const float knee      = floatParam(client, paramKnee);
        const float gainDb    = floatParam(client, paramGain);
        const float makeup    = static_cast<float>(std::pow(10.0L, static_cast<long double>(gainDb / 20.0f)));
        const float cutoff    = floatParam(client, paramDetectorHighpass);
        const double wetDry   = floatParameter(client, paramWetDry).valueAtomic();
        for (int c = 0; c < 2; ++c) {
            compressor[c].setParams(attack, release, threshold, ratio, knee);
            compressor[c].setDetectorHighpass(cutoff);
            compressor[c].setDetectorMode(boolParam(client, paramDetectorInput));
            inputLevel[c].setEnvelope(attack, release);
            drive[c].setGainFactor(floatParam(client, paramDrive));
        }
        const int  n            = std::min(layout_.inputs, layout_.outputs);
        const bool manualMakeup = boolParam(client, paramManualMakeup);
        const bool processing   = boolParam(client, paramOnOff);
        const float mix = static_cast<float>(wetDry) / 100.0f;
        const float dry = 1.0f - mix;
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < frames; ++i) {
                const float x = in[c][i];
                if (!processing) {
                    inputLevel[c].detect(0.0f);
                    autoGain[c].detect(0.0f);
                    out[c][i] = x;
                    continue;
                }
                inputLevel[c].detect(x);
                const float t = drive[c].getNextSample(x);
                const float y = compressor[c].getNextSample(t);
                const float d = y == 0.0f ? 0.0001f : std::fabs(y);
                autoGain[c].detect(std::fabs(x) / d);
                const float wet = manualMakeup ? y * makeup : autoGain[c].getEnvelope() * y;
                out[c][i] = x * dry + wet * mix;
            }
        for (int c = n; c < layout_.outputs; ++c)
            std::fill(out[c], out[c] + frames, 0.0f);
    }

private:
    Layout                   layout_;
    MorvaneCompressor<float> compressor[2];
    PeakDetector<float>      inputLevel[2], autoGain[2];
    Tube                     drive[2];
};

// ---- running a row ---------------------------------------------------------------

struct Outputs
{
    Signal client, reference;
};

/// Runs the row's material through a fresh client (and, when asked, the reference
/// chain beside it) in host blocks of `hostBlock` frames.
Outputs render(const Row& row, const Layout& layout, int hostBlock, bool withReference)
{
    FPControl      fpMode;
    MorvaneClient* client = makeClient<MorvaneClient>();
    apply(*client, row.settings);
    client->resetFromHost(kRate, hostBlock, layout.inputs, layout.outputs);
    ReferenceChain reference(layout);

    const Signal in = material(row.badValues);
    Outputs      result{Signal(layout.outputs, std::vector<float>(kFrames, 7.0f)),
                        Signal(layout.outputs, std::vector<float>(kFrames, 7.0f))};
    std::vector<const float*> inPointers(layout.inputs);
    std::vector<float*>       outPointers(layout.outputs);
    int block = 0;
    for (int offset = 0; offset < kFrames; offset += hostBlock, ++block) {
        if (row.automation)
            automate(*client, block + row.automation);
        const int frames = std::min(hostBlock, kFrames - offset);
        for (int c = 0; c < layout.inputs; ++c)
            inPointers[c] = in[c].data() + offset;
        for (int c = 0; c < layout.outputs; ++c)
            outPointers[c] = result.client[c].data() + offset;
        client->processAudioFromHost(inPointers.data(), outPointers.data(), frames, TimeInfo{});
        if (!withReference)
            continue;
        // The reference splits host blocks as the client's base does.
        for (int sub = 0; sub < frames; sub += 512) {
            const int n = std::min(512, frames - sub);
            for (int c = 0; c < layout.inputs; ++c)
                inPointers[c] = in[c].data() + offset + sub;
            for (int c = 0; c < layout.outputs; ++c)
                outPointers[c] = result.reference[c].data() + offset + sub;
            reference.processSubBlock(*client, inPointers.data(), outPointers.data(), n);
        }
    }
    destroyFree(client);
    return result;
}

/// FNV-1a over the bytes of every output sample.
void fingerprint(std::uint64_t& hash, const Signal& out)
{
    for (const auto& channel : out) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(channel.data());
        for (std::size_t i = 0; i < channel.size() * sizeof(float); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
}

long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

void compareWithReference(const Row& row)
{
    for (const Layout& layout : kLayouts)
        for (int hostBlock : kHostBlocks) {
            SCOPED_TRACE(testing::Message() << row.why << ", layout " << layout.inputs << "-" << layout.outputs
                                            << ", host blocks of " << hostBlock);
            const Outputs out = render(row, layout, hostBlock, true);
            for (int c = 0; c < layout.outputs; ++c) {
                const long at = firstDifference(out.client[c], out.reference[c]);
                ASSERT_EQ(at, -1) << "output " << c << " first differs at frame " << at << ": client "
                                  << out.client[c][at] << ", per-sample chain " << out.reference[c][at];
            }
        }
}

// Fingerprints of every layout and host block size of each row of kRows, in
// order, made by the chain of per-sample methods (render's reference output):
// this test, run with the reference output in place of the client's,
// printed them. Rows 0, 1, 2, 4, 6, 8, 10, 11 and 14, whose output the drive
// stage does not reach (Drive 0 or all dry), keep the fingerprints first
// recorded from the per-sample client at commit af17b7a; the others were
// recorded again when the drive stage took its own correctly rounded
// arctangent in place of the C library's atanf.
constexpr std::uint64_t kRecorded[std::size(kRows)] = {
    0x388cf1e994ce09fu, 0x69f2b23886490c65u, 0x9aedaa24798acc97u, 0x45d5c4d43e242fb2u,
    0x455dc44783167f6eu, 0x57e0f38192bbee45u, 0xa4a930759500548cu, 0x345a5ee468b02f50u,
    0xe69a0697343e7740u, 0x6877db07de7533e7u, 0xdb6ff80c85e766dbu, 0xcdc99331005a7cc4u,
    0xec9cad2332797337u, 0x82944ab32800b05bu, 0x198900b92398766cu, 0xa54b293bfb7162e7u,
    0x48fbf7656a9e675au,
};

} // namespace

TEST(BitExactOutput, TheClientEqualsTheChainOfPerSampleMethods)
{
    for (const Row& row : kRows)
        compareWithReference(row);
}

TEST(BitExactOutput, TheClientEqualsThePerSampleChainAtOneHertz)
{
    for (const Row& row : kOneHertzRows)
        compareWithReference(row);
}

TEST(BitExactOutput, TheClientGivesTheRecordedOutput)
{
    for (std::size_t r = 0; r < std::size(kRows); ++r) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const Layout& layout : kLayouts)
            for (int hostBlock : kHostBlocks)
                fingerprint(hash, render(kRows[r], layout, hostBlock, false).client);
        EXPECT_EQ(hash, kRecorded[r]) << "row " << r << " (" << kRows[r].why << ") gave 0x" << std::hex << hash
                                      << "u";
    }
}
