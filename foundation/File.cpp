#include "foundation/File.h"

#include "foundation/TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zolt::files
{
namespace
{
const char* const companyFolderName = "Zolt Digital";

// A path from the environment, or empty when it is not UTF-8 text. Every path of the program is text that
// keeps its bytes only when they are UTF-8; one that is not would be read back as other bytes, and folders
// made from it would lie elsewhere, even outside the folder it names. Each source is named once.
std::string usableFolder(const char* path, const char* source)
{
    if (text::isWellFormedUtf8(path))
        return path;

    static std::mutex reportedLock;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(reportedLock);
    if (reported.insert(source).second)
        std::fprintf(stderr, "%s: %s holds a folder whose path is not UTF-8 text; it cannot be used, and no file "
                             "is kept below it\n", companyFolderName, source);
    return {};
}

std::string getHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return usableFolder(home, "HOME");

    // No HOME (a host started from a service, for example): ask the password database.
    std::vector<char> scratch(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return usableFolder(found->pw_dir, "the password database");
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, otherwise home + fallback;
// empty when neither is known or the one that counts cannot be used.
std::string getXdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return usableFolder(value, variable);

    const std::string home = getHomeFolder();
    return home.empty() ? std::string() : home + "/" + fallbackBelowHome;
}

std::string getHomeSubfolder(const char* name)
{
    const std::string home = getHomeFolder();
    return home.empty() ? std::string() : home + "/" + name;
}

std::string getCacheFolder()
{
    const std::string base = getXdgFolder("XDG_CACHE_HOME", ".cache");
    if (base.empty())
        return {};

    // A fresh account may not have its cache folder yet; create it (0700, as XDG asks), but nothing
    // above it. Failures are ignored: the path is returned all the same.
    mkdir(base.c_str(), 0700);
    const std::string folder = base + "/" + companyFolderName + "/";
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string getExecutablePath()
{
    char path[2048] = {};
    const ssize_t size = readlink("/proc/self/exe", path, sizeof(path));
    if (size <= 0 || size >= static_cast<ssize_t>(sizeof(path)))
        return {}; // unknown, or too long to fit with its terminating zero
    return std::string(path, static_cast<std::size_t>(size));
}
} // namespace

File File::getSystemFolder(SystemFolderID id)
{
    switch (id)
    {
    case userCacheFolder: return File(getCacheFolder());
    case systemLibraryFolder: return File("/usr/share");
    case userLibraryFolder: return File(getXdgFolder("XDG_DATA_HOME", ".local/share"));
    case userDocumentsFolder: return File(getHomeSubfolder("Documents"));
    case userMusicFolder: return File(getHomeSubfolder("Music"));
    case executablePath: return File(getExecutablePath());
    case userConfigFolder: return File(getXdgFolder("XDG_CONFIG_HOME", ".config"));
    }
    return File(std::string());
}

bool File::isInside(const File& folder) const
{
    if (fullPath.empty() || folder.fullPath.empty())
        return false;

    std::error_code error;
    const auto target = std::filesystem::weakly_canonical(fullPath, error);
    if (error)
        return false;
    const auto root = std::filesystem::weakly_canonical(folder.fullPath, error);
    if (error)
        return false;

    const auto relative = target.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

bool makeFolders(const std::string& path)
{
    // From the top down; a folder already there, made by whoever, fails mkdir with EEXIST and counts. A file in a
    // folder's place fails the next step, or the check at the end.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1))
    {
        const std::string folder = path.substr(0, end);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

FileRead readRegularFile(const std::string& path, std::size_t maximumBytes, std::string& contents)
{
    contents.clear();

    // Looked at before it is opened: opening some devices has effects of its own.
    struct stat status {};
    if (path.empty())
        return FileRead::missing;
    // Only "no such file" means there is none: any other failure (an error of the disk, a stale handle of a
    // network file system, no memory) says nothing of what is there.
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? FileRead::missing : FileRead::unreadable;
    if (!S_ISREG(status.st_mode))
        return FileRead::notRegularFile;

    // Not blocking, and looked at again once open, in case something else took the name meanwhile.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? FileRead::missing : FileRead::unreadable;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        const int errorNumber = errno;
        const bool regular = S_ISREG(status.st_mode);
        close(descriptor);
        errno = errorNumber;
        return regular ? FileRead::unreadable : FileRead::notRegularFile;
    }

    // One byte more than the limit tells a file that holds more; the size stat gave is only a first guess.
    // Room for a byte beyond that size lets the read that finds the end come without growing (and copying)
    // the buffer of a large file.
    const std::size_t wanted = maximumBytes + 1;
    const auto claimed = static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0);
    contents.resize(std::min(wanted, std::max<std::size_t>(claimed + 1, 4096)));
    std::size_t size = 0;
    for (;;)
    {
        if (size == contents.size())
        {
            if (size == wanted)
                break;
            contents.resize(std::min(wanted, size * 2));
        }
        const ssize_t got = read(descriptor, &contents[size], contents.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int errorNumber = errno;
            close(descriptor);
            contents.clear();
            errno = errorNumber;
            return FileRead::unreadable;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    close(descriptor);

    const bool truncated = size > maximumBytes;
    contents.resize(truncated ? maximumBytes : size);
    return truncated ? FileRead::truncated : FileRead::complete;
}
} // namespace zolt::files
