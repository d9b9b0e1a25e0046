#pragma once

#include <cstddef>
#include <string>

namespace zolt::files
{
// The temporary files that FileReplacement writes beside a target: "." + the target's name + "." + a suffix of
// temporarySuffixLength letters and digits. A writer holds an flock on its temporary file from the moment it
// makes it until it is done with it, so that one left by a writer that was killed can be told from one in use.

constexpr std::size_t temporarySuffixLength = 8;

// How the names of a target's temporary files begin: "." + the target's name, or as much of it as leaves room
// for the dots and the suffix within the folder's limit of name length (cut between two UTF-8 characters),
// + ".".
std::string getTemporaryPrefix(const std::string& folder, const std::string& targetName);

// A suffix that no other writer, in this process or another, picks at the same time.
std::string makeTemporarySuffix();

// Whether the path, not followed if it is a link, names the file open at the descriptor.
bool namesOpenFile(const std::string& path, int descriptor);

// Removes the temporary files in the folder whose names begin with the prefix and that no writer holds: regular
// files only (never a link), each opened without following a link and locked without waiting, and only while
// its name still leads to the file opened. Failures are ignored: a leftover is only waste.
void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& prefix);
} // namespace zolt::files
