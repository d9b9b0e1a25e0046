#include "foundation/FileReplacement.h"

#include "foundation/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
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

// What became of the temporary file just made once it is locked, which tells other writers that it is in use.
enum class Hold
{
    own,       // locked, or unlocked on a file system without flock; the name leads to it
    takenAway, // another writer took it for a leftover first: it is gone, or going
    failed     // it could not be looked at; errno says why
};

Hold holdAsOwn(const std::string& path, int descriptor)
{
    int locking = 0;
    while ((locking = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
    {
    }
    if (locking != 0 && errno == EWOULDBLOCK)
        return Hold::takenAway;
    if (namesOpenFile(path, descriptor))
        return Hold::own;
    return errno == ENOENT || errno == EEXIST ? Hold::takenAway : Hold::failed;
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
        oldMode = int(status.st_mode & 07777);
    }
    else if (errno != ENOENT)
    {
        fail("cannot look at it", errno);
        return;
    }

    // Whatever writers of this file that were killed left beside it goes first.
    const std::string folder = folderOf(target);
    const std::string prefix = getTemporaryPrefix(folder, nameOf(target));
    removeLeftoverTemporaryFiles(folder, prefix);
    // A new file takes the bits that the system gives any new file there: 0666 less the calling thread's mask, or
    // what the folder's default ACL says. One that replaces a file is open to its owner alone until it has the old
    // file's bits: whoever opens a file keeps what its bits allowed then.
    const mode_t creationMode = oldMode < 0 ? 0666 : 0600;
    for (int attempt = 0;; ++attempt)
    {
        temporary = folder + "/" + makeTemporaryName(prefix);
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          creationMode);
        int errorNumber = errno;
        if (descriptor >= 0)
        {
            const Hold hold = holdAsOwn(temporary, descriptor);
            if (hold == Hold::own)
                break;
            if (hold == Hold::failed)
            {
                // Made here and of no use: it goes at once.
                fail("cannot make its new file", errno);
                return;
            }
            // Another writer's removal of leftovers took it before it was locked: it removes it.
            close(descriptor);
            descriptor = -1;
            errorNumber = EAGAIN;
        }
        // Only a name that is taken is worth another try.
        temporary.clear();
        if ((errorNumber != EEXIST && errorNumber != EAGAIN) || attempt >= 100)
        {
            fail("cannot make its new file", errorNumber);
            return;
        }
    }
    if (oldMode >= 0 && fchmod(descriptor, mode_t(oldMode)) != 0)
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
    // Some network file systems report a failed write only when the file is closed. A duplicate is closed to
    // hear it, so that the descriptor keeps the new file locked, never taken for a leftover, until it has its
    // place; without a descriptor to spare, the file itself is closed.
    const int duplicate = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const int closing = close(duplicate >= 0 ? duplicate : descriptor);
    if (duplicate < 0)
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
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;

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
    // Removed while it is still locked: no other writer's removal of leftovers meets it half gone.
    if (!temporary.empty())
    {
        unlink(temporary.c_str());
        temporary.clear();
    }
    if (descriptor >= 0)
    {
        close(descriptor);
        descriptor = -1;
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
