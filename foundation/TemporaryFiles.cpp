#include "foundation/TemporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
const char* const marker = ".zolt-new-";
constexpr std::size_t randomLength = 8;

// The last letters of a temporary name: a hash (FNV-1a) of the prefix and the random letters.
std::string checkLetters(const std::string& prefix, const std::string& randomLetters)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : prefix + randomLetters)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    std::string letters;
    for (std::size_t i = randomLength; i < temporarySuffixLength; ++i, hash /= 62)
        letters += suffixLetters[hash % 62];
    return letters;
}

// A regular file with one name that belongs to the user who runs this: what a writer of this user makes.
bool couldBeOwn(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == geteuid();
}
} // namespace

std::string getTemporaryPrefix(const std::string& folder, const std::string& targetName)
{
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? std::size_t(limit) : 255;
    const std::size_t added = 1 + std::strlen(marker) + temporarySuffixLength;
    std::size_t kept = std::min(targetName.size(), longest > added ? longest - added : 0);
    while (kept > 0 && kept < targetName.size() && (static_cast<unsigned char>(targetName[kept]) & 0xc0) == 0x80)
        --kept;
    return "." + targetName.substr(0, kept) + marker;
}

std::string makeTemporaryName(const std::string& prefix)
{
    static std::atomic<unsigned long> counter { 0 };
    const auto now = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long seed = now ^ (static_cast<unsigned long>(getpid()) << 20) ^ (counter++ * 0x9e3779b97f4a7c15ul);
    std::string randomLetters;
    for (std::size_t i = 0; i < randomLength; ++i, seed /= 62)
        randomLetters += suffixLetters[seed % 62];
    return prefix + randomLetters + checkLetters(prefix, randomLetters);
}

bool isTemporaryName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + temporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0
        || name.find_first_not_of(suffixLetters, prefix.size()) != std::string::npos)
        return false;
    return name.compare(prefix.size() + randomLength, std::string::npos,
                        checkLetters(prefix, name.substr(prefix.size(), randomLength)))
           == 0;
}

bool namesOpenFile(const std::string& path, int descriptor)
{
    struct stat named {}, opened {};
    if (lstat(path.c_str(), &named) != 0 || fstat(descriptor, &opened) != 0)
        return false;
    if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        return true;
    errno = EEXIST;
    return false;
}

void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& prefix)
{
    DIR* const entries = opendir(folder.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries))
    {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name, prefix))
            continue;

        // Looked at before it is opened, as opening a device or a FIFO has effects of its own; and again once
        // open, in case another file took the name meanwhile.
        const std::string path = folder + "/" + name;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !couldBeOwn(status))
            continue;
        const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            continue;
        // Locked, no writer holds it; and the name still leads to it, so that nothing that took its place
        // meanwhile is removed.
        if (fstat(descriptor, &status) == 0 && couldBeOwn(status) && flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && namesOpenFile(path, descriptor))
            unlink(path.c_str());
        close(descriptor);
    }
    closedir(entries);
}
} // namespace zolt::files
