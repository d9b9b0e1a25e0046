// The host program stopped while it writes its output: the signals a user or a system sends to end it.

#include "foundation/FolderContents.h"
#include "foundation/TestEnvironment.h"
#include "plugin/HostedPlugIn.h"
#include "tools/HostProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using zolt::testing::contentsOf;

// Starts the host program with the arguments, its interrupts at their default action (as a shell starts it) and
// its output thrown away; -1 when it could not be started. It runs in a process group of its own, as a shell runs a
// job: a stopped member of the test's group would have the kernel continue the whole group (SIGHUP, SIGCONT) when
// another member ends while the group has no parent outside it.
pid_t startHost(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv { const_cast<char*>(ZOLT_VST3_HOST) };
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (const int number : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&defaults, number);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t child = -1;
    if (posix_spawn(&child, ZOLT_VST3_HOST, &files, &attributes, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// The hidden files beside the output that hold bytes: a render being written, not the empty file the program makes
// first to see that the output can be written.
std::vector<std::string> hiddenFiles(const std::string& folder, bool withBytesOnly)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const auto name = entry.path().filename().string();
        std::error_code error;
        if (name[0] == '.' && (!withBytesOnly || fs::file_size(entry.path(), error) > 0))
            names.push_back(name);
    }
    return names;
}

// A render of a minute, stopped (SIGSTOP) while its output's temporary file holds bytes; -1 when the program could
// not be caught there.
pid_t stopWhileWriting(const std::string& folder, const std::string& output)
{
    const auto bundle = zolt::testing::bundleOfModule(ZOLT_BRIDGE_TEST_MODULE).getFullPathName().toStdString();
    // The program may finish its file before it is caught: another try then.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        std::ofstream(output, std::ios::binary) << "an older render";
        const pid_t child =
            startHost({ bundle, "--render", output, "--signal", "noise", "--length", "60", "--tail", "0" });
        if (child < 0)
            return -1;
        int status = 0;
        bool ended = false;
        while (hiddenFiles(folder, true).empty() && !(ended = waitpid(child, &status, WNOHANG) == child))
            usleep(200);
        if (ended)
            continue;
        kill(child, SIGSTOP);
        const bool stopped = waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
        if (stopped && !hiddenFiles(folder, true).empty())
            return child;
        if (stopped)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    return -1;
}

// Ctrl-C, a kill or a closed terminal while a render is written: its temporary file goes, the file it was to replace
// stays as it was, and the program ends as the signal ends it, for its caller to see. A writer killed with SIGKILL
// cannot remove its file; the next write of the same output does.
TEST(InterruptedOutput, TheTemporaryFileGoesAndTheProgramEndsByTheSignal)
{
    for (const int number : { SIGINT, SIGTERM, SIGHUP, SIGKILL })
    {
        zolt::testing::TemporaryFolder folder;
        const std::string output = folder.path + "/out.wav";
        const pid_t child = stopWhileWriting(folder.path, output);
        ASSERT_GT(child, 0) << strsignal(number) << ": the render was not caught while it wrote";

        kill(child, number);
        kill(child, SIGCONT);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << strsignal(number) << ": status " << status;
        EXPECT_EQ(contentsOf(output), "an older render") << strsignal(number);
        EXPECT_EQ(hiddenFiles(folder.path, false).size(), number == SIGKILL ? 1u : 0u) << strsignal(number);

        if (number == SIGKILL)
        {
            const auto bundle = zolt::testing::bundleOfModule(ZOLT_BRIDGE_TEST_MODULE).getFullPathName();
            const auto run = zolt::testing::runHost({ bundle, "--render", juce::String(output), "--length", "0.1" });
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_TRUE(hiddenFiles(folder.path, false).empty());
        }
    }
}
} // namespace
