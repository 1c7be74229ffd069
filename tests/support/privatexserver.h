// X servers of the test program's own. Test programs run at once under one
// virtual server, where the windows of other programs could cover ours, take
// the pointer events we synthesise and hide our pixels. PrivateXServer,
// registered as a global test environment, starts a private Xvfb before the
// first test, points DISPLAY at it (child processes the tests start find it
// there too) and stops it after the last test. Without Xvfb the tests use
// $DISPLAY as it is. ScopedXServer does the same for one test, with the
// server arguments it needs (no shared memory, another depth).
//
//     [[maybe_unused]] ::testing::Environment* const privateXServer =
//         ::testing::AddGlobalTestEnvironment(new PrivateXServer);
//
//     ScopedXServer server({"-screen", "0", "320x240x16"});
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

/// An Xvfb started with `arguments`, stopped when the object goes.
class XvfbProcess
{
public:
    explicit XvfbProcess(std::vector<std::string> arguments)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"};
            args.insert(args.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            const int devnull = open("/dev/null", 0);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number and a newline once it accepts connections.
        std::string number;
        pollfd      p{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~XvfbProcess()
    {
        // A process forked from ours that ends through exit() runs this too: only
        // the process that started the server stops it.
        if (pid_ > 0 && getpid() == owner_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbProcess(const XvfbProcess&)            = delete;
    XvfbProcess& operator=(const XvfbProcess&) = delete;

    /// ":N", or empty when Xvfb did not start.
    const std::string& display() const { return display_; }

private:
    pid_t       pid_   = -1;
    pid_t       owner_ = getpid();
    std::string display_;
};

/// The whole program's server: 1600 x 1000 at 24 bits.
class PrivateXServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        server_.emplace(std::vector<std::string>{"-screen", "0", "1600x1000x24"});
        if (server_->display().empty()) {
            std::fprintf(stderr, "no private X server (Xvfb did not start); using DISPLAY=%s\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            server_.reset();
            return;
        }
        setenv("DISPLAY", server_->display().c_str(), 1);
    }

    void TearDown() override { server_.reset(); }

private:
    std::optional<XvfbProcess> server_;
};

/// A server of one test's own, $DISPLAY pointing to it while the object lives.
class ScopedXServer
{
public:
    explicit ScopedXServer(std::vector<std::string> arguments) : server_(std::move(arguments))
    {
        const char* old = std::getenv("DISPLAY");
        hadDisplay_     = old != nullptr;
        oldDisplay_     = old ? old : "";
        if (running())
            setenv("DISPLAY", server_.display().c_str(), 1);
    }
    ~ScopedXServer()
    {
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    bool running() const { return !server_.display().empty(); }

private:
    XvfbProcess server_;
    bool        hadDisplay_ = false;
    std::string oldDisplay_;
};
