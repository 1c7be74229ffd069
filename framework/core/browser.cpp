#include "framework/core/browser.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<ProgramLauncher> browserLauncher{nullptr};

} // namespace

void launchProgramDetached(const char* program, const char* const* argv)
{
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        // The intermediate child: starts the program and leaves at once, so the
        // program belongs to init and the caller has only this child to reap.
        if (fork() == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            closefrom(3);
            execvp(program, const_cast<char* const*>(argv));
            _exit(127); // not found or not startable: nobody is told
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

ProgramLauncher setBrowserLauncher(ProgramLauncher launcher) { return browserLauncher.exchange(launcher); }

void browseNoGC(const char* url)
{
    if (!url || !*url)
        return;
    const char* const argv[] = {"xdg-open", url, nullptr};
    ProgramLauncher launch = browserLauncher.load();
    (launch ? launch : launchProgramDetached)(argv[0], argv);
}
