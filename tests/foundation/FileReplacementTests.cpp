#include "foundation/FileReplacement.h"

#include "foundation/ChildProcess.h"
#include "foundation/TestEnvironment.h"
#include "foundation/TextDecoding.h"
#include "support/CreatedFileModes.h"
#include "support/StatFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace
{
using zolt::files::FileReplacement;
using zolt::files::replaceFile;
using namespace zolt::testing;
namespace fs = std::filesystem;

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

int modeOf(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The names in a folder: a writer leaves nothing of its own behind.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileReplacementTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return temporary.path + "/" + name; }

    TemporaryFolder temporary;
    ScopedUmask mask { 022 };
};

// What is at the path decides what happens: a regular file is replaced and keeps its permission bits, a link
// to one stays a link, and anything else is left as it is.
TEST_F(FileReplacementTest, ReplacesOnlyRegularFilesAndKeepsTheirPermissions)
{
    enum class Place
    {
        nothing,
        file,
        linkToFile,
        fifo,
        emptyFolder,
        folder,
        linkToDevice,
        danglingLink
    };
    const struct
    {
        const char* what;
        Place place;
        mode_t mode;
        bool replaced;
        int modeAfter;
    } cases[] = {
        { "nothing", Place::nothing, 0, true, 0644 },
        { "a file", Place::file, 0644, true, 0644 },
        { "a private file", Place::file, 0600, true, 0600 },
        { "a read-only file", Place::file, 0444, true, 0444 },
        { "a file open to its group", Place::file, 0664, true, 0664 },
        { "a link to a private file", Place::linkToFile, 0600, true, 0600 },
        { "a FIFO", Place::fifo, 0600, false, 0600 },
        { "an empty folder", Place::emptyFolder, 0755, false, 0755 },
        { "a folder", Place::folder, 0755, false, 0755 },
        { "a link to a device", Place::linkToDevice, 0, false, -1 },
        { "a link to nothing", Place::danglingLink, 0, false, -1 },
    };

    for (const auto& c : cases)
    {
        const std::string folder = path("case");
        fs::remove_all(folder);
        fs::create_directory(folder);
        const std::string target = folder + "/settings.prop";
        const std::string linked = folder + "/linked.prop";
        switch (c.place)
        {
            case Place::nothing:
                break;
            case Place::file:
                writeFile(target, "old", c.mode);
                break;
            case Place::linkToFile:
                writeFile(linked, "old", c.mode);
                fs::create_symlink(linked, target);
                break;
            case Place::fifo:
                ASSERT_EQ(mkfifo(target.c_str(), c.mode), 0);
                break;
            case Place::emptyFolder:
                fs::create_directory(target);
                break;
            case Place::folder:
                fs::create_directory(target);
                writeFile(target + "/inside", "kept");
                break;
            case Place::linkToDevice:
                fs::create_symlink("/dev/null", target);
                break;
            case Place::danglingLink:
                fs::create_symlink(folder + "/nowhere", target);
                break;
        }
        const auto namesBefore = namesIn(folder);
        const auto statusBefore = fs::symlink_status(target).type();

        std::string error;
        EXPECT_EQ(replaceFile(target, "new text", error), c.replaced) << c.what << ": " << error;
        EXPECT_EQ(namesIn(folder), namesBefore.empty() ? std::vector<std::string> { "settings.prop" } : namesBefore)
            << c.what << ": nothing is left beside it";
        EXPECT_EQ(fs::symlink_status(target).type(), c.place == Place::nothing ? fs::file_type::regular : statusBefore)
            << c.what;
        if (c.replaced)
        {
            EXPECT_TRUE(error.empty()) << c.what;
            EXPECT_EQ(contentsOf(target), "new text") << c.what;
            EXPECT_EQ(modeOf(target), c.modeAfter) << c.what;
        }
        else
        {
            EXPECT_NE(error.find("not a regular file"), std::string::npos) << c.what << ": " << error;
            if (c.modeAfter >= 0)
            {
                EXPECT_EQ(modeOf(target), c.modeAfter) << c.what;
            }
        }
        if (c.place == Place::folder)
        {
            EXPECT_EQ(contentsOf(target + "/inside"), "kept");
        }
        if (c.place == Place::linkToDevice)
        {
            EXPECT_EQ(fs::read_symlink(target), "/dev/null");
        }
    }
}

