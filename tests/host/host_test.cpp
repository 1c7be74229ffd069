// morvane-host, run as a program: info and process on the built plug-in and on
// a compressor nobody here wrote (Debian's zam-plugins).
#include "support/hostrun.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The test that uses this path asserts the file exists first, so a machine without zam-plugins
// fails with an install hint rather than a load error.
const std::string kZamCompressor = "/usr/lib/vst/ZamCompX2-vst.so";

// Holds a whole WAV file read into memory; frames() gives 0 when channels is 0, which is the case
// after a failed read, so it never divides by zero.
struct Audio
{
    int                channels = 0, rate = 0;
    std::vector<float> samples; // interleaved
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
};

// When the file cannot be opened, this returns an empty Audio with channels 0, so size and frame
// comparisons in the tests fail instead of crashing.
Audio readWav(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    Audio    a;
    if (!f)
        return a;
    a.channels = info.channels;
    a.rate     = info.samplerate;
    // One float per sample of every channel: for 2 s of stereo at 44100 Hz this is 88200 × 2 =
    // 176400 floats.
    a.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
}

/// Root mean square of channel `c` over frames [from, to).
double rms(const Audio& a, int c, long from, long to)
{
    // Needs from < to, since equal bounds give 0/0; sample i of channel c sits at index i ×
    // channels + c in the interleaved data.
    double sum = 0;
    for (long i = from; i < to; ++i) {
        const double x = a.samples[static_cast<std::size_t>(i * a.channels + c)];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

class MorvaneHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory name joins the process id and the test's name, so concurrent test
        // processes and different tests never share a folder; TearDown deletes it.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("morvane-host-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        signal = (dir / "signal.wav").string();
        // Each test gets a fresh 2 s signal; a failed ASSERT here skips the test body.
        const HostRun g = runHost("generate " + signal + " --seconds 2");
        ASSERT_EQ(g.exitCode, 0) << g.output;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string           signal;
};

TEST_F(MorvaneHost, InfoShowsWhatAHostSeesOfMorvane)
{
    const HostRun r = runHost(std::string("info ") + MORVANE_PLUGIN_PATH);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Each entry must appear as an exact substring of the output, including its column spacing.
    for (const char* line : {"identifier      Mrvn (0x4d72766e)", "version         2010", "flags           0x1011",
                             "programs        1", "parameters      12", "inputs          2", "outputs         2",
                             "initial delay   0", "effect name     Morvane", "vendor          Velnora",
                             "product         Velnora Morvane", "category        1 (effect)", "VST version     2400",
                             "Detector Highpass", "1000.00  ms", "0     Default   (current)"})
        EXPECT_NE(r.output.find(line), std::string::npos) << "info lacks '" << line << "':\n" << r.output;
}

TEST_F(MorvaneHost, LoadsAndRunsACompressorNobodyHereWrote)
{
    ASSERT_TRUE(std::filesystem::exists(kZamCompressor)) << kZamCompressor << " is missing: install zam-plugins";
    const HostRun info = runHost("info " + kZamCompressor);
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("effect name     ZamCompX2"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Threshold"), std::string::npos) << info.output;

    const std::string out = (dir / "zam.wav").string();
    // A block of 300 frames does not divide the signal's length, so the last block is partial and
    // the frame-count check below covers it.
    const HostRun p = runHost("process " + kZamCompressor + " " + signal + " " + out + " --block 300 --set Threshold=0.3");
    ASSERT_EQ(p.exitCode, 0) << p.output;
    const Audio in = readWav(signal), compressed = readWav(out);
    ASSERT_EQ(compressed.frames(), in.frames()) << "every input frame must come out";
    ASSERT_EQ(compressed.channels, 2);
    // 0.5 s to 1 s is the loud passage (-3 dBFS); its second half has settled.
    const long from = in.rate * 3 / 4, to = in.rate;
    for (int c = 0; c < 2; ++c)
        EXPECT_LT(rms(compressed, c, from, to), 0.7 * rms(in, c, from, to))
            << "the compressor did not reduce the loud passage on channel " << c;
}

TEST_F(MorvaneHost, BypassedMorvaneGivesTheInputBackBitForBit)
{
    struct Row { const char* options; int rate; };
    // Block sizes of 37 and 512 do not divide the signal's length, and the 48000 row expects the
    // output's header to follow --rate while the samples stay identical to the input's.
    const Row rows[] = {{"--block 1000", 44100}, {"--block 37 --rate 48000", 48000}, {"--block 512", 44100}};
    for (const Row& row : rows) {
        // Every row writes the same file and overwrites the previous row's output.
        const std::string out = (dir / "bypass.wav").string();
        const HostRun p = runHost(std::string("process ") + MORVANE_PLUGIN_PATH + " " + signal + " " + out + " " +
                              row.options + " --set on/off=0");
        ASSERT_EQ(p.exitCode, 0) << p.output;
        const Audio in = readWav(signal), bypassed = readWav(out);
        EXPECT_EQ(bypassed.rate, row.rate) << row.options;
        ASSERT_EQ(bypassed.samples.size(), in.samples.size()) << row.options;
        // Compares whole float vectors, so a single changed bit in any sample fails the row.
        EXPECT_TRUE(bypassed.samples == in.samples) << "bypassed audio differs from the input with " << row.options;
    }
}

TEST_F(MorvaneHost, BadCommandLinesAreRefusedWithAReason)
{
    const std::string plugin = MORVANE_PLUGIN_PATH, out = (dir / "x.wav").string();
    struct Row { std::string arguments; const char* reason; };
    // Each row pairs a command line with a substring its output must contain; the run must also
    // end with a nonzero exit code.
    const Row rows[] = {
        {"", "usage"},
        {"frobnicate", "unknown command"},
        {"info", "usage"},
        {"info /nonexistent/plugin.so", "nonexistent"},
        {"process " + plugin + " " + signal, "usage"},
        {"process " + plugin + " " + signal + " " + out + " --block 0", "--block"},
        {"process " + plugin + " " + signal + " " + out + " --rate -5", "--rate"},
        {"process " + plugin + " " + signal + " " + out + " --set Nope=0.5", "no parameter named 'Nope'"},
        {"process " + plugin + " " + signal + " " + out + " --set 0.5", "--set"},
        {"process " + plugin + " " + signal + " " + out + " --set 12=0.5", "no parameter named '12'"},
        {"process " + plugin + " /nonexistent.wav " + out, "cannot read"},
        {"generate " + out + " --seconds 0", "--seconds"},
        {"bench", "usage"},
        {"bench " + plugin + " --repetitions 0", "--repetitions"},
        {"bench " + plugin + " --seconds 0", "--seconds"},
        {"bench " + plugin + " --zam", "--zam"},
        {"bench " + plugin + " --seconds 1 --zam /usr/lib/vst/ZamComp-vst.so", "not a stereo effect"},
        {"bench /nonexistent/plugin.so --seconds 1", "nonexistent"},
    };
    for (const Row& row : rows) {
        const HostRun r = runHost(row.arguments);
        EXPECT_NE(r.exitCode, 0) << "'" << row.arguments << "' was accepted";
        EXPECT_NE(r.output.find(row.reason), std::string::npos)
            << "'" << row.arguments << "' should say " << row.reason << ", said:\n" << r.output;
    }
}

} // namespace
