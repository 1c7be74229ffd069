// bench: times Morvane against the compressors a Linux user would pick instead
// (Debian's ZamCompX2 from zam-plugins and LSP Compressor Stereo from
// lsp-plugins-vst) in one process, on one pinned core, on the same test signal
// (testsignal.h) at 48 kHz in host blocks of 512.
//
// Every plug-in gets one instance per Morvane setting; each instance runs the
// whole signal once to settle and once more to measure its RMS gain reduction,
// then the timed runs go round all instances in turn (A B C A B C ...) so that
// the machine's load changes hit every plug-in alike. A plug-in that is not
// installed is left out and named. The result is the median time per stereo
// frame and Morvane's ratio to the fastest peer per setting; the targets are
// printed beside the ratios, never enforced.
#include "commands.h"
#include "options.h"
#include "plugin.h"
#include "testsignal.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate  = 48000.0;
constexpr int    kBlock = 512;

/// One parameter value: as the plug-in shows it (found by bisection over the
/// normalised value), or as a normalised value (switches and choices).
struct Assignment
{
    const char* name;
    double      value;
    bool        normalised = false;
};

struct Setting
{
    const char*             name;
    double                  target; // Morvane's time over the fastest peer's, at most
    std::vector<Assignment> morvane;
};

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> kSettings = {
        {"defaults", 1.5, {}},
        {"feed-forward compressing",
         2.0,
         {{"Detector Highpass", 80.0}, {"Threshold", -30.0}, {"Ratio", 8.0}, {"Auto-Gain", 1.0, true},
          {"Gain", 0.0}, {"Detector Input", 1.0, true}}},
        {"full chain",
         2.0,
         {{"Detector Input", 1.0, true}, {"Detector Highpass", 150.0}, {"Drive", 5.0}, {"Auto-Gain", 1.0, true},
          {"Gain", 0.0}, {"Wet/Dry", 50.0}}},
        {"feedback compressing",
         3.0,
         {{"Detector Highpass", 80.0}, {"Threshold", -30.0}, {"Ratio", 8.0}, {"Detector Input", 0.0, true}}},
    };
    return kSettings;
}

/// A peer compressor, set to about -13 dB of RMS gain reduction on the test
/// signal whatever Morvane's setting; the same settings in every row.
struct Peer
{
    const char*             label;
    const char*             package;
    const char*             defaultPath;
    std::vector<Assignment> assignments;
};

const std::vector<Peer>& peers()
{
    static const std::vector<Peer> kPeers = {
        {"ZamCompX2",
         "zam-plugins",
         "/usr/lib/vst/ZamCompX2-vst.so",
         {{"Threshold", -22.0}, {"Ratio", 8.0}, {"Attack", 10.0}, {"Release", 80.0}, {"Knee", 0.0},
          {"Makeup", 0.0}}},
        {"LSP",
         "lsp-plugins-vst",
         "/usr/lib/vst/lsp-plugins/compressor-stereo.so",
         {{"al", -25.0}, {"cr", 8.0}, {"at", 10.0}, {"rt", 80.0}, {"mk", 0.0}}},
    };
    return kPeers;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "morvane-host: %s\n", message.c_str());
    return 1;
}

