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

// The limits a run of the host program is started under.
struct Limits
{
    // A limit of address space (as "ulimit -v" sets it), so that a run that would take gigabytes fails at once
    // rather than exhaust the machine; 0 for none.
    int memoryMegabytes = 0;
    // The largest file the program may write, as "ulimit -f" sets it: in blocks of 512 bytes in dash (Debian's
    // /bin/sh), of 1024 in bash; -1 for none. SIGXFSZ is ignored, so that a write beyond the limit comes up short
    // or fails with EFBIG, as a write to a full disk does, rather than end the program.
    int fileSizeBlocks = -1;
};

// Runs the host program with the arguments, under the limits.
inline Run runHost(const juce::StringArray& arguments, const Limits& limits)
{
    juce::String shellLimits;
    if (limits.memoryMegabytes > 0 && memoryLimitApplies)
        shellLimits << "ulimit -v " << limits.memoryMegabytes * 1024 << " && ";
    if (limits.fileSizeBlocks >= 0)
        shellLimits << "trap '' XFSZ && ulimit -f " << limits.fileSizeBlocks << " && ";
    juce::StringArray command;
    if (shellLimits.isNotEmpty())
        command.addArray({ "/bin/sh", "-c", shellLimits + R"(exec "$0" "$@")" });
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

// Runs the host program with the arguments; with a memory limit, under that limit of address space.
inline Run runHost(const juce::StringArray& arguments, int memoryLimitMegabytes = 0)
{
    Limits limits;
    limits.memoryMegabytes = memoryLimitMegabytes;
    return runHost(arguments, limits);
}
} // namespace zolt::testing
