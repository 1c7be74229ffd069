// A browser launcher that records instead of starting anything: each call is
// kept in `launches` as the program followed by its argv.
//
//     RecordingLauncher recorder;             // installed until it goes out of scope
//     browseNoGC("https://example.org/");
//     // launches == {{"xdg-open", "xdg-open", "https://example.org/"}}
#pragma once

#include "framework/core/browser.h"

#include <string>
#include <vector>

/// Every launch recorded since the last RecordingLauncher was made.
inline std::vector<std::vector<std::string>> launches;

/// A ProgramLauncher that appends the call to `launches`.
inline void recordLaunch(const char* program, const char* const* argv)
{
    std::vector<std::string> call{program};
    for (const char* const* a = argv; *a; ++a)
        call.emplace_back(*a);
    launches.push_back(call);
}

/// Installs recordLaunch, with `launches` cleared, for the life of the object; then
/// puts the previous launcher back.
struct RecordingLauncher
{
    RecordingLauncher() : previous(setBrowserLauncher(recordLaunch)) { launches.clear(); }
    ~RecordingLauncher() { setBrowserLauncher(previous); }
    RecordingLauncher(const RecordingLauncher&)            = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;

    ProgramLauncher previous;
};
