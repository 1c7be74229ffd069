// Runs the built morvane-host as a program, as a user would from a shell, and
// keeps its exit code and everything it printed.
//
//     const HostRun run = runHost("info " MORVANE_PLUGIN_PATH);
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct HostRun
{
    int         exitCode; // -1 when it did not run or did not exit normally
    std::string output;   // stdout and stderr
};

/// Runs `environment morvane-host arguments` through the shell.
inline HostRun runHost(const std::string& arguments, const std::string& environment = "")
{
    const std::string command = environment + " " + MORVANE_HOST_PATH + " " + arguments + " 2>&1";
    FILE*             pipe    = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, "cannot start " + command};
    HostRun run{0, {}};
    char    chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        run.output.append(chunk, n);
    const int status = pclose(pipe);
    run.exitCode     = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
