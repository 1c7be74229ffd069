// A host's process after it unloads Morvane.so: nothing of the module is left
// behind. Hosts unload a module once its last instance is gone, and their
// toolkits meet X errors in normal use, so the process's X error handler must
// not point into the module once it is gone; no thread, file, shared-memory
// segment or window of the module may outlive it either, nor (checked in the
// AddressSanitizer build) memory it allocated.
//
// Each case runs as a host would, in a process of its own, forked before
// anything of X or the module is touched: a crash is that case's failure, not
// the end of the program. The case's process reports to the test through its
// standard output: what the host's X error handler saw, "FAIL: ..." for each
// check that failed, and "done" when it came to its end; Xlib's default
// handler writes its report there too before it ends the process.
#include "support/hostwindow.h"
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Xlib after the framework headers: its macros must not meet them.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// ---- the case's own process ---------------------------------------------------

/// Writes one line to the test.
void say(const std::string& line)
{
    const std::string text = line + "\n";
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void check(bool ok, const std::string& what)
{
    if (!ok)
        say("FAIL: " + what);
}

/// The host's own X error handler. Like a toolkit's, it either keeps the errors
/// it sees (as an error trap does) or hands each on to the handler it replaced.
struct HostErrorHandler
{
    static inline std::atomic<int> seen{0};
    static inline bool             handsOn  = false;
    static inline XErrorHandler    replaced = nullptr;
    static inline bool             tells    = true; // says what it saw

    static int handle(Display* display, XErrorEvent* event)
    {
        ++seen;
        if (tells)
            say("host handler: error " + std::to_string(event->error_code));
        return handsOn && replaced ? replaced(display, event) : 0;
    }

    static void install(bool handOn)
    {
        handsOn  = handOn;
        replaced = XSetErrorHandler(handle);
    }

    /// Whether the host's handler is the process's.
    static bool inForce()
    {
        const XErrorHandler current = XSetErrorHandler(handle);
        XSetErrorHandler(current);
        return current == handle;
    }
};

/// A window id of the host's that names no window (any more).
void* missingWindow(const HostWindow& host)
{
    Display*       d    = host.display();
    const ::Window gone = XCreateSimpleWindow(d, host.window(), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XSync(d, False);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(gone));
}

/// An X error on the host's own connection: it destroys a window that does not exist.
void causeHostError(const HostWindow& host)
{
    Display* d = host.display();
    XDestroyWindow(d, static_cast<::Window>(reinterpret_cast<std::uintptr_t>(missingWindow(host))));
    XSync(d, False);
}

/// Whether Morvane.so is mapped in this process.
bool moduleMapped()
{
    void* handle = dlopen(MORVANE_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

/// Morvane.so, opened as a host opens a module.
class Module
{
public:
    Module() : handle_(dlopen(MORVANE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle_)
            say(std::string("FAIL: cannot load the module: ") + dlerror());
    }
    ~Module() { unload(); }

    Module(const Module&)            = delete;
    Module& operator=(const Module&) = delete;

    /// A new instance through the entry point.
    AEffect* instantiate() const
    {
        auto entry = handle_ ? reinterpret_cast<VSTPluginMainProc>(dlsym(handle_, "VSTPluginMain")) : nullptr;
        AEffect* effect = entry ? entry(&HostRecorder::callback) : nullptr;
        check(effect != nullptr, "the entry point made no instance");
        return effect;
    }

    void unload()
    {
        if (handle_)
            dlclose(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_;
};

std::intptr_t dispatch(AEffect* effect, std::int32_t opcode, void* ptr = nullptr)
{
    return effect ? effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f) : 0;
}

void openEditor(AEffect* effect, const HostWindow& host)
{
    check(dispatch(effect, effEditOpen, host.handle()) == 1, "the editor did not open");
    check(host.waitForChildren(1), "no editor window appeared in the host's window");
}

void closeEditor(AEffect* effect) { dispatch(effect, effEditClose); }

/// effEditClose, then effClose.
void closeInstance(AEffect* effect)
{
    closeEditor(effect);
    dispatch(effect, effClose);
}

/// Loads the module, opens an instance's editor in `host`, closes both and unloads.
void editorInAFreshLoad(const HostWindow& host)
{
    Module   module;
    AEffect* effect = module.instantiate();
    openEditor(effect, host);
    closeInstance(effect);
}

/// Causes an X error on the host's connection and checks that the host's handler
/// sees it once (`when`: at which step).
void checkHostSeesItsError(const HostWindow& host, const std::string& when)
{
    const int before = HostErrorHandler::seen;
    causeHostError(host);
    const int seen = HostErrorHandler::seen - before;
    check(seen == 1, when + ", the host's error reached its handler " + std::to_string(seen) + " times, not once");
}

/// Causes the X error on the host's connection that must end the process.
void endWithHostError(const HostWindow& host)
{
    causeHostError(host);
    say("FAIL: the X error on the host's connection did not end the process");
}

/// An editor of `effect` opened in a window that does not exist: the X error on
/// the plug-in's connection stays with the plug-in, and the editor does not open.
void checkOwnErrorStaysWithThePlugin(AEffect* effect, const HostWindow& host)
{
    const int before = HostErrorHandler::seen;
    check(dispatch(effect, effEditOpen, missingWindow(host)) == 0, "an editor opened in a window that does not exist");
    check(HostErrorHandler::seen == before, "the plug-in's own X error reached the host's handler");
}

int entriesIn(const char* folder)
{
    int count = 0;
    if (DIR* d = opendir(folder)) {
        while (const dirent* e = readdir(d))
            count += e->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

/// Shared-memory segments this process made that still exist.
int ownSharedSegments()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string   line;
    std::getline(table, line); // the column names
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, id, mode, size, creator;
        if (fields >> key >> id >> mode >> size >> creator && creator == getpid())
            ++count;
    }
    return count;
}

/// What the module could leave in the process: threads, open files (X connections, pipes),
/// shared-memory segments.
struct ProcessState
{
    int threads = entriesIn("/proc/self/task");
    int files   = entriesIn("/proc/self/fd") - 1; // less the listing's own
    int shared  = ownSharedSegments();

    bool operator==(const ProcessState&) const = default;
};

/// Checks that the unloaded module left nothing behind of what `before` counted,
/// no window in the host's window, and that it is unmapped (or, with `kept`, that
/// it stayed mapped).
void checkNothingLeft(const ProcessState& before, const std::vector<const HostWindow*>& hosts, bool kept = false)
{
    ProcessState after;
    // A joined thread leaves the process's list a moment after its join returns.
    waitUntil([&] { return (after = ProcessState()) == before; }, 5s);
    check(after.threads == before.threads, "threads left behind: " + std::to_string(after.threads - before.threads));
    check(after.files == before.files, "open files left behind: " + std::to_string(after.files - before.files));
    check(after.shared == before.shared, "shared-memory segments left behind: " +
                                             std::to_string(after.shared - before.shared));
    for (const HostWindow* host : hosts)
        check(host->childCount() == 0, "a window left in the host's window");
#if defined(__SANITIZE_ADDRESS__)
    // Memory the module allocated and nothing reaches any more: LeakSanitizer
    // writes what it found before the check.
    check(__lsan_do_recoverable_leak_check() == 0, "memory left behind that nothing reaches");
#endif
    check(moduleMapped() == kept, kept ? "the module was unmapped while the host's handler may still hand errors to it"
                                       : "the module is still mapped after its last dlclose");
}

// ---- the cases ------------------------------------------------------------------

// The host set no handler: after the unload, an error on its connection reaches
// Xlib's default handler, which reports it and ends the process with status 1.
void noHostHandler()
{
    HostWindow         host(320, 200);
    const ProcessState before;
    editorInAFreshLoad(host);
    checkNothingLeft(before, {&host});
    endWithHostError(host);
}

// The host set its handler first (as it does at start): while the editor is open,
// the plug-in's errors stay with the plug-in and the host's reach the host's
// handler; after the unload the host's handler is in force again.
void hostHandlerBeforeTheEditor()
{
    HostWindow host(320, 200);
    HostErrorHandler::install(false);
    const ProcessState before;
    {
        Module   module;
        AEffect* effect = module.instantiate();
        checkOwnErrorStaysWithThePlugin(effect, host);
        openEditor(effect, host);
        checkHostSeesItsError(host, "with the editor open");
        closeInstance(effect);
    }
    checkNothingLeft(before, {&host});
    check(HostErrorHandler::inForce(), "the host's handler is not in force after the unload");
    checkHostSeesItsError(host, "after the unload");
}

// The host set its handler over the plug-in's while the editor was open, and
// hands errors on to the plug-in's: the module stays mapped, so that chain stays
// valid, and ends in Xlib's default handler.
void hostHandlerOverThePlugins()
{
    HostWindow         host(320, 200);
    const ProcessState before;
    {
        Module   module;
        AEffect* effect = module.instantiate();
        openEditor(effect, host);
        HostErrorHandler::install(true);
        closeInstance(effect);
    }
    checkNothingLeft(before, {&host}, true);
    check(HostErrorHandler::inForce(), "the host's handler is not in force after the unload");
    endWithHostError(host);
}

// After the case above, an editor of the module that stayed opens again: the
// plug-in's handler goes in force over the host's, which hands errors on to the
// plug-in's earlier place in the chain. An error passes each handler once.
void editorAgainUnderTheHostsHandler()
{
    HostWindow host(320, 200);
    Module     module;
    AEffect*   effect = module.instantiate();
    openEditor(effect, host);
    HostErrorHandler::install(true);
    closeEditor(effect);
    openEditor(effect, host);
    checkOwnErrorStaysWithThePlugin(module.instantiate(), host);
    endWithHostError(host);
}

// A toolkit's error trap spans the editor's close and the unload: put in force
// over the plug-in's handler, it ends by putting back the handler it found.
// The plug-in's is then in force again, in the module that stayed loaded, and
// hands the host's errors on to the host's own handler.
void trapAroundTheUnload()
{
    HostWindow host(320, 200);
    HostErrorHandler::install(false);
    const ProcessState before;
    XErrorHandler      trapped = nullptr;
    {
        Module   module;
        AEffect* effect = module.instantiate();
        openEditor(effect, host);
        trapped = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        closeInstance(effect);
    }
    XSetErrorHandler(trapped);
    checkNothingLeft(before, {&host}, true);
    checkHostSeesItsError(host, "after the trap");
}

// Two instances (the module opened twice) with editors in two host windows: the
// first unload leaves the second editor's handler in place, the last takes it away.
void twoInstances()
{
    HostWindow first(320, 200), second(320, 200);
    HostErrorHandler::install(false);
    const ProcessState before;
    Module             moduleA, moduleB;
    AEffect*           a = moduleA.instantiate();
    AEffect*           b = moduleB.instantiate();
    openEditor(a, first);
    openEditor(b, second);

    closeInstance(a);
    moduleA.unload();
    check(moduleMapped(), "the module was unmapped while an instance of it was open");
    checkHostSeesItsError(first, "after the first unload");

    closeInstance(b);
    moduleB.unload();
    checkNothingLeft(before, {&first, &second});
    check(HostErrorHandler::inForce(), "the host's handler is not in force after the last unload");
    checkHostSeesItsError(second, "after the last unload");
}

// Load, editor, unload, three times: each load installs its handler afresh and
// each unload takes it away.
void threeCycles()
{
    HostWindow host(320, 200);
    HostErrorHandler::install(false);
    const ProcessState before;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        editorInAFreshLoad(host);
        checkNothingLeft(before, {&host});
        checkHostSeesItsError(host, "after unload " + std::to_string(cycle));
    }
}

// Two instances open and close their editors on two threads while the host's
// thread meets X errors of its own: each error reaches the host's handler once,
// whichever handler is in force at that moment.
void editorsOnTwoThreads()
{
    HostWindow first(320, 200), second(320, 200);
    HostErrorHandler::install(false);
    HostErrorHandler::tells = false;
    const ProcessState before;
    {
        Module            module;
        AEffect*          instances[2] = {module.instantiate(), module.instantiate()};
        const HostWindow* windows[2]   = {&first, &second};
        std::atomic<int>  running{2};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                for (int round = 0; round < 10; ++round) {
                    check(dispatch(instances[i], effEditOpen, windows[i]->handle()) == 1, "the editor did not open");
                    closeEditor(instances[i]);
                }
                --running;
            });
        int caused = 0;
        while (running.load() > 0) {
            causeHostError(first);
            ++caused;
        }
        for (std::thread& t : threads)
            t.join();
        check(HostErrorHandler::seen == caused, std::to_string(caused) + " errors on the host's connection, " +
                                                    std::to_string(HostErrorHandler::seen) +
                                                    " seen by its handler");
        check(HostErrorHandler::inForce(), "the host's handler is not in force after the editors closed");
        for (AEffect* effect : instances)
            closeInstance(effect);
    }
    checkNothingLeft(before, {&first, &second});
    checkHostSeesItsError(first, "after the unload");
}

// ---- the test's side --------------------------------------------------------------

/// How a case's process ended and what it wrote.
struct Ending
{
    bool        exited   = false; // by exit(), with `status`
    int         status   = -1;
    int         signal   = 0;     // or by this signal
    bool        timedOut = false;
    std::string output;

    int linesStartingWith(const std::string& start) const
    {
        std::istringstream lines(output);
        int                count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.rfind(start, 0) == 0;
        return count;
    }
    std::string failures() const
    {
        std::istringstream lines(output);
        std::string        out;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("FAIL: ", 0) == 0)
                out += line.substr(6) + "\n";
        return out;
    }
};

