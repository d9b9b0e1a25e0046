#include "foundation/TemporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolt::files
{
namespace
{
const char* const suffixLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
} // namespace

std::string getTemporaryPrefix(const std::string& folder, const std::string& targetName)
{
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? std::size_t(limit) : 255;
    const std::size_t added = temporarySuffixLength + 2;
    std::size_t kept = std::min(targetName.size(), longest > added ? longest - added : 0);
    while (kept > 0 && kept < targetName.size() && (static_cast<unsigned char>(targetName[kept]) & 0xc0) == 0x80)
        --kept;
    return "." + targetName.substr(0, kept) + ".";
}

std::string makeTemporarySuffix()
{
    static std::atomic<unsigned long> counter { 0 };
    const auto now = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long seed = now ^ (static_cast<unsigned long>(getpid()) << 20) ^ (counter++ * 0x9e3779b97f4a7c15ul);
    std::string suffix;
    for (std::size_t i = 0; i < temporarySuffixLength; ++i, seed /= 62)
        suffix += suffixLetters[seed % 62];
    return suffix;
}

bool namesOpenFile(const std::string& path, int descriptor)
{
    struct stat named {}, opened {};
    return lstat(path.c_str(), &named) == 0 && fstat(descriptor, &opened) == 0 && named.st_dev == opened.st_dev
           && named.st_ino == opened.st_ino;
}

void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& prefix)
{
    DIR* const entries = opendir(folder.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries))
    {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + temporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0
            || name.find_first_not_of(suffixLetters, prefix.size()) != std::string::npos)
            continue;

        const std::string path = folder + "/" + name;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            continue;
        // Locked, no writer holds it; and the name still leads to it, so that nothing that took its place
        // meanwhile is removed.
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesOpenFile(path, descriptor))
            unlink(path.c_str());
        close(descriptor);
    }
    closedir(entries);
}
} // namespace zolt::files
