#include "foundation/File.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zolt::files
{
namespace
{
const char* const companyFolderName = "Zolt Digital";

std::string getHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;

    // No HOME (a host started from a service, for example): ask the password database.
    std::vector<char> scratch(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, otherwise home + fallback;
// empty when neither is known.
std::string getXdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;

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
} // namespace zolt::files
