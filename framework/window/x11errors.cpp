#include "framework/window/x11errors.h"

#include <algorithm>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace {

// ---- our connections ----------------------------------------------------------

constexpr int maxConnections = 64;

struct Connection
{
    std::atomic<Display*> display{nullptr};
    std::atomic<bool>     errorSeen{false};
};

Connection connections[maxConnections];

// ---- the handlers ours replaced -----------------------------------------------
// replaced[count - 1] is the one ours replaced when it last went in force. Each
// earlier entry is there because a handler was installed over ours and may hand
// errors on to it: ours then sits in the chain once more, and an error that
// passes ours for the n-th time on a thread goes on to replaced[count - n]. A
// handler that a host installs over ours and later takes away again leaves the
// list as it is. Entries are never cleared, so that a handler call that read
// ours just before it was restored away still has somewhere to go.

constexpr int maxReplaced = 8;

std::atomic<XErrorHandler> replaced[maxReplaced];
std::atomic<int>           replacedCount{0};
std::atomic<bool>          installing{false}; // between putting ours in force and noting what it replaced
thread_local int           passes = 0;        // how often the error being handled on this thread passed ours

std::mutex changing; // the connection count, installs and restores
int        openConnections = 0;
bool       moduleKept      = false;

int onXError(Display* display, XErrorEvent* event)
{
    for (Connection& c : connections)
        if (c.display.load() == display) {
            c.errorSeen.store(true);
            return 0;
        }
    // Another connection's: on to the handler ours replaced, known a moment
    // after ours went in force (no lock and no call in between).
    while (installing.load())
        std::this_thread::yield();
    const int           level = std::max(replacedCount.load() - 1 - passes, 0);
    const XErrorHandler next  = replaced[level].load();
    if (!next)
        return 0;
    ++passes;
    const int answer = next(display, event);
    --passes;
    return answer;
}

/// Keeps the module that holds onXError loaded for the rest of the process,
/// where a handler that may call it outlives our last connection.
void keepModuleLoaded()
{
    if (moduleKept)
        return;
    moduleKept = true;
    Dl_info module;
    if (dladdr(reinterpret_cast<void*>(&onXError), &module) && module.dli_fname)
        dlopen(module.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE); // never closed
}

/// Puts ours in force. Under `changing`.
void install()
{
    installing.store(true);
    const XErrorHandler before = XSetErrorHandler(onXError);
    const int           count  = replacedCount.load();
    if (before != onXError) { // else still in force from before (the module was kept)
        if (count < maxReplaced) {
            replaced[count].store(before);
            replacedCount.store(count + 1);
        } else {
            // Deep in the host's chain already: leave it as it is, where its
            // handlers hand our connections' errors on to ours.
            XSetErrorHandler(before);
        }
    }
    installing.store(false);
}

/// Puts back the handler ours replaced, if ours is still the one in force.
/// Under `changing`.
void restore()
{
    const int count = replacedCount.load();
    if (count == 0)
        return;
    // Xlib tells which handler is in force only by replacing it: if it is
    // another's, that one is out of force for the moment it takes to put it
    // back, and an error another thread meets then goes past it.
    const XErrorHandler current = XSetErrorHandler(replaced[count - 1].load());
    if (current == onXError) {
        replacedCount.store(count - 1);
        return;
    }
    XSetErrorHandler(current);
    keepModuleLoaded();
}

} // namespace

std::atomic<bool>* catchXErrorsOf(Display* display)
{
    std::lock_guard<std::mutex> lock(changing);
    for (Connection& c : connections)
        if (c.display.load() == nullptr) {
            c.errorSeen.store(false);
            c.display.store(display);
            if (openConnections++ == 0)
                install();
            return &c.errorSeen;
        }
    return nullptr;
}

void stopCatchingXErrorsOf(Display* display)
{
    std::lock_guard<std::mutex> lock(changing);
    for (Connection& c : connections)
        if (c.display.load() == display) {
            c.display.store(nullptr);
            if (--openConnections == 0)
                restore();
            return;
        }
}