/// The number at the start of a parameter's display text ("-12.00", "-inf").
bool shownNumber(const LoadedPlugin& plugin, int index, double& out)
{
    const std::string text = plugin.parameterDisplay(index);
    char*             end  = nullptr;
    out                    = std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

/// Sets the parameter so that the plug-in shows `wanted`: bisection over the
/// normalised value, for a display that rises or falls with it.
bool setShown(const LoadedPlugin& plugin, int index, double wanted)
{
    double low = 0.0, high = 1.0, atLow, atHigh;
    plugin.setParameter(index, 0.0f);
    const bool lowOk = shownNumber(plugin, index, atLow);
    plugin.setParameter(index, 1.0f);
    if (!lowOk || !shownNumber(plugin, index, atHigh) || wanted < std::min(atLow, atHigh) ||
        wanted > std::max(atLow, atHigh))
        return false;
    const bool rising = atHigh >= atLow;
    for (int step = 0; step < 40; ++step) {
        const double middle = 0.5 * (low + high);
        double       shown;
        plugin.setParameter(index, static_cast<float>(middle));
        if (!shownNumber(plugin, index, shown))
            return false;
        ((shown < wanted) == rising ? low : high) = middle;
    }
    // The end whose display is nearer the wanted value.
    double shownLow, shownHigh;
    plugin.setParameter(index, static_cast<float>(low));
    shownNumber(plugin, index, shownLow);
    plugin.setParameter(index, static_cast<float>(high));
    shownNumber(plugin, index, shownHigh);
    if (std::fabs(shownLow - wanted) < std::fabs(shownHigh - wanted))
        plugin.setParameter(index, static_cast<float>(low));
    return true;
}

bool apply(const LoadedPlugin& plugin, const std::vector<Assignment>& assignments, std::string& error)
{
    for (const Assignment& a : assignments) {
        const int index = plugin.findParameter(a.name);
        if (index < 0)
            return error = std::string("no parameter named '") + a.name + "'", false;
        if (a.normalised)
            plugin.setParameter(index, static_cast<float>(a.value));
        else if (!setShown(plugin, index, a.value))
            return error = std::string("cannot show ") + a.name + " as " + std::to_string(a.value), false;
    }
    return true;
}

std::string trimmed(std::string s)
{
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

/// The assignments as the plug-in shows them, "Name=display label, ...".
std::string shownSettings(const LoadedPlugin& plugin, const std::vector<Assignment>& assignments)
{
    std::string s;
    for (const Assignment& a : assignments) {
        const int   index = plugin.findParameter(a.name);
        const std::string shown = trimmed(plugin.parameterDisplay(index));
        const std::string label = trimmed(plugin.parameterLabel(index));
        s += (s.empty() ? "" : ", ") + std::string(a.name) + "=" + shown + (label.empty() ? "" : " " + label);
    }
    return s.empty() ? "all parameters at their defaults" : s;
}

/// The test signal as the plug-ins take it, and room for what they give.
struct Signal
{
    long               frames;
    std::vector<float> in[2], out[2];
    std::vector<float> silence = std::vector<float>(kBlock), scratch = std::vector<float>(kBlock);

    explicit Signal(long n) : frames(n)
    {
        const std::vector<float> interleaved = testSignal(n, kRate);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<std::size_t>(n));
            out[c].resize(static_cast<std::size_t>(n));
            for (long i = 0; i < n; ++i)
                in[c][static_cast<std::size_t>(i)] = interleaved[static_cast<std::size_t>(2 * i + c)];
        }
    }

    /// Runs the whole signal through the plug-in in host blocks; the time it
    /// took. Inputs past the second (a side-chain) hear silence; outputs past
    /// the second go to a scratch buffer.
    Clock::duration run(const LoadedPlugin& plugin)
    {
        AEffect* e = plugin.effect();
        std::vector<float*> inputs(static_cast<std::size_t>(e->numInputs), silence.data());
        std::vector<float*> outputs(static_cast<std::size_t>(e->numOutputs), scratch.data());
        const auto start = Clock::now();
        for (long at = 0; at < frames; at += kBlock) {
            const int n = static_cast<int>(std::min<long>(kBlock, frames - at));
            for (std::size_t c = 0; c < 2; ++c) {
                inputs[c]  = in[c].data() + at;
                outputs[c] = out[c].data() + at;
            }
            e->processReplacing(e, inputs.data(), outputs.data(), n);
        }
        return Clock::now() - start;
    }

    /// The output's RMS level over the input's, both channels, in dB.
    double gainDb() const
    {
        double sumIn = 0.0, sumOut = 0.0;
        for (int c = 0; c < 2; ++c)
            for (long i = 0; i < frames; ++i) {
                const double x = in[c][static_cast<std::size_t>(i)], y = out[c][static_cast<std::size_t>(i)];
                sumIn += x * x;
                sumOut += y * y;
            }
        return 10.0 * std::log10(sumOut / sumIn);
    }
};

