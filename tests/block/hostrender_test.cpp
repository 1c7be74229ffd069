// The bundled command-line host renders a real WAV file through Morvane.so,
// and the file holds what the plug-in computes.
#include "pluginhost.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

/// Runs morvane-host with `args`; returns its exit status (-1 if it did not run).
int runHost(std::vector<std::string> args)
{
    args.insert(args.begin(), MORVANE_HOST_PATH);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, MORVANE_HOST_PATH, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/// A WAV file's channels, de-interleaved; empty when it cannot be read.
Signal readWav(const std::string& path, int& rate)
{
    SF_INFO  info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t   got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    Signal s(info.channels, std::vector<float>(static_cast<std::size_t>(got)));
    for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c)
            s[c][i] = frames[static_cast<std::size_t>(i) * info.channels + c];
    return s;
}

class HostRender : public testing::Test
{
protected:
    HostRender()
    {
        char pattern[] = "/tmp/morvane-render-XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "";
    }
    ~HostRender() override
    {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }

    std::string dir_;
};

} // namespace

TEST_F(HostRender, ProcessWritesWhatThePluginComputes)
{
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(runHost({"generate", path("in.wav"), "--seconds", "3", "--rate", "48000"}), 0);
    // Feed-forward detection, manual makeup at 0 dB: the loud passages come out
    // compressed, the quiet ones untouched.
    ASSERT_EQ(runHost({"process", MORVANE_PLUGIN_PATH, path("in.wav"), path("out.wav"), "--set", "7=1", "--set",
                       "10=1"}),
              0);

    int          inRate = 0, outRate = 0;
    const Signal in = readWav(path("in.wav"), inRate), out = readWav(path("out.wav"), outRate);
    ASSERT_EQ(in.size(), 2u);
    ASSERT_EQ(out.size(), 2u) << "the output file should have one channel per plug-in output";
    ASSERT_EQ(out[0].size(), in[0].size()) << "the output file is not as long as the input";
    EXPECT_EQ(outRate, inRate);

    HostedMorvane p;
    p.set(paramDetectorInput, 1.0);
    p.set(paramManualMakeup, 1.0);
    const Signal direct = p.process(in, 512);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(firstBitDifference(out[c], direct[c]), -1) << "the rendered file differs from the plug-in's output";

    // The generated signal alternates half seconds at -30 dBFS and -3 dBFS.
    const std::size_t quiet = framesOf(1.1), loud = framesOf(1.6), span = framesOf(0.3);
    EXPECT_NEAR(amplitudeToDb(peak(out[0], quiet, quiet + span) / peak(in[0], quiet, quiet + span)), 0.0, 0.01)
        << "the quiet passage should pass unchanged";
    EXPECT_LT(amplitudeToDb(peak(out[0], loud, loud + span) / peak(in[0], loud, loud + span)), -1.0)
        << "the loud passage should be compressed";
}
