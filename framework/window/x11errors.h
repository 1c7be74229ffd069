// The X errors of the plug-in's own display connections. Xlib's default error
// handler ends the process, which is the host's: an error on one of our
// connections (a parent window that does not exist, a window the host
// destroyed under us, a shared-memory segment the server cannot attach) must
// only tell the window that its connection failed.
//
//     Display* display = XOpenDisplay(nullptr);
//     std::atomic<bool>* failed = catchXErrorsOf(display);
//     if (!failed) { XCloseDisplay(display); return; }  // too many connections open
//     ... XSync(display, False); if (failed->load()) ...
//     XSync(display, False);                             // the last errors come in
//     stopCatchingXErrorsOf(display);
//     XCloseDisplay(display);
//
// Xlib has one error handler for the whole process. Ours is in force only
// while one of our connections is open: the first installs it, and it hands
// the errors of every other connection on to the handler it replaced (Xlib's
// default included); the last puts that handler back. A host that has
// installed a handler of its own over ours in the meantime may hand errors on
// to ours: then ours stays where it is in that chain, and the module that
// holds it stays loaded for the rest of the process. Any thread may call both
// functions.
//
// Xlib's names come with this header: only the X11 backend's sources include it.
#pragma once

#include <X11/Xlib.h>

#include <atomic>

/// Starts catching the errors of `display`, a connection of our own just
/// opened: each sets the flag returned. Null when too many of our connections
/// are open; the caller then closes the display.
std::atomic<bool>* catchXErrorsOf(Display* display);

/// Stops catching the errors of `display`, once the errors of its last requests
/// have come in (XSync) and before XCloseDisplay.
void stopCatchingXErrorsOf(Display* display);
