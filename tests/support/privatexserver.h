// An X server of the test program's own. Test programs run at once under one
// virtual server, where the windows of other programs could cover ours, take
// the pointer events we synthesise and hide our pixels. Registered as a global
// test environment, this starts a private Xvfb before the first test, points
// DISPLAY at it (child processes the tests start find it there too) and stops
// it after the last test. Without Xvfb the tests use $DISPLAY as it is.
//
//     [[maybe_unused]] ::testing::Environment* const privateXServer =
//         ::testing::AddGlobalTestEnvironment(new PrivateXServer);
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class PrivateXServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", 0);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number and a newline once it accepts connections.
        std::string number;
        pollfd      p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            std::fprintf(stderr, "no private X server (Xvfb did not start); using DISPLAY=%s\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void TearDown() override { stop(); }

private:
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
};
