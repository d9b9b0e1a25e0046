#pragma once

// Runs the host program as a user runs it, and collects what it says.

#include <juce_core/juce_core.h>

namespace zolt::testing
{
// The program's output (standard output and error together) and exit code.
struct Run
{
    int exitCode = -1;
    juce::String output;
};

// Whether runHost applies its memory limit. AddressSanitizer reserves terabytes of address space for its shadow
// memory, so under any limit of address space the sanitizer build of the program cannot start: it runs without.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoryLimitApplies = false;
#else
constexpr bool memoryLimitApplies = true;
#endif

// Runs the host program with the arguments; with a memory limit, under that limit of address space (as
// "ulimit -v" sets it), so that a run that would take gigabytes fails at once rather than exhaust the machine.
inline Run runHost(const juce::StringArray& arguments, int memoryLimitMegabytes = 0)
{
    juce::StringArray command;
    if (memoryLimitMegabytes > 0 && memoryLimitApplies)
        command.addArray(
            { "/bin/sh", "-c", "ulimit -v " + juce::String(memoryLimitMegabytes * 1024) + R"( && exec "$0" "$@")" });
    command.add(ZOLT_VST3_HOST);
    command.addArray(arguments);
    juce::ChildProcess process;
    Run run;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish(60000)) // the output ends a moment before the exit code is there
        run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}
} // namespace zolt::testing
