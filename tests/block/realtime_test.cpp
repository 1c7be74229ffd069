// Real-time safety of the process callbacks: while the built plug-in processes
// audio, its thread neither allocates from the heap nor takes a mutex, also
// when the detector high-pass's cutoff moves. The client's block paths
// (feed-forward gains over a sub-block, the feedback recursion) are also run
// in this program directly.
//
// This program replaces the C heap entry points and the pthread lock functions
// with counting wrappers that forward to the C library. The plug-in, loaded with
// dlopen, binds to them like any other caller. A thread-local flag marks the
// stretch of the calling thread that plays the audio thread; only calls made
// inside it are counted. (Sanitizer builds bring their own allocator, so
// there the wrappers are left out and the tests skipped.)
#include "pluginhost.h"

#include "framework/core/fpmode.h"
#include "taliso/effect/gaincurve.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVANE_SANITIZED_BUILD 1
#endif

namespace {

thread_local bool      tAudioThread = false;
std::atomic<long>      gHeapCalls{0};
std::atomic<long>      gAllocations{0};
std::atomic<long>      gLocks{0};

/// What the audio thread did while it was marked.
struct Counts
{
    long heapCalls, allocations, locks;
};

/// Runs `work` as the audio thread and reports what it asked of the heap and of locks.
template <typename Work>
Counts onAudioThread(Work&& work)
{
    const long h = gHeapCalls.load(), a = gAllocations.load(), l = gLocks.load();
    tAudioThread = true;
    work();
    tAudioThread = false;
    return {gHeapCalls.load() - h, gAllocations.load() - a, gLocks.load() - l};
}

} // namespace

#ifndef MORVANE_SANITIZED_BUILD

// ---- counting wrappers ------------------------------------------------------------
// Default visibility, so that they reach the program's dynamic symbol table and
// the plug-in binds to them.
#define MORVANE_TEST_EXPORT __attribute__((visibility("default")))

namespace {

void countHeap(bool allocates)
{
    if (tAudioThread) {
        gHeapCalls.fetch_add(1, std::memory_order_relaxed);
        if (allocates)
            gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void countLock()
{
    if (tAudioThread)
        gLocks.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void  __libc_free(void*);

MORVANE_TEST_EXPORT void* malloc(std::size_t size)
{
    countHeap(true);
    return __libc_malloc(size);
}
MORVANE_TEST_EXPORT void* calloc(std::size_t count, std::size_t size)
{
    countHeap(true);
    return __libc_calloc(count, size);
}
MORVANE_TEST_EXPORT void* realloc(void* p, std::size_t size)
{
    countHeap(true);
    return __libc_realloc(p, size);
}
MORVANE_TEST_EXPORT void free(void* p)
{
    if (p)
        countHeap(false);
    __libc_free(p);
}
MORVANE_TEST_EXPORT void* memalign(std::size_t alignment, std::size_t size)
{
    countHeap(true);
    return __libc_memalign(alignment, size);
}
MORVANE_TEST_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countHeap(true);
    return __libc_memalign(alignment, size);
}
MORVANE_TEST_EXPORT int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    countHeap(true);
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
} // extern "C"

namespace {

/// The C library's own definition of `name`, looked up once.
template <typename Fn>
Fn real(std::atomic<Fn>& cache, const char* name)
{
    Fn fn = cache.load(std::memory_order_relaxed);
    if (!fn) {
        fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        cache.store(fn, std::memory_order_relaxed);
    }
    return fn;
}

using MutexFn   = int (*)(pthread_mutex_t*);
using RwlockFn  = int (*)(pthread_rwlock_t*);
using SpinFn    = int (*)(pthread_spinlock_t*);
using SemFn     = int (*)(sem_t*);
using CondFn    = int (*)(pthread_cond_t*, pthread_mutex_t*);

std::atomic<MutexFn>  gMutexLock, gMutexTryLock;
std::atomic<RwlockFn> gReadLock, gWriteLock, gTryReadLock, gTryWriteLock;
std::atomic<SpinFn>   gSpinLock;
std::atomic<SemFn>    gSemWait;
std::atomic<CondFn>   gCondWait;

} // namespace

extern "C" {
MORVANE_TEST_EXPORT int pthread_mutex_lock(pthread_mutex_t* m)
{
    countLock();
    return real(gMutexLock, "pthread_mutex_lock")(m);
}
MORVANE_TEST_EXPORT int pthread_mutex_trylock(pthread_mutex_t* m)
{
    countLock();
    return real(gMutexTryLock, "pthread_mutex_trylock")(m);
}
MORVANE_TEST_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* l)
{
    countLock();
    return real(gReadLock, "pthread_rwlock_rdlock")(l);
}
MORVANE_TEST_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* l)
{
    countLock();
    return real(gWriteLock, "pthread_rwlock_wrlock")(l);
}
MORVANE_TEST_EXPORT int pthread_rwlock_tryrdlock(pthread_rwlock_t* l)
{
    countLock();
    return real(gTryReadLock, "pthread_rwlock_tryrdlock")(l);
}
MORVANE_TEST_EXPORT int pthread_rwlock_trywrlock(pthread_rwlock_t* l)
{
    countLock();
    return real(gTryWriteLock, "pthread_rwlock_trywrlock")(l);
}
MORVANE_TEST_EXPORT int pthread_spin_lock(pthread_spinlock_t* l)
{
    countLock();
    return real(gSpinLock, "pthread_spin_lock")(l);
}
MORVANE_TEST_EXPORT int sem_wait(sem_t* s)
{
    countLock();
    return real(gSemWait, "sem_wait")(s);
}
MORVANE_TEST_EXPORT int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    countLock();
    return real(gCondWait, "pthread_cond_wait")(c, m);
}
} // extern "C"

