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
// The path and its error; the error is 0 while nothing is armed, and set only once the path is in place.
char failingPath[PATH_MAX] = {};
std::atomic<int> failingError{ 0 };

bool fails(const char* path)
{
    const int error = failingError.load();
    if (error == 0 || path == nullptr || std::strcmp(path, failingPath) != 0)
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
    failingError = 0;
    path.copy(failingPath, sizeof(failingPath) - 1);
    failingPath[std::min(path.size(), sizeof(failingPath) - 1)] = '\0';
    failingError = errorNumber;
}

StatFailure::~StatFailure()
{
    failingError = 0;
}
} // namespace zolt::testing

extern "C"
{
int stat(const char* path, struct stat* status)
{
    static const auto real = next<int (*)(const char*, struct stat*)>("stat");
    return fails(path) ? -1 : real(path, status);
}

int stat64(const char* path, struct stat64* status)
{
    static const auto real = next<int (*)(const char*, struct stat64*)>("stat64");
    return fails(path) ? -1 : real(path, status);
}
}