// The new file is open to its owner alone from the moment it is made until it has its final bits, which it gets
// before a byte is written: whoever opens it meanwhile keeps what the bits allowed then, whatever the mask.
TEST_F(FileReplacementTest, TheNewFileIsNeverOpenToMoreThanItsFinalBits)
{
    const struct
    {
        const char* what;
        mode_t mask;
        int oldMode; // -1: no file
        int finalMode;
    } cases[] = {
        { "a private file, no mask", 0, 0600, 0600 },
        { "a private file", 022, 0600, 0600 },
        { "a file open to its group, no mask", 0, 0660, 0660 },
        { "a new file", 022, -1, 0644 },
        { "a new file, no mask", 0, -1, 0666 },
        { "a new file, a private mask", 077, -1, 0600 },
    };
    for (const auto& c : cases)
    {
        const std::string folder = path("case");
        fs::remove_all(folder);
        fs::create_directory(folder);
        const std::string target = folder + "/settings.prop";
        if (c.oldMode >= 0)
            writeFile(target, "old", mode_t(c.oldMode));

        const ScopedUmask caseMask(c.mask);
        const CreatedFileModes created(folder);
        std::string error;
        EXPECT_TRUE(replaceFile(target, "private text", error)) << c.what << ": " << error;
        const auto files = created.get();
        EXPECT_EQ(files.size(), 1u) << c.what;
        for (const auto& [file, mode] : files)
            EXPECT_EQ(mode & 077, 0) << c.what << ": " << file << " was made with " << std::oct << mode;
        EXPECT_EQ(modeOf(target), c.finalMode) << c.what;
    }
}

// A disk that fills up, or a limit of file size, cuts a write short: the old file stays whole and the failure
// says why.
TEST_F(FileReplacementTest, AShortWriteLeavesTheOldFileWhole)
{
    const std::string target = path("settings.prop");
    const std::string old(5730, 'o');
    writeFile(target, old, 0600);

    const auto run = runInChildProcess([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 4096, 4096 };
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        if (replaceFile(target, std::string(5731, 'n'), error))
            return 1;
        fprintf(stderr, "%s", error.c_str());
        return 0;
    });
    EXPECT_EQ(run.exitCode, 0) << "the write was reported as done";
    EXPECT_NE(run.errorOutput.find("File too large"), std::string::npos) << run.errorOutput;
    EXPECT_TRUE(contentsOf(target) == old);
    EXPECT_EQ(modeOf(target), 0600);
    EXPECT_EQ(namesIn(temporary.path), std::vector<std::string> { "settings.prop" });
}

TEST_F(FileReplacementTest, PartsWrittenOutOfOrderAndNothingWithoutACommit)
{
    const std::string target = path("take.wav");
    writeFile(target, "old");
    {
        FileReplacement replacement(target);
        EXPECT_TRUE(replacement.write("....body", 8));
        EXPECT_TRUE(replacement.writeAt(0, "head", 4));
        EXPECT_EQ(replacement.getSize(), 8u);
        EXPECT_EQ(contentsOf(target), "old"); // nothing changes before the commit
        EXPECT_TRUE(replacement.commit());
    }
    EXPECT_EQ(contentsOf(target), "headbody");

    {
        FileReplacement abandoned(target);
        EXPECT_TRUE(abandoned.write("partial", 7));
    }
    EXPECT_EQ(contentsOf(target), "headbody");
    EXPECT_EQ(namesIn(temporary.path), std::vector<std::string> { "take.wav" });

    // The error follows the name of the file in a caller's message: it does not name the folder.
    std::string error;
    EXPECT_FALSE(replaceFile(path("missing/take.wav"), "x", error));
    EXPECT_EQ(error, "cannot make its new file: No such file or directory");
}

// Every name the folder takes can be written: the temporary file's name, ten bytes longer, takes as much of it as
// fits, cut between two UTF-8 characters.
TEST_F(FileReplacementTest, NamesUpToTheLongestAreWritten)
{
    const std::string euro = "\xe2\x82\xac", clef = "\xf0\x9d\x84\x9e";
    const struct
    {
        const char* what;
        std::string name;
    } cases[] = {
        { "250 bytes", std::string(246, 'a') + ".wav" },
        { "255 bytes", std::string(251, 'a') + ".wav" },
        { "255 bytes, a character of three across the cut", std::string(244, 'a') + euro + std::string(8, 'b') },
        { "250 bytes of characters of four", [&] {
              std::string name;
              for (int i = 0; i < 62; ++i)
                  name += clef;
              return name + "ab";
          }() },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(c.name.size() == 250 || c.name.size() == 255) << c.what;
        const std::string target = path(c.name);
        for (const char* text : { "new", "replaced" })
        {
            const CreatedFileModes created(temporary.path);
            std::string error;
            EXPECT_TRUE(replaceFile(target, text, error)) << c.what << ": " << error;
            EXPECT_EQ(contentsOf(target), text) << c.what;
            EXPECT_EQ(created.get().size(), 1u) << c.what;
            for (const auto& [file, mode] : created.get())
            {
                const auto name = fs::path(file).filename().string();
                EXPECT_LE(name.size(), 255u) << c.what;
                EXPECT_TRUE(zolt::text::isWellFormedUtf8(name.c_str())) << c.what << ": " << name;
            }
        }
        EXPECT_EQ(namesIn(temporary.path), std::vector<std::string> { c.name }) << c.what;
        fs::remove(target);
    }
}

