#include "ui/editors/DocumentOpener.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zolt
{
namespace
{
const char* const openerName = "xdg-open";

// The first executable regular file of that name in the folders of PATH; empty when there is none.
std::string findOnSearchPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr || *path == '\0')
        return {};

    const std::string folders(path);
    for (size_t start = 0; start <= folders.size();)
    {
        auto end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const auto folder = folders.substr(start, end - start);
        start = end + 1;

        // An empty entry would mean the working directory, which the plug-in shares with its host.
        if (folder.empty() || folder[0] != '/')
            continue;

        const auto candidate = folder + "/" + name;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// In the forked child, where only async-signal-safe calls may be made: the host's descriptors stay with the
// host, and the opener reads nothing from the host's input.
void closeInheritedDescriptors(int highestDescriptor)
{
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing >= 0 && nothing != STDIN_FILENO)
        ::dup2(nothing, STDIN_FILENO);

#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, UINT_MAX, 0u) == 0)
        return;
#endif
    for (int descriptor = 3; descriptor <= highestDescriptor; ++descriptor)
        ::close(descriptor);
}
} // namespace

bool openWithSystemOpener(const juce::String& target)
{
    if (target.isEmpty())
        return false;

    const auto opener = findOnSearchPath(openerName);
    if (opener.empty())
        return false;

    // Everything the children need is made before the fork.
    const std::string argument = target.toStdString();
    char* const arguments[] = { const_cast<char*>(openerName), const_cast<char*>(argument.c_str()), nullptr };
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int highestDescriptor = openMax > 0 && openMax < 65536 ? (int)openMax - 1 : 65535;

    // Two forks: the middle process ends at once, so the opener is nobody's child to wait for.
    const pid_t middle = ::fork();
    if (middle < 0)
        return false;

    if (middle == 0)
    {
        const pid_t openerProcess = ::fork();
        if (openerProcess == 0)
        {
            ::setsid();
            closeInheritedDescriptors(highestDescriptor);
            ::execv(opener.c_str(), arguments);
            ::_exit(127);
        }
        ::_exit(openerProcess < 0 ? 1 : 0);
    }

    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(middle, &status, 0);
    while (waited < 0 && errno == EINTR);

    // A host that ignores SIGCHLD has its children reaped for it: nothing is left to read then.
    if (waited < 0)
        return errno == ECHILD;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace zolt
