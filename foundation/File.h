#pragma once

#include <cstddef>
#include <string>

namespace zolt::files
{
// A path, and the well-known folders of the user and the system.
class File
{
public:
    // The folders getSystemFolder knows, and where they are on Linux:
    enum SystemFolderID
    {
        userCacheFolder = 0,     // $XDG_CACHE_HOME/Zolt Digital/ (default ~/.cache), created when missing
        systemLibraryFolder = 1, // /usr/share, the application data of all users
        userLibraryFolder = 2,   // $XDG_DATA_HOME (default ~/.local/share), the user's application data
        userDocumentsFolder = 3, // ~/Documents
        userMusicFolder = 4,     // ~/Music
        executablePath = 5,      // the running executable; empty when its path has 2048 bytes or more
        userConfigFolder = 6     // $XDG_CONFIG_HOME (default ~/.config), the user's settings files
    };

    explicit File(std::string path) : fullPath(std::move(path)) {}

    std::string getFullPath() const { return fullPath; }

    // Whether this path names something inside the folder or below it, once symbolic links and ".." are
    // resolved (the path need not exist yet); false for the folder itself and when either path is empty.
    bool isInside(const File& folder) const;

    // The home folder is HOME, or the password database's entry when HOME is unset or empty. A folder
    // that needs a home folder when there is none comes back as an empty path and nothing is created. So
    // does a folder whose path from the environment is not UTF-8 text, which standard error names once.
    // Failing to create the cache folder is not reported.
    static File getSystemFolder(SystemFolderID id);

private:
    std::string fullPath;
};

// Makes the folder and every missing folder above it, each with the bits the system gives a new folder. A folder
// that another process makes at the same moment is no failure. True when the path leads to a folder in the end;
// false, with errno saying why, when it does not.
bool makeFolders(const std::string& path);

// What readRegularFile found.
enum class FileRead
{
    complete,       // the whole file was read
    truncated,      // the file holds more than the limit: its first maximumBytes bytes were read
    missing,        // nothing of that name (also at the end of a symbolic link)
    notRegularFile, // a folder, FIFO, device or socket (also behind a symbolic link): never opened or read
    unreadable      // it could not be looked at, opened or read for now (no permission, no descriptor left,
                    // an error of the disk or of a network file system, a path that cannot be followed):
                    // errno tells why, and nothing is known of what the file holds
};

// Reads a file from outside the program without trusting it: only a regular file (a symbolic link to one
// counts as one) is read, so that a FIFO in its place cannot hang the caller and a device cannot feed it
// without end, and never more than maximumBytes bytes, whatever size the file claims. contents holds what
// was read for complete and truncated, and is empty otherwise.
FileRead readRegularFile(const std::string& path, std::size_t maximumBytes, std::string& contents);
} // namespace zolt::files