// A link whose file cannot be looked at (an error of the disk or of a network file system) may lead to a regular
// file: it is neither replaced nor said to be something else.
TEST_F(FileReplacementTest, ALinkWhoseFileCannotBeLookedAtIsLeftAsItIs)
{
    const std::string target = path("settings.prop"), linked = path("linked.prop");
    writeFile(linked, "old");
    fs::create_symlink(linked, target);
    const std::pair<int, const char*> cases[] = {
        { EIO, "cannot look at it: Input/output error" },
        { ESTALE, "cannot look at it: Stale file handle" },
        { ENOENT, "it is a link to something that is not a regular file" }, // a link that leads nowhere
    };
    for (const auto& [errorNumber, said] : cases)
    {
        const StatFailure failure(target, errorNumber);
        std::string error;
        EXPECT_FALSE(replaceFile(target, "new", error));
        EXPECT_EQ(error, said);
        EXPECT_EQ(contentsOf(linked), "old");
        EXPECT_EQ(namesIn(temporary.path), (std::vector<std::string> { "linked.prop", "settings.prop" }));
    }
}

// A writer of the target in a child process: it makes its new file, writes part of it and waits, until it is
// killed or told to go on and commit.
class WriterInAnotherProcess
{
public:
    explicit WriterInAnotherProcess(const std::string& target)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        child = fork();
        if (child == 0)
        {
            FileReplacement replacement(target);
            char go = 0;
            const bool written = replacement.write("from another process", 20) && ::write(ready[1], "w", 1) == 1;
            _exit(written && read(release[0], &go, 1) == 1 && replacement.commit() ? 0 : 1);
        }
        char written = 0;
        if (child > 0 && read(ready[0], &written, 1) != 1)
            end(SIGKILL);
        close(ready[0]);
        close(ready[1]);
    }

    ~WriterInAnotherProcess()
    {
        end(SIGKILL);
        close(release[0]);
        close(release[1]);
    }

    bool isWriting() const { return child > 0; }

    // Ends the writer as SIGKILL does: nothing of it runs any more.
    void kill() { end(SIGKILL); }

    // Lets the writer commit; true when it did.
    bool finish()
    {
        if (child <= 0 || ::write(release[1], "g", 1) != 1)
            return false;
        int status = 0;
        const bool ended = waitpid(child, &status, 0) == child;
        child = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    void end(int signal)
    {
        if (child > 0)
        {
            ::kill(child, signal);
            waitpid(child, nullptr, 0);
        }
        child = -1;
    }

    pid_t child = -1;
    int release[2] = { -1, -1 };
};

// The names that are in the folder now and were not before.
std::vector<std::string> newNames(const std::string& folder, const std::vector<std::string>& before)
{
    std::vector<std::string> added;
    for (const auto& name : namesIn(folder))
        if (std::find(before.begin(), before.end(), name) == before.end())
            added.push_back(name);
    return added;
}

// What a writer killed with SIGKILL left, its new file, goes at the next write of the same target. The new files of
// writers that are still at work, in this process or another, stay; so does everything else: a link, a folder or
// another target's file named like one, or a name that only resembles one.
TEST_F(FileReplacementTest, WhatKilledWritersLeftIsRemovedAtTheNextWrite)
{
    const std::string target = path("take.wav");
    writeFile(target, "old");
    writeFile(path("elsewhere"), "kept");
    fs::create_symlink(path("elsewhere"), path(".take.wav.Link0001"));
    fs::create_directory(path(".take.wav.Folder01"));
    for (const char* name : { ".other.wav.Other001", ".take.wav.short", ".take.wav.Not-0001", ".take.wav.Longer0001" })
        writeFile(path(name), "kept");

    const auto setUp = namesIn(temporary.path);
    for (int i = 0; i < 3; ++i)
    {
        WriterInAnotherProcess killed(target);
        ASSERT_TRUE(killed.isWriting());
        killed.kill();
        EXPECT_EQ(newNames(temporary.path, setUp).size(), 1u) << "a killed writer leaves its new file; only one stays";
    }

    WriterInAnotherProcess live(target);
    ASSERT_TRUE(live.isWriting());
    EXPECT_EQ(newNames(temporary.path, setUp).size(), 1u) << "the next writer removes what killed ones left";
    FileReplacement liveHere(target);
    ASSERT_TRUE(liveHere.write("from this process", 17));
    const auto before = namesIn(temporary.path);
    ASSERT_EQ(before.size(), setUp.size() + 2);

    std::string error;
    EXPECT_TRUE(replaceFile(target, "new", error)) << error;
    EXPECT_EQ(namesIn(temporary.path), before);
    EXPECT_EQ(contentsOf(target), "new");
    EXPECT_TRUE(fs::is_symlink(path(".take.wav.Link0001")));
    EXPECT_EQ(contentsOf(path("elsewhere")), "kept");

    EXPECT_TRUE(liveHere.commit()) << liveHere.getError();
    EXPECT_EQ(contentsOf(target), "from this process");
    EXPECT_TRUE(live.finish());
    EXPECT_EQ(contentsOf(target), "from another process");
}
} // namespace
