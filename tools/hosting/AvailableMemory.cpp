#include "tools/hosting/AvailableMemory.h"

#include "foundation/File.h"

#include <juce_core/juce_core.h>

#include <sys/resource.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>

namespace zolt::hosting
{
namespace
{
// The text of a file of the kernel's (/proc, /sys), which are small; empty when it cannot be read.
std::string readKernelFile(const std::string& path)
{
    std::string text;
    files::readRegularFile(path, 1 << 16, text);
    return text;
}

// The number after a label such as "MemAvailable:" in /proc/meminfo or /proc/self/status, given there in
// kilobytes; -1 when there is none.
std::int64_t kilobytesAfter(const std::string& text, const std::string& label)
{
    const auto lines = "\n" + text;
    const auto at = lines.find("\n" + label);
    if (at == std::string::npos)
        return -1;
    std::istringstream number(lines.substr(at + 1 + label.size(), 32));
    std::int64_t kilobytes = -1;
    number >> kilobytes;
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

// The first number in a file; -1 when there is none (cgroup v2 writes "max" for no limit).
std::int64_t numberIn(const std::string& path)
{
    std::istringstream text(readKernelFile(path));
    std::int64_t number = -1;
    text >> number;
    return text.fail() ? -1 : number;
}

// What a process's limit leaves: the limit less what it already holds; -1 when there is no limit.
std::int64_t leftUnder(int resource, std::int64_t held)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || held < 0)
        return -1;
    return std::max<std::int64_t>(std::int64_t(limit.rlim_cur) - held, 0);
}

// What the memory limits of the process's control group and of those above it leave; -1 when there is none.
std::int64_t leftInControlGroups()
{
    std::int64_t left = -1;
    std::istringstream lines(readKernelFile("/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);)
    {
        // "0::/path" for cgroup v2; "4:memory:/path" (the controllers separated by commas) for v1.
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const auto controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const bool v2 = line.compare(0, first, "0") == 0 && controllers == ",,";
        if (!v2 && controllers.find(",memory,") == std::string::npos)
            continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const char* const limitFile = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const char* const usageFile = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        for (auto group = line.substr(second + 1); !group.empty(); group.resize(group.rfind('/')))
        {
            const auto limit = numberIn(root + group + limitFile);
            const auto usage = numberIn(root + group + usageFile);
            if (limit >= 0 && usage >= 0)
            {
                const auto groupLeft = std::max<std::int64_t>(limit - usage, 0);
                left = left < 0 ? groupLeft : std::min(left, groupLeft);
            }
            if (group == "/")
                break;
        }
    }
    return left;
}
} // namespace

std::int64_t getAvailableMemory()
{
    const auto status = readKernelFile("/proc/self/status");
    const std::int64_t candidates[] = {
        kilobytesAfter(readKernelFile("/proc/meminfo"), "MemAvailable:"),
        leftUnder(RLIMIT_AS, kilobytesAfter(status, "VmSize:")),
        leftUnder(RLIMIT_DATA, kilobytesAfter(status, "VmData:")),
        leftInControlGroups(),
    };
    std::int64_t available = std::numeric_limits<std::int64_t>::max();
    for (const auto bytes : candidates)
        if (bytes >= 0)
            available = std::min(available, bytes);
    if (available == std::numeric_limits<std::int64_t>::max())
        available = std::int64_t(juce::SystemStats::getMemorySizeInMegabytes()) * 1024 * 1024;
    return available;
}

juce::String describeBytes(double bytes)
{
    return juce::String(bytes / (1024.0 * 1024.0 * 1024.0), 1) + " GB";
}
} // namespace zolt::hosting
