#include "foundation/FileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zolt::files
{
namespace
{
std::string describe(int errorNumber)
{
    return std::error_code(errorNumber, std::generic_category()).message();
}

// The paths of the lock files whose wait ran out in this process and that no lock has taken since.
class StuckLocks
{
public:
    bool contains(const std::string& path)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return paths.count(path) != 0;
    }
    void add(const std::string& path)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        paths.insert(path);
    }
    void remove(const std::string& path)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        paths.erase(path);
    }

private:
    std::mutex mutex;
    std::set<std::string> paths;
};

// Not on the heap: a plug-in module that is unloaded would leave it behind.
StuckLocks& stuckLocks()
{
    static StuckLocks locks;
    return locks;
}

std::string describeLink(const std::string& path)
{
    return "the lock file " + path + " is a symbolic link, which is not followed";
}
} // namespace

FileLock::FileLock(const std::string& path, int timeoutMilliseconds)
{
    // Looked at first, so that nothing but a regular file is ever opened (opening a device has effects of its
    // own), and opened without following a link, so that no file is made or locked where a link leads. Not
    // blocking: a FIFO that takes the lock file's place meanwhile must not hold the caller up.
    struct stat status {};
    const bool exists = lstat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
    {
        permissionDenied = errno == EACCES || errno == EPERM;
        error = "cannot look at the lock file " + path + ": " + describe(errno);
        return;
    }
    if (exists && !S_ISREG(status.st_mode))
    {
        error = S_ISLNK(status.st_mode) ? describeLink(path) : "the lock file " + path + " is not a regular file";
        return;
    }
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    descriptor = open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    if (descriptor < 0 && (errno == EACCES || errno == EPERM))
    {
        // An flock through a descriptor for reading excludes the others all the same: a lock file that another
        // user made (root, in a host started with sudo) still takes turns.
        const int denied = errno;
        descriptor = open(path.c_str(), O_RDONLY | flags);
        permissionDenied = descriptor < 0 && (errno == EACCES || errno == EPERM || errno == ENOENT);
        if (permissionDenied)
            errno = denied;
    }
    if (descriptor < 0)
    {
        error = errno == ELOOP ? describeLink(path) : "cannot open the lock file " + path + ": " + describe(errno);
        return;
    }
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        error = "the lock file " + path + " is not a regular file";
        return;
    }

    // flock, not fcntl: its locks belong to the open file, so two objects of one process exclude each
    // other too. A lock file that stayed locked once (its holder stopped or hung) is tried only once more
    // until it is taken again, so that a host that closes many instances does not wait for each.
    const bool waits = !stuckLocks().contains(path);
    const auto wait = std::chrono::milliseconds(waits ? timeoutMilliseconds : 0);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            if (!waits)
                stuckLocks().remove(path);
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
        {
            error = "cannot lock " + path + ": " + describe(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUp)
        {
            if (!waits)
            {
                error = path + " is still locked by another process; it was not waited for again";
                return;
            }
            stuckLocks().add(path);
            error = path + " stayed locked for longer than " + std::to_string(timeoutMilliseconds) + " ms";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FileLock::~FileLock()
{
    if (descriptor >= 0)
        close(descriptor); // releases the lock
}
} // namespace zolt::files
