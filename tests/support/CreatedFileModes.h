#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zolt::testing
{
// Records, while the object lives, the permission bits that each file made in one folder has the moment it is
// made: what anyone who opens it then is given. A test program gets this by linking zolt_file_calls, which
// replaces the C library's open (and open64) in that program: every call from the program's own code, the
// project's libraries included, goes on to the real function, and a call with O_CREAT that opened a file in
// the folder is recorded. One object at a time.
class CreatedFileModes
{
public:
    explicit CreatedFileModes(const std::string& folder);
    ~CreatedFileModes();

    CreatedFileModes(const CreatedFileModes&) = delete;
    CreatedFileModes& operator=(const CreatedFileModes&) = delete;

    // The path and permission bits of each file opened with O_CREAT in the folder, in order.
    std::vector<std::pair<std::string, int>> get() const;
};
} // namespace zolt::testing