#undef MORVANE_TEST_EXPORT
#endif // MORVANE_SANITIZED_BUILD

namespace {

/// Host buffers made in advance, so that a process call inside the counted
/// stretch is all the plug-in's own work.
template <typename T>
class HostBuffers
{
public:
    HostBuffers(const AEffect* e, int frames)
        : in_(e->numInputs, std::vector<T>(frames)), out_(e->numOutputs, std::vector<T>(frames))
    {
        for (auto& c : in_)
            inPointers_.push_back(c.data());
        for (auto& c : out_)
            outPointers_.push_back(c.data());
    }

    /// Fills the inputs with the next stretch of a loud, changing signal.
    void fill()
    {
        for (std::size_t c = 0; c < in_.size(); ++c)
            for (T& v : in_[c]) {
                phase_ += 0.0731;
                v = static_cast<T>((0.2 + 0.7 * (static_cast<long>(phase_ / 300) % 2)) * std::sin(phase_ + c));
            }
    }

    T** in() { return inPointers_.data(); }
    T** out() { return outPointers_.data(); }

private:
    std::vector<std::vector<T>> in_, out_;
    std::vector<T*>             inPointers_, outPointers_;
    double                      phase_ = 0;
};

/// Processes `blocks` host blocks of `frames` frames with the plug-in's single-
/// or double-precision callback; the inputs are refilled between blocks, outside
/// the counted stretch. Returns what the process calls did.
template <typename T>
Counts processCounted(const HostedMorvane& p, int frames, int blocks)
{
    AEffect*       e = p.effect();
    HostBuffers<T> buffers(e, frames);
    Counts         total{0, 0, 0};
    for (int b = 0; b < blocks; ++b) {
        buffers.fill();
        const Counts c = onAudioThread([&] {
            if constexpr (std::is_same_v<T, float>)
                e->processReplacing(e, buffers.in(), buffers.out(), frames);
            else
                e->processDoubleReplacing(e, buffers.in(), buffers.out(), frames);
        });
        total = {total.heapCalls + c.heapCalls, total.allocations + c.allocations, total.locks + c.locks};
    }
    return total;
}

void skipInSanitizedBuilds()
{
#ifdef MORVANE_SANITIZED_BUILD
    GTEST_SKIP() << "sanitizer builds replace the allocator; counted in the plain build";
#endif
}

} // namespace

