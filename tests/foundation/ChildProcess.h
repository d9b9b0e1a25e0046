#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zolt::testing
{
// What a function run in a child process gave: its return value as the exit code (-1 when the child did not
// exit normally) and everything it wrote to standard error.
struct ChildRun
{
    int exitCode = -1;
    std::string errorOutput;
};

// Runs the function in a child process (fork), for what a test must not do to its own process: a limit of
// file size or of descriptors, a signal ignored. The child ends without running the parent's destructors.
inline ChildRun runInChildProcess(const std::function<int()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        dup2(channel[1], STDERR_FILENO);
        close(channel[1]);
        int code = 125;
        try
        {
            code = body();
        }
        catch (...)
        {
        }
        _exit(code);
    }

    close(channel[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof(buffer))) != 0;)
        if (got > 0)
            run.errorOutput.append(buffer, std::size_t(got));
        else if (errno != EINTR)
            break;
    close(channel[0]);

    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// The user and group a test that runs as root (as CI does) becomes in a child process to meet permission bits,
// which do not stop root: nobody and nogroup.
constexpr uid_t otherUser = 65534;
constexpr gid_t otherGroup = 65534;

// In a child process of a test that runs as root: drops every group and becomes otherUser for good. False when
// that failed.
inline bool becomeOtherUser()
{
    return setgroups(0, nullptr) == 0 && setgid(otherGroup) == 0 && setuid(otherUser) == 0;
}
} // namespace zolt::testing
