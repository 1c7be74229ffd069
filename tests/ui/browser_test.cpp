// browseNoGC: the address reaches the browser launcher as one untouched
// argument. No browser is started: a test double stands in for the launcher,
// and the real launcher runs a stand-in xdg-open found on a private PATH.
#include "framework/core/browser.h"
#include "support/recordedlaunches.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const awkwardAddresses[] = {
    "https://example.org/",
    "https://example.org/a b?q=\"x\"&r='y'",       // spaces and quotes
    "https://example.org/;rm -rf ~;echo $(id)`id`", // what a shell would run
    "https://example.org/\nsecond line\t|&<>*",    // control characters and redirections
    "-e --help",                                    // looks like options
};

TEST(Browser, TheAddressIsTheSingleArgumentOfXdgOpen)
{
    RecordingLauncher recorder;
    for (const char* url : awkwardAddresses) {
        launches.clear();
        browseNoGC(url);
        ASSERT_EQ(launches.size(), 1u) << url;
        EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", "xdg-open", url})) << "program, argv[0], the address";
    }
}

TEST(Browser, NoAddressStartsNothing)
{
    RecordingLauncher recorder;
    browseNoGC(nullptr);
    browseNoGC("");
    EXPECT_TRUE(launches.empty());
}

/// A private directory holding a stand-in xdg-open that writes its arguments,
/// one per line after their count, to a file; PATH finds it before any other.
struct StandInXdgOpen
{
    StandInXdgOpen()
    {
        char pattern[] = "/tmp/morvane-browser-XXXXXX";
        dir = mkdtemp(pattern);
        output = dir / "arguments";
        const std::filesystem::path script = dir / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                              << (dir / "partial").string() << "\"\n"
                              << "mv \"" << (dir / "partial").string() << "\" \"" << output.string() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1); // the stand-in comes first
    }
    ~StandInXdgOpen()
    {
        setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }

    /// The written arguments, waiting for the detached program up to five seconds.
    std::string waitForArguments() const
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(output); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(output);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir, output;
    std::string           savedPath;
};

TEST(Browser, TheRealLauncherPassesTheAddressUntouchedWithoutAShell)
{
    for (const char* url : {awkwardAddresses[1], awkwardAddresses[2]}) {
        StandInXdgOpen standIn;
        browseNoGC(url);
        EXPECT_EQ(standIn.waitForArguments(), std::string("1\n") + url + "\n")
            << "xdg-open must receive exactly one argument, the address as given";
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "the launcher left a child process for the host to reap";
    }
}

TEST(Browser, AMissingBrowserGoesUnnoticedAndLeavesNoProcessBehind)
{
    char pattern[] = "/tmp/morvane-nobrowser-XXXXXX";
    const std::string empty = mkdtemp(pattern);
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", empty.c_str(), 1);
    browseNoGC("https://example.org/");
    setenv("PATH", saved.c_str(), 1);
    rmdir(empty.c_str());
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the launcher left a child process for the host to reap";
}

} // namespace