TEST(RealTime, TheCountersSeeWhatThePluginAllocatesAndLocks)
{
    skipInSanitizedBuilds();
    if (testing::Test::IsSkipped())
        return;
    HostedMorvane p;
    ASSERT_TRUE(p.loaded());
    processCounted<float>(p, 512, 1);

    // A parameter store takes the parameter's lock.
    const Counts store = onAudioThread([&] { p.set(paramRatio, 10.0); });
    EXPECT_GT(store.locks, 0) << "the lock counter does not see the plug-in's parameter lock";

    // Renaming the program copies the text onto the plug-in's heap.
    char         name[] = "a program name";
    const Counts rename = onAudioThread([&] { p.dispatch(effSetProgramName, 0, 0, name); });
    EXPECT_GT(rename.allocations, 0) << "the allocation counter does not see the plug-in's heap";
}

TEST(RealTime, MovingTheDetectorCutoffNeitherAllocatesNorLocks)
{
    skipInSanitizedBuilds();
    if (testing::Test::IsSkipped())
        return;
    HostedMorvane p;
    ASSERT_TRUE(p.loaded());
    processCounted<float>(p, 512, 1);

    // Every new cutoff redesigns both channels' high-pass sections on the audio thread.
    for (double hz : {100.0, 150.0, 0.0, 20.0, 37.5}) {
        SCOPED_TRACE(testing::Message() << "detector high-pass moved to " << hz << " Hz");
        p.set(paramDetectorHighpass, hz);
        const Counts moved = processCounted<float>(p, 512, 2);
        EXPECT_EQ(moved.heapCalls, 0) << "a cutoff change used the heap on the audio thread";
        EXPECT_EQ(moved.locks, 0) << "a cutoff change took a lock on the audio thread";
    }
}

TEST(RealTime, ProcessingNeitherAllocatesNorLocks)
{
    skipInSanitizedBuilds();
    if (testing::Test::IsSkipped())
        return;
    struct Case
    {
        int         param;
        double      value;
        int         inputs, outputs;
        const char* why;
    } const cases[] = {
        {paramOnOff, 1.0, 2, 2, "defaults"},
        {paramDetectorInput, 1.0, 2, 2, "feed-forward detection"},
        {paramManualMakeup, 1.0, 2, 2, "manual makeup"},
        {paramDrive, 10.0, 2, 2, "full drive"},
        {paramDetectorHighpass, 150.0, 2, 2, "detector high-pass at 150 Hz"},
        {paramWetDry, 40.0, 2, 2, "40 % wet"},
        {paramOnOff, 0.0, 2, 2, "bypass"},
        {paramOnOff, 1.0, 1, 2, "one input, two outputs"},
        {paramOnOff, 1.0, 2, 1, "two inputs, one output"},
    };
    const int hostBlocks[] = {512, 1000, 64, 1, 4096};
    for (const Case& c : cases) {
        for (int frames : hostBlocks) {
            SCOPED_TRACE(testing::Message() << c.why << ", host blocks of " << frames << " frames");
            HostedMorvane p({.inputs = c.inputs, .outputs = c.outputs});
            ASSERT_TRUE(p.loaded());
            p.set(c.param, c.value);
            // The first call applies the queued reset and the first cutoff.
            processCounted<float>(p, frames, 1);
            const int    blocks = std::max(4, 48000 / frames / 4);
            const Counts single = processCounted<float>(p, frames, blocks);
            const Counts wide   = processCounted<double>(p, frames, blocks);
            EXPECT_EQ(single.heapCalls, 0) << "single-precision processing used the heap";
            EXPECT_EQ(single.locks, 0) << "single-precision processing took a lock";
            EXPECT_EQ(wide.heapCalls, 0) << "double-precision processing used the heap";
            EXPECT_EQ(wide.locks, 0) << "double-precision processing took a lock";
        }
    }
}

