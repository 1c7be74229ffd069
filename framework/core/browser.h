// browseNoGC: hands a web address to the system's web browser. The address
// goes to xdg-open as its single argument, through fork and exec (never a
// shell), so no character of it is interpreted. Nothing is reported back: a
// browser that cannot be started goes unnoticed.
//
//     browseNoGC("https://example.org/manual");
#pragma once

/// Starts `program` with the argument list `argv` (argv[0] is the program name,
/// null-terminated) and does not wait for it.
using ProgramLauncher = void (*)(const char* program, const char* const* argv);

/// Opens `url` in the system's browser; null or empty does nothing.
void browseNoGC(const char* url);

/// Replaces the launcher browseNoGC uses (a test double, say); null restores the
/// one that forks and executes. Returns the previous launcher.
ProgramLauncher setBrowserLauncher(ProgramLauncher launcher);

/// The launcher browseNoGC uses by default: forks twice, so that nothing is left
/// to wait for, and executes `program` found on the PATH, with no inherited files
/// beyond standard input, output and error, which lead to /dev/null.
void launchProgramDetached(const char* program, const char* const* argv);
