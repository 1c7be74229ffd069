// What the open editor costs while audio plays: the plug-in's editor in a real
// X window, a child of a host's top-level window, and an audio thread calling
// the plug-in at real-time pace (48 kHz stereo, blocks of 512) with a signal
// whose level swings, so that every block moves the meter. Measured is the CPU
// time of every thread of the process except the audio thread (the editor's
// window thread, the drawing workers, this thread), per second of wall time.
//
//     xvfb-run -a -s "-screen 0 1600x1000x24" build/bench_editorcpu
//
// Argument: seconds per measuring phase. Phases with shared memory and with the
// plain XPutImage path alternate, three of each, the editor opened afresh for
// each; the counters give the median of each, in milliseconds of CPU per second
// of wall time, and their ratio. Only this process is counted: the X server's
// own work (reading the requests or the shared memory) is not. The machine is
// shared and noisy: compare figures of one run, or of runs taken in turn.
#include "framework/core/fpmode.h"
#include "framework/core/memory.h"
#include "framework/graphics/guigraphics.h"
#include "main/client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <vector>

// Xlib after the framework headers: its macros must not meet them.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate   = 48000.0;
constexpr int    kFrames = 512;
constexpr int    kRounds = 3;

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// A top-level window of the display, shown; destroyed with the object.
struct HostWindow
{
    Display* display = XOpenDisplay(nullptr);
    ::Window window  = 0;

    HostWindow(int width, int height)
    {
        if (!display)
            return;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                     BlackPixel(display, screen));
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify)
                break;
        }
    }
    ~HostWindow()
    {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    void* handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }
};

/// Calls the plug-in's process every 512 frames of 48 kHz, on time, until stopped.
class AudioThread
{
public:
    explicit AudioThread(MorvaneClient* client) : client_(client)
    {
        thread_ = std::thread([this] { run(); });
        while (!started_.load())
            std::this_thread::yield();
    }
    ~AudioThread()
    {
        stop_.store(true);
        thread_.join();
    }

    /// The audio thread's CPU time so far, in seconds.
    double cpuSeconds() const { return ::cpuSeconds(clock_); }

private:
    void run()
    {
        pthread_getcpuclockid(pthread_self(), &clock_);
        started_.store(true);
        FPControl          fpMode;
        std::vector<float> in0(kFrames), in1(kFrames), out0(kFrames), out1(kFrames);
        const float*       ins[2]  = {in0.data(), in1.data()};
        float*             outs[2] = {out0.data(), out1.data()};
        const auto         period  = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrames / kRate));
        auto               next    = Clock::now();
        long               frame   = 0;
        while (!stop_.load()) {
            // A 440 Hz tone whose level sweeps between -40 and -3 dBFS twice a second.
            for (int i = 0; i < kFrames; ++i, ++frame) {
                const double t     = static_cast<double>(frame) / kRate;
                const double level = std::pow(10.0, (-21.5 + 18.5 * std::sin(2.0 * M_PI * 2.0 * t)) / 20.0);
                in0[i] = in1[i] = static_cast<float>(level * std::sin(2.0 * M_PI * 440.0 * t));
            }
            client_->processAudioFromHost(ins, outs, kFrames, TimeInfo{});
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    MorvaneClient*    client_;
    clockid_t         clock_{};
    std::atomic<bool> started_{false}, stop_{false};
    std::thread       thread_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_EditorCpuWithAudio(benchmark::State& state)
{
    const double phaseSeconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        MorvaneClient* client = makeClient<MorvaneClient>();
        client->resetFromHost(kRate, kFrames, 2, 2);
        auto*       gui = static_cast<GUIGraphics*>(client->graphics());
        int         width = 0, height = 0;
        gui->getGUISize(&width, &height);
        HostWindow host(width, height);
        if (!host.display) {
            state.SkipWithError("no X display: run under xvfb-run");
            destroyFree(client);
            break;
        }

        std::vector<double> shared, plain;
        {
            AudioThread audio(client);
            for (int round = 0; round < 2 * kRounds; ++round) {
                const bool useSharedMemory = round % 2 == 0;
                gui->setX11WindowOptions(X11WindowOptions{useSharedMemory});
                if (!gui->openUI(host.handle())) {
                    state.SkipWithError("the editor window could not be opened");
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the first full redraw
                const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), audio0 = audio.cpuSeconds();
                const auto   wall0    = Clock::now();
                std::this_thread::sleep_for(std::chrono::duration<double>(phaseSeconds));
                const double process1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), audio1 = audio.cpuSeconds();
                const double wall     = std::chrono::duration<double>(Clock::now() - wall0).count();
                gui->closeUI();
                const double msPerSecond = 1000.0 * ((process1 - process0) - (audio1 - audio0)) / wall;
                (useSharedMemory ? shared : plain).push_back(msPerSecond);
            }
        }
        destroyFree(client);
        if (shared.empty() || plain.empty())
            break;
        state.SetIterationTime(2.0 * kRounds * phaseSeconds);
        state.counters["shm_ms_per_s"]      = median(shared);
        state.counters["putimage_ms_per_s"] = median(plain);
        state.counters["putimage_over_shm"] = median(plain) / median(shared);
    }
}
BENCHMARK(BM_EditorCpuWithAudio)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
