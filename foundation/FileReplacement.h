#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolt::files
{
// Writes a file so that whoever reads its path finds either the old file whole or the new one whole, never
// a part: the new bytes go into a temporary file beside it, every write is checked to its last byte, the
// file is synced and only then renamed over the old one. A new file gets the bits and ACL that the system gives
// any new file in its folder (0666 less the calling thread's file-creation mask, or the folder's default ACL). One
// that replaces a file is made open to its owner alone and given the old file's permission bits before a byte is
// written, so that its text is never open to more. A symbolic link to a regular file stays a link: the file it
// leads to is replaced. Anything at the path that is not a regular file (a folder, FIFO, device or socket, or a
// link to one or to nothing) is left as it is and refused.
//
// Nothing at the path changes until commit succeeds; an object destroyed without a commit, or whose commit
// fails, removes its temporary file. The object keeps its temporary file locked while it has it, and first
// removes what writers of the same target that were killed left, and only that (TemporaryFiles.h).
class FileReplacement
{
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False once anything failed; getError says what.
    bool isOk() const { return error.empty(); }
    const std::string& getError() const { return error; }

    // Appends the bytes; false unless all of them were written.
    bool write(const void* data, std::size_t size);
    // Writes the bytes at a position of the new file (a header finished last); false unless all were written.
    bool writeAt(std::uint64_t position, const void* data, std::size_t size);
    std::uint64_t getSize() const { return size; }
    // The temporary file that holds the new bytes until the commit; empty once it is gone or in place.
    const std::string& getTemporaryPath() const { return temporary; }

    // Syncs the new file, closes it and renames it over the old one. False, with the old file as it was,
    // when anything failed.
    bool commit();

private:
    bool fail(const std::string& what, int errorNumber);
    void discard();

    std::string target;    // the path the new file takes
    std::string temporary; // the new file until the commit
    int descriptor = -1;
    int oldMode = -1; // the permission bits of the file replaced, which the new one takes; -1 for none
    std::uint64_t size = 0;
    std::string error;
};

// Replaces the file at path with exactly these bytes, as FileReplacement does. False with the reason in
// error when nothing was replaced.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);
} // namespace zolt::files