/// One plug-in in the race: an instance per setting, its times and gain reductions.
struct Contender
{
    std::string                                label, path, shown;
    std::vector<std::unique_ptr<LoadedPlugin>> instances;
    std::vector<std::vector<double>>           nsPerFrame; // per setting, one per timed run
    std::vector<double>                        gainDb;     // per setting

    double median(std::size_t setting) const
    {
        std::vector<double> v = nsPerFrame[setting];
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
};

/// Loads one instance per setting and settles it; false with `error` set on failure.
bool prepare(Contender& c, const std::vector<const std::vector<Assignment>*>& perSetting, Signal& signal,
             std::string& error)
{
    for (const std::vector<Assignment>* assignments : perSetting) {
        auto plugin = LoadedPlugin::load(c.path, error);
        if (!plugin)
            return false;
        if (plugin->effect()->numInputs < 2 || plugin->effect()->numOutputs < 2)
            return error = c.path + " is not a stereo effect", false;
        if (!(plugin->effect()->flags & effFlagsCanReplacing))
            return error = c.path + " has no processReplacing", false;
        if (!apply(*plugin, *assignments, error))
            return error = c.path + ": " + error, false;
        plugin->start(kRate, kBlock);
        signal.run(*plugin); // settles attack, release and makeup
        signal.run(*plugin);
        c.gainDb.push_back(signal.gainDb());
        if (c.shown.empty())
            c.shown = shownSettings(*plugin, *assignments);
        c.instances.push_back(std::move(plugin));
    }
    c.nsPerFrame.assign(perSetting.size(), {});
    return true;
}

/// Pins this thread, and the threads the plug-ins start from it, to one CPU:
/// `wanted`, or the highest-numbered CPU this process may use. The CPU, or -1.
int pin(long wanted)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    int cpu = -1;
    if (wanted >= 0)
        cpu = CPU_ISSET(static_cast<int>(wanted), &allowed) ? static_cast<int>(wanted) : -1;
    else
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed))
                cpu = i;
    if (cpu < 0)
        return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

struct BenchOptions
{
    std::string              morvane;
    std::vector<std::string> peerPaths; // per peer
    double                   seconds     = 4.0;
    long                     repetitions = 7;
    long                     cpu         = -1;
};

bool parseOptions(const Args& args, BenchOptions& o, std::string& error)
{
    for (const Peer& p : peers())
        o.peerPaths.push_back(p.defaultPath);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a        = args[i];
        const bool         hasValue = i + 1 < args.size();
        if (a == "--seconds") {
            if (!hasValue || !parseNumber(args[++i], o.seconds) || o.seconds < 0.05 || o.seconds > 600.0)
                return error = "--seconds needs a number from 0.05 to 600", false;
        } else if (a == "--repetitions") {
            if (!hasValue || !parseCount(args[++i], 1, 1000, o.repetitions))
                return error = "--repetitions needs a whole number from 1 to 1000", false;
        } else if (a == "--cpu") {
            if (!hasValue || !parseCount(args[++i], 0, CPU_SETSIZE - 1, o.cpu))
                return error = "--cpu needs a CPU number", false;
        } else if (a == "--zam" || a == "--lsp") {
            if (!hasValue)
                return error = a + " needs the path of the plug-in", false;
            o.peerPaths[a == "--zam" ? 0 : 1] = args[++i];
        } else if ((a.size() > 2 && a.compare(0, 2, "--") == 0) || !o.morvane.empty()) {
            return error = "unknown option " + a, false;
        } else {
            o.morvane = a;
        }
    }
    if (o.morvane.empty())
        return error = "usage: morvane-host bench MORVANE.so [--seconds S] [--repetitions N] [--cpu C] "
                       "[--zam PATH] [--lsp PATH]",
               false;
    return true;
}

} // namespace

