#pragma once

#include <string>

namespace zolt::files
{
// An exclusive lock that processes (and the objects of one process) take on a file before they read and
// rewrite another one, so that their rewrites follow one another. The lock file is made when missing and
// left in place; the lock goes with the object. Only a regular file is taken: a symbolic link in its place is
// neither followed nor made a file at its end, and nothing else (a FIFO, a device, a folder) is opened. A lock
// file that this process may read but not write is locked through a descriptor for reading.
class FileLock
{
public:
    // Waits at most timeoutMilliseconds for the lock. Once a wait for a lock file has run out, the locks of the
    // process on that path try it once, without waiting, until one takes it again.
    FileLock(const std::string& path, int timeoutMilliseconds);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isLocked() const { return locked; }
    // Why the lock was not taken; empty when it was.
    const std::string& getError() const { return error; }
    // Whether it was not taken only for lack of permission to open or make the lock file (another user's,
    // made unreadable to this one): a caller that may write what the lock guards can go on without it.
    bool lacksPermission() const { return permissionDenied; }

private:
    int descriptor = -1;
    bool locked = false;
    bool permissionDenied = false;
    std::string error;
};
} // namespace zolt::files
