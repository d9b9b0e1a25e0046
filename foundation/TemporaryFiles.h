#pragma once

#include <cstddef>
#include <string>

namespace zolt::files
{
// The temporary files that FileReplacement writes beside a target are named "." + the target's name + ".zolt-new-"
// + twelve letters and digits: eight chosen at random and four that check the rest of the name, so that a name
// given by hand is not taken for one. A writer holds an flock on its temporary file from the moment it makes it
// until it is done with it, so that one left by a writer that was killed can be told from one in use.

constexpr std::size_t temporarySuffixLength = 12;

// How the names of a target's temporary files begin: "." + the target's name, or as much of it as leaves room
// for the rest within the folder's limit of name length (cut between two UTF-8 characters), + ".zolt-new-".
std::string getTemporaryPrefix(const std::string& folder, const std::string& targetName);

// A name beginning with the prefix that no other writer, in this process or another, picks at the same time.
std::string makeTemporaryName(const std::string& prefix);

// Whether the name is one that makeTemporaryName gives for the prefix.
bool isTemporaryName(const std::string& name, const std::string& prefix);

// Whether the path, not followed if it is a link, names the file open at the descriptor. When not, errno says why:
// ENOENT when nothing has the name, EEXIST when another file has it, else why the path cannot be looked at.
bool namesOpenFile(const std::string& path, int descriptor);

// Removes what writers that were killed left in the folder: only files that the writer can tell are its own, none
// the user or another user made. Such a file has a temporary name of the prefix, is a regular file (never a link)
// with no other name, belongs to the user who runs this, and no writer holds it: it is opened without following a
// link, locked without waiting, and removed only while its name still leads to the file opened. Failures are
// ignored: a leftover is only waste.
void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& prefix);
} // namespace zolt::files