int runBench(const Args& args)
{
    BenchOptions o;
    std::string  error;
    if (!parseOptions(args, o, error))
        return fail(error);

    const int cpu = pin(o.cpu);
    if (cpu < 0)
        return fail(o.cpu >= 0 ? "cannot run on CPU " + std::to_string(o.cpu) : "cannot pin to a CPU");

    Signal signal(static_cast<long>(o.seconds * kRate));
    if (signal.frames < kBlock)
        return fail("--seconds gives less than one block");

    std::printf("morvane-host bench: %g s of the test signal per run, %g Hz stereo in blocks of %d, %ld runs "
                "of every plug-in and setting interleaved, pinned to CPU %d\n\n",
                o.seconds, kRate, kBlock, o.repetitions, cpu);

    // Morvane first, then the peers that are installed.
    std::vector<Contender> contenders;
    std::vector<const std::vector<Assignment>*> morvaneSettings;
    for (const Setting& s : settings())
        morvaneSettings.push_back(&s.morvane);
    contenders.push_back({"Morvane", o.morvane, {}, {}, {}, {}});
    if (!prepare(contenders.back(), morvaneSettings, signal, error))
        return fail(error);
    std::printf("plug-ins\n  %-10s %s (settings per row below)\n", "Morvane", o.morvane.c_str());
    for (std::size_t p = 0; p < peers().size(); ++p) {
        const Peer&        peer = peers()[p];
        const std::string& path = o.peerPaths[p];
        if (!std::filesystem::exists(path)) {
            std::printf("  %-10s not installed (%s missing; Debian package %s): measured without it\n", peer.label,
                        path.c_str(), peer.package);
            continue;
        }
        Contender c{peer.label, path, {}, {}, {}, {}};
        const std::vector<const std::vector<Assignment>*> same(settings().size(), &peer.assignments);
        if (!prepare(c, same, signal, error))
            return fail(error);
        std::printf("  %-10s %s: %s\n", peer.label, path.c_str(), c.shown.c_str());
        contenders.push_back(std::move(c));
    }
    std::printf("\nMorvane's settings (Auto-Gain=yes: the manual makeup of Gain)\n");
    for (std::size_t s = 0; s < settings().size(); ++s)
        std::printf("  %-26s %s\n", settings()[s].name,
                    shownSettings(*contenders[0].instances[s], settings()[s].morvane).c_str());

    for (long r = 0; r < o.repetitions; ++r)
        for (std::size_t s = 0; s < settings().size(); ++s)
            for (Contender& c : contenders) {
                const auto took = std::chrono::duration<double, std::nano>(signal.run(*c.instances[s]));
                c.nsPerFrame[s].push_back(took.count() / static_cast<double>(signal.frames));
            }

    std::printf("\nns per stereo frame (median of %ld); ratio: Morvane's time over the fastest peer's\n", o.repetitions);
    std::printf("  %-26s", "setting");
    for (const Contender& c : contenders)
        std::printf(" %10s", c.label.c_str());
    std::printf(" %8s %8s\n", "ratio", "target");
    for (std::size_t s = 0; s < settings().size(); ++s) {
        std::printf("  %-26s", settings()[s].name);
        double best = 0.0;
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const double m = contenders[i].median(s);
            std::printf(" %10.1f", m);
            if (i > 0 && (best == 0.0 || m < best))
                best = m;
        }
        char target[16];
        std::snprintf(target, sizeof target, "<= %.1fx", settings()[s].target);
        if (best > 0.0) {
            const double ratio = contenders[0].median(s) / best;
            std::printf(" %7.2fx %8s  %s\n", ratio, target, ratio <= settings()[s].target ? "met" : "not met");
        } else {
            std::printf(" %8s %8s\n", "no peer", target);
        }
    }

    std::printf("\nRMS gain reduction in dB (output level over input level, whole signal, settled)\n");
    std::printf("  %-26s", "setting");
    for (const Contender& c : contenders)
        std::printf(" %10s", c.label.c_str());
    std::printf("\n");
    for (std::size_t s = 0; s < settings().size(); ++s) {
        std::printf("  %-26s", settings()[s].name);
        for (const Contender& c : contenders)
            std::printf(" %10.1f", c.gainDb[s]);
        std::printf("\n");
    }
    return 0;
}
