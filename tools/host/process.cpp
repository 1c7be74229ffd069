// process: runs a WAV file through a plug-in's processReplacing in host blocks
// and writes the result as a 32-bit float WAV file. A mono file feeds every
// plug-in input; otherwise input c takes channel c of the file (silence where
// the file has fewer channels). The output file has one channel per plug-in output.
#include "commands.h"
#include "options.h"
#include "plugin.h"

#include <sndfile.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct ProcessOptions
{
    std::string plugin, input, output;
    long        block = 512;
    // Rate 0 means the input file's own rate is used.
    double      rate  = 0.0; // 0: the input file's rate
    // Settings keep their command-line order and are applied in it, so a later --set of the same
    // parameter wins.
    std::vector<std::pair<std::string, double>> settings;
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "morvane-host: %s\n", message.c_str());
    return 1;
}

// Options may come before, between or after the three positional arguments. An unknown argument
// beginning with "--" is an error, but a bare "--" counts as positional. The function returns
// false with `error` set.
bool parseOptions(const Args& args, ProcessOptions& o, std::string& error)
{
    // Positionals fill the plug-in, input and output paths in turn. Extra ones are counted but not
    // stored, so any count other than three ends in the usage message.
    std::string* const positional[] = {&o.plugin, &o.input, &o.output};
    std::size_t        positionals  = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue  = i + 1 < args.size();
        if (a == "--block") {
            if (!hasValue || !parseCount(args[++i], 1, 1 << 20, o.block))
                return error = "--block needs a whole number from 1 to 1048576", false;
        } else if (a == "--rate") {
            if (!hasValue || !parseNumber(args[++i], o.rate) || o.rate <= 0.0)
                return error = "--rate needs a positive number", false;
        } else if (a == "--set") {
            if (!hasValue)
                return error = "--set needs NAME_OR_INDEX=NORMALISED", false;
            const std::string& s  = args[++i];
            // The last '=' splits the key from the value, so a name may itself contain '='.
            // "Ratio=0.5" gives key "Ratio" and 0.5, and a leading '=' (an empty key) is rejected.
            const auto         eq = s.rfind('=');
            double             v;
            if (eq == std::string::npos || eq == 0 || !parseNumber(s.substr(eq + 1), v))
                return error = "--set needs NAME_OR_INDEX=NORMALISED, not '" + s + "'", false;
            o.settings.emplace_back(s.substr(0, eq), v);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return error = "unknown option " + a, false;
        } else {
            if (positionals < std::size(positional))
                *positional[positionals] = a;
            ++positionals;
        }
    }
    if (positionals != std::size(positional))
        return error = "usage: morvane-host process PLUGIN.so IN.wav OUT.wav [--block N] [--rate R] "
                       "[--set NAME_OR_INDEX=NORMALISED ...]",
               false;
    return true;
}

/// The parameter index a --set names: a whole number, or a parameter name.
int resolveParameter(const LoadedPlugin& plugin, const std::string& key)
{
    long index;
    // The key is tried as an index first, so "3" or "3.0" means index 3 whenever that index
    // exists. With no parameters the range is 0 to -1, nothing passes, and the name lookup
    // decides.
    if (parseCount(key, 0, plugin.effect()->numParams - 1L, index))
        return static_cast<int>(index);
    return plugin.findParameter(key);
}

// Closes its file when it leaves scope, so every early return in runProcess closes the files it
// opened.
struct SndFile
{
    SNDFILE* file = nullptr;
    ~SndFile()
    {
        if (file)
            sf_close(file);
    }
};

} // namespace

