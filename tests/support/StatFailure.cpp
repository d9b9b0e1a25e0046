/*
 * Makes stat and lstat, and their 64-bit forms, fail with a chosen errno while a StatFailure or
 * LstatFailure lives, by replacing them in the program and passing every other call on to the next
 * definition that dlsym finds. Each class arms one global Failure in its constructor and disarms
 * it by zeroing its error; stat matches the whole path, lstat only its beginning.
 */
#include "support/StatFailure.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace
{
// A path, or the beginning of paths, and its error; the error is 0 while nothing is armed, and set only once the
// path is in place.
struct Failure
{
    char path[PATH_MAX] = {};
    std::atomic<int> error { 0 };

    void arm(const std::string& text, int errorNumber)
    {
        error = 0;
        // The error is cleared before the copy and set after it, so a concurrent call never
        // matches a half-written path; a text longer than PATH_MAX - 1 bytes is cut there.
        text.copy(path, sizeof(path) - 1);
        path[std::min(text.size(), sizeof(path) - 1)] = '\0';
        error = errorNumber;
    }
};

Failure statFailure, lstatFailure;

bool fails(const Failure& failure, const char* path, bool prefixOnly)
{
    const int error = failure.error.load();
    if (error == 0 || path == nullptr)
        return false;
    // With the prefix "/tmp/w/", lstat of "/tmp/w/.x1" fails while "/tmp/wx" goes on to the real
    // function.
    if (prefixOnly ? std::strncmp(path, failure.path, std::strlen(failure.path)) != 0
                   : std::strcmp(path, failure.path) != 0)
        return false;
    errno = error;
    return true;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

namespace zolt::testing
{
StatFailure::StatFailure(const std::string& path, int errorNumber)
{
    statFailure.arm(path, errorNumber);
}

StatFailure::~StatFailure()
{
    statFailure.error = 0;
}

LstatFailure::LstatFailure(const std::string& pathPrefix, int errorNumber)
{
    lstatFailure.arm(pathPrefix, errorNumber);
}

LstatFailure::~LstatFailure()
{
    lstatFailure.error = 0;
}
} // namespace zolt::testing

extern "C"
{
int stat(const char* path, struct stat* status)
{
    static const auto real = next<int (*)(const char*, struct stat*)>("stat");
    return fails(statFailure, path, false) ? -1 : real(path, status);
}

int stat64(const char* path, struct stat64* status)
{
    static const auto real = next<int (*)(const char*, struct stat64*)>("stat64");
    return fails(statFailure, path, false) ? -1 : real(path, status);
}

int lstat(const char* path, struct stat* status)
{
    static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
    return fails(lstatFailure, path, true) ? -1 : real(path, status);
}

int lstat64(const char* path, struct stat64* status)
{
    static const auto real = next<int (*)(const char*, struct stat64*)>("lstat64");
    return fails(lstatFailure, path, true) ? -1 : real(path, status);
}
}
