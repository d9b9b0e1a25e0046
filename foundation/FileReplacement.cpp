#include "foundation/FileReplacement.h"

#include "foundation/File.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zolt::files
{
namespace
{
std::string describe(int errorNumber)
{
    return std::error_code(errorNumber, std::generic_category()).message();
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file's name: "." + the target's name + "." + a suffix of suffixLength letters and digits.
constexpr std::size_t suffixLength = 8;

// How a temporary file's name begins: the target's name, or as much of it as leaves room for the dots and the
// suffix within the folder's limit of name length, cut between two UTF-8 characters.
std::string temporaryPrefix(const std::string& folder, const std::string& name)
{
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = std::size_t(limit > 0 ? limit : 255);
    std::size_t kept = std::min(name.size(), longest > suffixLength + 2 ? longest - (suffixLength + 2) : 0);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xc0) == 0x80)
        --kept;
    return "." + name.substr(0, kept) + ".";
}

// A suffix that no other writer, in this process or another, picks at the same time.
std::string randomSuffix()
{
    static std::atomic<unsigned long> counter { 0 };
    const auto now = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long seed = now ^ (static_cast<unsigned long>(getpid()) << 20) ^ (counter++ * 0x9e3779b97f4a7c15ul);
    const char* const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (std::size_t i = 0; i < suffixLength; ++i, seed /= 62)
        suffix += letters[seed % 62];
    return suffix;
}

// The file-creation mask, from the kernel's status of the process: umask() cannot read it without changing it for
// every thread meanwhile. 022 when the kernel does not say.
unsigned int getCreationMask()
{
    std::string status;
    readRegularFile("/proc/self/status", 1 << 16, status);
    const auto line = status.find("\nUmask:");
    if (line == std::string::npos)
        return 022;
    return static_cast<unsigned int>(std::strtoul(status.c_str() + line + 7, nullptr, 8)) & 0777;
}
} // namespace

FileReplacement::FileReplacement(const std::string& path) : target(path)
{
    if (path.empty())
    {
        error = "no file is named";
        return;
    }

    // What is at the path decides where the new file goes and which permission bits it takes.
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0)
    {
        const bool link = S_ISLNK(status.st_mode);
        if (link && stat(path.c_str(), &status) != 0)
        {
            // A link that leads nowhere is refused below; any other failure says nothing of what it leads to.
            if (errno != ENOENT)
            {
                fail("cannot look at it", errno);
                return;
            }
            status.st_mode = 0;
        }
        if (!S_ISREG(status.st_mode))
        {
            error = link ? "it is a link to something that is not a regular file" : "it is not a regular file";
            return;
        }
        if (link)
        {
            char resolved[PATH_MAX];
            if (realpath(path.c_str(), resolved) == nullptr)
            {
                fail("cannot follow the link", errno);
                return;
            }
            target = resolved;
        }
        mode = status.st_mode & 07777;
    }
    else if (errno != ENOENT)
    {
        fail("cannot look at it", errno);
        return;
    }
    else
    {
        mode = 0666 & ~getCreationMask();
    }

    const std::string folder = folderOf(target);
    const std::string prefix = folder + "/" + temporaryPrefix(folder, nameOf(target));
    for (int attempt = 0; descriptor < 0; ++attempt)
    {
        temporary = prefix + randomSuffix();
        // Open to nobody else while it is made: whoever opens a file keeps what its bits allowed then.
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (descriptor < 0 && (errno != EEXIST || attempt >= 100))
        {
            const int errorNumber = errno;
            temporary.clear();
            fail("cannot make its new file", errorNumber);
            return;
        }
    }
    // Its final bits before anything is written: no text is ever open to more than they allow.
    if (fchmod(descriptor, mode) != 0)
        fail("cannot give its new file its permissions", errno);
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::write(const void* data, std::size_t numBytes)
{
    return writeAt(size, data, numBytes);
}

bool FileReplacement::writeAt(std::uint64_t position, const void* data, std::size_t numBytes)
{
    if (!isOk())
        return false;

    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < numBytes;)
    {
        const ssize_t written = pwrite(descriptor, bytes + done, numBytes - done, off_t(position + done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without saying why, as on a full disk, ends the file as well.
        if (written <= 0)
            return fail("cannot write it", written < 0 ? errno : ENOSPC);
        done += std::size_t(written);
    }
    size = std::max(size, position + numBytes);
    return true;
}

bool FileReplacement::commit()
{
    if (!isOk())
        return false;

    if (fsync(descriptor) != 0)
        return fail("cannot write it to the disk", errno);
    const int closing = close(descriptor);
    descriptor = -1;
    if (closing != 0)
        return fail("cannot write it to the disk", errno);

    // Something else may have taken the old file's place meanwhile; that is not replaced either.
    struct stat status {};
    if (lstat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        error = "it is not a regular file";
        discard();
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0)
        return fail("cannot put the new file in its place", errno);
    temporary.clear();

    // The rename itself reaches the disk with the folder. Some file systems cannot sync a folder; the new
    // file is in place all the same.
    const int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool FileReplacement::fail(const std::string& what, int errorNumber)
{
    if (error.empty())
        error = what + ": " + describe(errorNumber);
    discard();
    return false;
}

void FileReplacement::discard()
{
    if (descriptor >= 0)
    {
        close(descriptor);
        descriptor = -1;
    }
    if (!temporary.empty())
    {
        unlink(temporary.c_str());
        temporary.clear();
    }
}

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error)
{
    FileReplacement replacement(path);
    const bool replaced = replacement.write(bytes.data(), bytes.size()) && replacement.commit();
    error = replacement.getError();
    return replaced;
}
} // namespace zolt::files
