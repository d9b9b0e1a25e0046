#include "tools/hosting/InterruptedOutput.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace zolt::hosting
{
namespace
{
const int interrupts[] = { SIGINT, SIGTERM, SIGHUP };

// What the handler reads: a path in a buffer of its own (nothing it calls may allocate), valid while the flag is
// set.
char outputPath[PATH_MAX] = {};
std::atomic<bool> hasOutput { false };
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flag");

// Async-signal-safe work only: unlink, then the signal's default action, which ends the program with the status
// that signal gives it.
void onInterrupt(int number)
{
    const int savedError = errno;
    if (hasOutput.load())
        unlink(outputPath);
    signal(number, SIG_DFL);
    raise(number);
    errno = savedError;
}
} // namespace

void removeOutputOnInterrupt()
{
    struct sigaction handler {};
    handler.sa_handler = onInterrupt;
    sigemptyset(&handler.sa_mask);
    for (const int number : interrupts)
        sigaddset(&handler.sa_mask, number);
    for (const int number : interrupts)
    {
        // A signal ignored from the start (as nohup ignores SIGHUP) stays ignored.
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(number, &handler, nullptr);
    }
}

void setInterruptedOutput(const std::string& temporaryPath)
{
    hasOutput = false;
    if (temporaryPath.empty() || temporaryPath.size() >= sizeof(outputPath))
        return;
    std::memcpy(outputPath, temporaryPath.c_str(), temporaryPath.size() + 1);
    hasOutput = true;
}
} // namespace zolt::hosting
