#pragma once

#include "foundation/FileLock.h"

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace zolt::testing
{
// A child process that takes a files::FileLock and stops while it holds it, as a process under a debugger or a
// frozen host does, until it is resumed; it then releases the lock and ends. A child still stopped when the
// object goes is killed.
class StoppedLockHolder
{
public:
    explicit StoppedLockHolder(const std::string& lockPath)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        child = fork();
        if (child == 0)
        {
            // A process group of its own: a stopped member of the test's group would have the kernel continue the
            // whole group (SIGHUP, SIGCONT) when another member ends while the group has no parent outside it.
            setpgid(0, 0);
            close(ready[0]);
            const files::FileLock lock(lockPath, 1000);
            const char locked = lock.isLocked() ? 'y' : 'n';
            if (write(ready[1], &locked, 1) == 1)
                raise(SIGSTOP);
            _exit(0);
        }
        close(ready[1]);
        char locked = 0;
        int status = 0;
        const bool holding = child > 0 && read(ready[0], &locked, 1) == 1 && locked == 'y'
                             && waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
        close(ready[0]);
        if (!holding)
            end(SIGKILL);
    }

    ~StoppedLockHolder() { end(SIGKILL); }

    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    // Whether the child holds the lock and is stopped.
    bool holds() const { return child > 0; }

    // Lets the child go on: it releases the lock and ends.
    void resume() { end(SIGCONT); }

private:
    void end(int signal)
    {
        if (child > 0)
        {
            kill(child, signal);
            waitpid(child, nullptr, 0);
        }
        child = -1;
    }

    pid_t child = -1;
};
} // namespace zolt::testing