int runProcess(const Args& args)
{
    ProcessOptions o;
    std::string    error;
    if (!parseOptions(args, o, error))
        return fail(error);

    SF_INFO inInfo{};
    SndFile in;
    in.file = sf_open(o.input.c_str(), SFM_READ, &inInfo);
    if (!in.file)
        return fail("cannot read " + o.input + ": " + sf_strerror(nullptr));
    // --rate changes only what the plug-in is told and the output file's header; the samples
    // themselves are not resampled.
    const double rate = o.rate > 0.0 ? o.rate : inInfo.samplerate;

    auto plugin = LoadedPlugin::load(o.plugin, error);
    if (!plugin)
        return fail(error);
    AEffect*  e        = plugin->effect();
    const int nIn      = e->numInputs;
    const int nOut     = e->numOutputs;
    const int fileCh   = inInfo.channels;
    const int block    = static_cast<int>(o.block);
    // A plug-in with no inputs is accepted and gets no input buffers.
    if (nOut <= 0 || nIn < 0)
        return fail("the plug-in has no outputs");

    for (const auto& [key, value] : o.settings) {
        const int index = resolveParameter(*plugin, key);
        if (index < 0)
            return fail("no parameter named '" + key + "'");
        plugin->setParameter(index, static_cast<float>(value));
    }

    SF_INFO outInfo{};
    outInfo.samplerate = static_cast<int>(rate + 0.5);
    outInfo.channels   = nOut;
    outInfo.format     = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndFile out;
    out.file = sf_open(o.output.c_str(), SFM_WRITE, &outInfo);
    if (!out.file)
        return fail("cannot write " + o.output + ": " + sf_strerror(nullptr));
    // No PEAK chunk: it carries the time of writing, and the same input and
    // settings should give the same file, byte for byte.
    sf_command(out.file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    // The buffers are sized once for a full block. A shorter final read uses only its first n
    // frames.
    std::vector<float>  fileFrames(static_cast<std::size_t>(block) * fileCh);
    std::vector<float>  outFrames(static_cast<std::size_t>(block) * nOut);
    std::vector<std::vector<float>> inBuffers(nIn, std::vector<float>(block));
    std::vector<std::vector<float>> outBuffers(nOut, std::vector<float>(block));
    std::vector<float*> inPointers, outPointers;
    for (auto& b : inBuffers)
        inPointers.push_back(b.data());
    for (auto& b : outBuffers)
        outPointers.push_back(b.data());

    // Processing is started only after the parameters are set and the output file is open.
    plugin->start(rate, block);
    HostState& host     = hostState();
    sf_count_t total    = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(in.file, fileFrames.data(), block);
        if (got <= 0)
            break;
        const int n = static_cast<int>(got);
        for (int c = 0; c < nIn; ++c) {
            // A mono file feeds channel 0 to every input. Otherwise input c reads channel c, and
            // inputs beyond the file's channels get zeros, so a stereo file into four inputs
            // leaves inputs 2 and 3 silent.
            const int from = fileCh == 1 ? 0 : c;
            for (int i = 0; i < n; ++i)
                inBuffers[c][i] = from < fileCh ? fileFrames[static_cast<std::size_t>(i) * fileCh + from] : 0.0f;
        }
        // Called with the frames actually read, which can be fewer than the block size on the last
        // pass.
        e->processReplacing(e, inPointers.data(), outPointers.data(), n);
        // The plug-in's separate output channels are interleaved frame by frame for libsndfile.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < nOut; ++c)
                outFrames[static_cast<std::size_t>(i) * nOut + c] = outBuffers[c][i];
        if (sf_writef_float(out.file, outFrames.data(), n) != n)
            return fail("cannot write " + o.output);
        total += n;
        // The transport moves forward after each block. ppqPos is seconds times beats per second,
        // so 44100 frames at 44100 Hz and 120 beats per minute give 2.0.
        host.timeInfo.samplePos += n;
        host.timeInfo.ppqPos = host.timeInfo.samplePos / rate * host.timeInfo.tempo / 60.0;
    }
    plugin->stop();
    std::printf("processed %lld frames of %s at %g Hz in blocks of %d through %s into %s\n",
                static_cast<long long>(total), o.input.c_str(), rate, block, o.plugin.c_str(), o.output.c_str());
    return 0;
}
