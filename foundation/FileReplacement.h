#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolt::files
{
// Writes a file so that whoever reads its path finds either the old file whole or the new one whole, never
// a part: the new bytes go into a temporary file beside it, every write is checked to its last byte, the
// file is synced and only then renamed over the old one. The temporary file is made open to its owner alone
// and given the old file's permission bits (a new file gets those the file-creation mask leaves of 0666)
// before a byte is written, so that its text is never open to more. A symbolic link to a regular file stays
// a link: the file it leads to is replaced. Anything at the path that is not a regular file (a folder, FIFO,
// device or socket, or a link to one or to nothing) is left as it is and refused.
//
// Nothing at the path changes until commit succeeds; an object destroyed without a commit, or whose commit
// fails, removes its temporary file. The object keeps its temporary file locked while it has it, and first
// removes those of the same target that no writer holds: what writers that were killed left (TemporaryFiles.h).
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
    unsigned int mode = 0; // the permission bits the new file takes
    std::uint64_t size = 0;
    std::string error;
};

// Replaces the file at path with exactly these bytes, as FileReplacement does. False with the reason in
// error when nothing was replaced.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);
} // namespace zolt::files