TEST(RealTime, ParameterChangesFromTheHostCostTheAudioThreadNothing)
{
    skipInSanitizedBuilds();
    if (testing::Test::IsSkipped())
        return;
    HostedMorvane p;
    ASSERT_TRUE(p.loaded());
    processCounted<float>(p, 512, 1);
    // Every parameter moves between blocks, as automation does.
    for (int step = 0; step < 40; ++step) {
        for (int index = 0; index < numMorvaneParams; ++index)
            p.setNormalized(index, static_cast<float>((step * 7 + index * 3) % 11) / 10.0f);
        const Counts c = processCounted<float>(p, 256, 1);
        ASSERT_EQ(c.heapCalls, 0) << "processing after automation step " << step << " used the heap";
        ASSERT_EQ(c.locks, 0) << "processing after automation step " << step << " took a lock";
    }
}

TEST(RealTime, TheClientsBlockPathsNeitherAllocateNorLock)
{
    skipInSanitizedBuilds();
    if (testing::Test::IsSkipped())
        return;
    // Settings in their units: detection mode, threshold (dB), ratio, makeup, drive, wet/dry (%).
    struct Case
    {
        bool        feedForward;
        double      threshold, ratio;
        bool        manualMakeup;
        double      drive, wetDry;
        const char* why;
    } const cases[] = {
        {false, -6, 4, false, 0, 100, "defaults"},
        {true, -30, 8, true, 0, 100, "feed-forward compressing"},
        {false, -30, 8, false, 0, 100, "feedback compressing"},
        {true, -30, 8, true, 5, 50, "full chain"},
    };
    const double cutoffs[] = {0, 80, 150, 1, 37.5, 0}; // Hz
    auto set = [](MorvaneClient* client, int index, double value) {
        client->setParameterFromHost(index, paramToNormalized(index, value));
    };
    for (GainPath gainPath : {GainPath::automatic, GainPath::sse2})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.why << (gainPath == GainPath::sse2 ? ", SSE2 forced" : ", AVX2 if present"));
        forceGainPath(gainPath);
        FPControl      fpMode;
        MorvaneClient* client = makeClient<MorvaneClient>();
        set(client, paramDetectorInput, c.feedForward);
        set(client, paramThreshold, c.threshold);
        set(client, paramRatio, c.ratio);
        set(client, paramManualMakeup, c.manualMakeup);
        set(client, paramDrive, c.drive);
        set(client, paramWetDry, c.wetDry);
        client->resetFromHost(48000.0, 512, 2, 2);
        const Counts store = onAudioThread([&] { set(client, paramRatio, c.ratio); });
        ASSERT_GT(store.locks, 0) << "the lock counter does not see this program's own client";

        std::vector<std::vector<float>> in(2, std::vector<float>(512)), out(2, std::vector<float>(512));
        const float* ins[2]  = {in[0].data(), in[1].data()};
        float*       outs[2] = {out[0].data(), out[1].data()};
        double       phase   = 0;
        for (double cutoff : cutoffs) {
            // Each cutoff redesigns the high-pass sections on the audio thread.
            set(client, paramDetectorHighpass, cutoff);
            for (int block = 0; block < 8; ++block) {
                for (int ch = 0; ch < 2; ++ch)
                    for (float& v : in[ch]) {
                        phase += 0.0731;
                        v = static_cast<float>((0.05 + 0.9 * (static_cast<long>(phase / 200) % 2)) * std::sin(phase + ch));
                    }
                const Counts counts =
                    onAudioThread([&] { client->processAudioFromHost(ins, outs, 512, TimeInfo{}); });
                ASSERT_EQ(counts.heapCalls, 0) << "the block path used the heap at cutoff " << cutoff << " Hz";
                ASSERT_EQ(counts.locks, 0) << "the block path took a lock at cutoff " << cutoff << " Hz";
            }
        }
        destroyFree(client);
        forceGainPath(GainPath::automatic);
    }
}
