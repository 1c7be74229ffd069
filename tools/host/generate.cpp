// generate: writes the stereo test signal of testsignal.h as a 32-bit float WAV.
#include "commands.h"
#include "options.h"
#include "testsignal.h"

#include <sndfile.h>

#include <cstdio>
#include <vector>

int runGenerate(const Args& args)
{
    std::string output;
    double      seconds = 4.0, rate = 44100.0;
    // Arguments are read left to right: an option takes the next argument as its value, and the
    // first plain argument is the output path. A second plain argument is a usage error. Usage and
    // option errors exit with 2, file errors with 1.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--seconds") {
            if (!hasValue || !parseNumber(args[++i], seconds) || seconds <= 0.0 || seconds > 3600.0) {
                std::fputs("morvane-host: --seconds needs a number above 0 and up to 3600\n", stderr);
                return 2;
            }
        } else if (args[i] == "--rate") {
            if (!hasValue || !parseNumber(args[++i], rate) || rate < 1000.0 || rate > 768000.0) {
                std::fputs("morvane-host: --rate needs a number from 1000 to 768000\n", stderr);
                return 2;
            }
        } else if (output.empty()) {
            output = args[i];
        } else {
            std::fputs("usage: morvane-host generate OUT.wav [--seconds S] [--rate R]\n", stderr);
            return 2;
        }
    }
    if (output.empty()) {
        std::fputs("usage: morvane-host generate OUT.wav [--seconds S] [--rate R]\n", stderr);
        return 2;
    }

    SF_INFO info{};
    // The rate is rounded to whole hertz, so 44100.4 becomes 44100 and 44100.5 becomes 44101.
    info.samplerate = static_cast<int>(rate + 0.5);
    info.channels   = 2;
    info.format     = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file   = sf_open(output.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "morvane-host: cannot write %s: %s\n", output.c_str(), sf_strerror(nullptr));
        return 1;
    }
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE); // no time stamp: the same signal, the same file
    // The frame count comes from the rounded rate and is truncated. The defaults, 4 s at 44100 Hz,
    // give 176400 frames.
    const long               frames  = static_cast<long>(seconds * info.samplerate);
    const std::vector<float> samples = testSignal(frames, info.samplerate);
    // The write counts only if every frame went out. The file is closed before the result is
    // reported, on both paths.
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!ok) {
        std::fprintf(stderr, "morvane-host: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("wrote %s: %g s of stereo test signal at %d Hz\n", output.c_str(), seconds, info.samplerate);
    return 0;
}