/// Runs `scenario` in a forked process whose standard output and error come
/// back here; it says "done" and exits 0 if the scenario returns.
Ending runAlone(void (*scenario)(), std::chrono::seconds limit = 120s)
{
    Ending ending;
    int    fds[2];
    if (pipe(fds) != 0)
        return ending;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        // A runtime that starts a thread of its own with the process's first
        // other thread (ThreadSanitizer's) has it before the case counts threads.
        std::thread([] {}).join();
        // The test program's exit-time work (its static objects, some with threads
        // that only the parent has) is not the case's: an exit() here, as Xlib's
        // default handler's, ends the process with its status and nothing else.
        on_exit([](int status, void*) { _exit(status); }, nullptr);
        scenario();
        say("done");
        _exit(0);
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd     p{fds[0], POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                  std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ending.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char          buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        ending.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ending.exited = WIFEXITED(status);
    ending.status = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

struct Case
{
    const char* name;
    void (*scenario)();
    bool        xlibDefaultEnds; // the last error ends the process through Xlib's default handler
    int         hostSightings;   // errors the host's handler saw in all
    const char* why;
};

constexpr Case cases[] = {
    {"NoHostHandler", noHostHandler, true, 0,
     "with no handler of the host's, the error after the unload must reach Xlib's default handler"},
    {"HostHandlerBeforeTheEditor", hostHandlerBeforeTheEditor, false, 2,
     "the host's handler must see its errors while the editor is open and after the unload, once each"},
    {"HostHandlerOverThePlugins", hostHandlerOverThePlugins, true, 1,
     "the host's handler hands its error on to the plug-in's, which must still be there after the unload"},
    {"EditorAgainUnderTheHostsHandler", editorAgainUnderTheHostsHandler, true, 1,
     "reinstalled over the host's handler that hands on to it, the plug-in's must pass an error on, not in a loop"},
    {"ErrorTrapAroundTheUnload", trapAroundTheUnload, false, 1,
     "the plug-in's handler, back in force after the trap, must hand the host's error on to the host's handler"},
    {"TwoInstancesUnloadedOneAfterTheOther", twoInstances, false, 2,
     "the host's handler must see an error after each unload, once"},
    {"ThreeLoadEditorUnloadCycles", threeCycles, false, 3,
     "the host's handler must see an error after each of three unloads, once"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ModuleUnload : public ::testing::TestWithParam<Case>
{
};

void expectEnding(const Ending& e, bool xlibDefaultEnds)
{
    ASSERT_FALSE(e.timedOut) << "the host's process hung; it wrote:\n" << e.output;
    ASSERT_EQ(e.signal, 0) << "the host's process crashed (signal " << e.signal << "); it wrote:\n" << e.output;
    EXPECT_EQ(e.failures(), "") << "it wrote:\n" << e.output;
    if (xlibDefaultEnds) {
        EXPECT_TRUE(e.exited && e.status == 1) << "Xlib's default handler ends the process with status 1; it wrote:\n"
                                               << e.output;
        EXPECT_EQ(e.linesStartingWith("X Error of failed request"), 1) << "Xlib's default handler's report; it wrote:\n"
                                                                       << e.output;
    } else {
        EXPECT_TRUE(e.exited && e.status == 0) << "it wrote:\n" << e.output;
        EXPECT_EQ(e.linesStartingWith("done"), 1) << "the case did not come to its end; it wrote:\n" << e.output;
    }
}

TEST_P(ModuleUnload, LeavesNothingBehindInTheHostsProcess)
{
    const Case&  c = GetParam();
    const Ending e = runAlone(c.scenario);
    expectEnding(e, c.xlibDefaultEnds);
    EXPECT_EQ(e.linesStartingWith("host handler: "), c.hostSightings) << c.why << "; it wrote:\n" << e.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleUnload, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ModuleUnloadConcurrent, EditorsOpenAndCloseOnTwoThreadsWhileTheHostMeetsErrors)
{
    expectEnding(runAlone(editorsOnTwoThreads), false);
}

} // namespace
