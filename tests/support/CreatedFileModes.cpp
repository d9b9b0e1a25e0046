#include "support/CreatedFileModes.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>
#include <mutex>

namespace
{
struct Recording
{
    std::mutex mutex;
    std::string folder; // with a slash at its end; empty while nothing is watched
    std::vector<std::pair<std::string, int>> created;
};

// Made at the first call and never destroyed: files are opened before main and after it too.
Recording& recording()
{
    static auto* const state = new Recording;
    return *state;
}

void note(const char* path, int flags, int descriptor)
{
    if (descriptor < 0 || (flags & O_CREAT) == 0 || path == nullptr)
        return;
    auto& state = recording();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.folder.empty() || std::string(path).rfind(state.folder, 0) != 0)
        return;
    struct stat status {};
    if (fstat(descriptor, &status) == 0)
        state.created.emplace_back(path, int(status.st_mode & 07777));
}

// The mode argument, which is there only when a file may be made.
mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

using Open = int (*)(const char*, int, ...);
} // namespace

namespace zolt::testing
{
CreatedFileModes::CreatedFileModes(const std::string& folder)
{
    auto& state = recording();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.folder = folder + "/";
    state.created.clear();
}

CreatedFileModes::~CreatedFileModes()
{
    auto& state = recording();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.folder.clear();
    state.created.clear();
}

std::vector<std::pair<std::string, int>> CreatedFileModes::get() const
{
    auto& state = recording();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.created;
}
} // namespace zolt::testing

extern "C"
{
int open(const char* path, int flags, ...)
{
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    const int descriptor = real(path, flags, mode);
    note(path, flags, descriptor);
    return descriptor;
}

// The same function in the C library of a 64-bit system.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
}
