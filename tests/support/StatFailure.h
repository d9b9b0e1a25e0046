#pragma once

#include <string>

namespace zolt::testing
{
// Makes stat fail for one path with an error of the caller's choice (EIO, ESTALE, ENOMEM, ...) while the object
// lives, as a failing disk or network file system does. A test program gets this by linking
// zolt_file_calls, which replaces the C library's stat and lstat (and stat64 and lstat64) in that program: every
// call from the program's own code, the project's libraries included, goes through the replacement and, for any
// other path, on to the real function. One object at a time.
class StatFailure
{
public:
    StatFailure(const std::string& path, int errorNumber);
    ~StatFailure();

    StatFailure(const StatFailure&) = delete;
    StatFailure& operator=(const StatFailure&) = delete;
};

// Makes lstat (and lstat64) fail in the same way for every path that begins with the prefix, while the object
// lives: for files whose names are not known beforehand, such as a writer's temporary files. One object at a time.
class LstatFailure
{
public:
    LstatFailure(const std::string& pathPrefix, int errorNumber);
    ~LstatFailure();

    LstatFailure(const LstatFailure&) = delete;
    LstatFailure& operator=(const LstatFailure&) = delete;
};
} // namespace zolt::testing
