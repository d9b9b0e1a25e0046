#include "foundation/FileReplacement.h"

#include "foundation/AccessControlLists.h"
#include "foundation/ChildProcess.h"
#include "foundation/FolderContents.h"
#include "foundation/TemporaryFiles.h"
#include "foundation/TestEnvironment.h"
#include "foundation/TextDecoding.h"
#include "support/CreatedFileModes.h"
#include "support/StatFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
using zolt::files::FileReplacement;
using zolt::files::getTemporaryPrefix;
using zolt::files::makeTemporaryName;
using zolt::files::replaceFile;
using namespace zolt::testing;
namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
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

// The new file is never open to more than its final bits, from the moment it is made: whoever opens it meanwhile
// keeps what the bits allowed then, whatever the mask. One that replaces a file is open to its owner alone until it
// has that file's bits, which it gets before a byte is written; a new one is made with its final bits.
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
            EXPECT_EQ(mode & 077 & ~c.finalMode, 0) << c.what << ": " << file << " was made with " << std::oct << mode;
        EXPECT_EQ(modeOf(target), c.finalMode) << c.what;
    }
}

// A new file gets exactly the bits and ACL that any new file gets in its folder, as open(O_CREAT, 0666) makes it:
// the file-creation mask, or the folder's default ACL, which the system applies in the mask's place.
TEST_F(FileReplacementTest, ANewFileTakesTheBitsTheSystemGivesIt)
{
    const struct
    {
        const char* what;
        mode_t mask;
        std::string defaultAcl; // empty: none
        int mode;
    } cases[] = {
        { "the usual mask", 022, {}, 0644 },
        { "a private mask", 077, {}, 0600 },
        { "a default ACL that gives others nothing", 022,
          aclAttribute({ { ownerEntry, 6, noId }, { groupEntry, 4, noId }, { othersEntry, 0, noId } }), 0640 },
        { "a default ACL with a named user, a private mask", 077, defaultAclWithANamedUser(), 0660 },
    };
    for (const auto& c : cases)
    {
        const std::string folder = path("case");
        fs::remove_all(folder);
        fs::create_directory(folder);
        if (!c.defaultAcl.empty() && !setDefaultAcl(folder, c.defaultAcl))
        {
            ADD_FAILURE() << c.what << ": the file system here keeps no ACL (" << std::strerror(errno) << ")";
            continue;
        }

        const ScopedUmask caseMask(c.mask);
        const std::string touched = folder + "/touched", target = folder + "/new.wav";
        const int reference = open(touched.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(reference, 0);
        close(reference);
        const CreatedFileModes created(folder);
        std::string error;
        EXPECT_TRUE(replaceFile(target, "new", error)) << c.what << ": " << error;
        EXPECT_EQ(modeOf(touched), c.mode) << c.what;
        EXPECT_EQ(modeOf(target), modeOf(touched)) << c.what;
        EXPECT_EQ(aclOf(target), aclOf(touched)) << c.what;
        for (const auto& [file, mode] : created.get())
            EXPECT_EQ(mode, modeOf(touched)) << c.what << ": " << file << " was made with " << std::oct << mode;

        // A private file there stays private, and so does its new file from the start.
        ASSERT_EQ(chmod(target.c_str(), 0600), 0);
        const CreatedFileModes rewritten(folder);
        EXPECT_TRUE(replaceFile(target, "private", error)) << c.what << ": " << error;
        EXPECT_EQ(modeOf(target), 0600) << c.what;
        for (const auto& [file, mode] : rewritten.get())
            EXPECT_EQ(mode & 077, 0) << c.what << ": " << file << " was made with " << std::oct << mode;
    }
}

// The mask that applies is the writing thread's own, which a thread may have apart from the rest of its process.
TEST_F(FileReplacementTest, TheMaskOfTheWritingThreadApplies)
{
    int referenceMode = -1, writtenMode = -1;
    std::string error = "the thread did not run";
    std::thread([&] {
        if (unshare(CLONE_FS) != 0)
        {
            error = std::string("unshare: ") + std::strerror(errno);
            return;
        }
        umask(077);
        const int reference = open(path("touched").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        close(reference);
        referenceMode = modeOf(path("touched"));
        if (replaceFile(path("new.wav"), "new", error))
            writtenMode = modeOf(path("new.wav"));
    }).join();
    EXPECT_EQ(referenceMode, 0600);
    EXPECT_EQ(writtenMode, 0600) << error;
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

// A new file that cannot be looked at once it is made (an error of the disk, no memory in the kernel) is of no use:
// it goes at once, no other is tried, and the failure says why.
TEST_F(FileReplacementTest, ANewFileThatCannotBeLookedAtGoesAtOnce)
{
    const std::string target = path("settings.prop");
    writeFile(target, "old");
    const std::pair<int, const char*> cases[] = {
        { EIO, "cannot make its new file: Input/output error" },
        { ENOMEM, "cannot make its new file: Cannot allocate memory" },
    };
    for (const auto& [errorNumber, said] : cases)
    {
        const CreatedFileModes created(temporary.path);
        const LstatFailure failure(path("."), errorNumber);
        std::string error;
        EXPECT_FALSE(replaceFile(target, "new", error));
        EXPECT_EQ(error, said);
        EXPECT_EQ(created.get().size(), 1u) << said;
        EXPECT_EQ(namesIn(temporary.path), std::vector<std::string> { "settings.prop" }) << said;
        EXPECT_EQ(contentsOf(target), "old");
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
// writers that are still at work, in this process or another, stay; so does every file that the writer did not make,
// whatever its name: the user's own hidden files named as the writer once named its files or named like its files
// now, a link, a folder or a FIFO named as one, one that has a second name, and another target's.
TEST_F(FileReplacementTest, WhatKilledWritersLeftIsRemovedAtTheNextWrite)
{
    const std::string target = path("take.wav");
    writeFile(target, "old");
    const std::string prefix = getTemporaryPrefix(temporary.path, "take.wav");
    for (const std::string& name :
         { std::string(".take.wav.original"), std::string(".take.wav.20261215"), std::string(".take.wav.Ab3dE9xQ"),
           prefix + "originalcopy", prefix + "original", prefix + "Ab3dE9xQk2Lm.bak",
           makeTemporaryName(getTemporaryPrefix(temporary.path, "other.wav")) })
        writeFile(path(name), "the user's own", 0600);
    writeFile(path("elsewhere"), "kept");
    fs::create_symlink(path("elsewhere"), path(makeTemporaryName(prefix)));
    fs::create_directory(path(makeTemporaryName(prefix)));
    ASSERT_EQ(mkfifo(path(makeTemporaryName(prefix)).c_str(), 0600), 0);
    const std::string twoNames = makeTemporaryName(prefix);
    writeFile(path(twoNames), "kept");
    fs::create_hard_link(path(twoNames), path("second name"));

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
    EXPECT_EQ(contentsOf(path(".take.wav.original")), "the user's own");
    EXPECT_EQ(contentsOf(path("elsewhere")), "kept");

    EXPECT_TRUE(liveHere.commit()) << liveHere.getError();
    EXPECT_EQ(contentsOf(target), "from this process");
    EXPECT_TRUE(live.finish());
    EXPECT_EQ(contentsOf(target), "from another process");
}

// Whoever writes, whatever the folder lets them remove, no file of another user is removed: in a folder that all
// may write to, root's writes keep what another user made or left, and that user's writes keep root's.
TEST_F(FileReplacementTest, NoFileOfAnotherUserIsRemoved)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can be another user here";
    // The test's own folder lets the other user through to the shared ones inside it.
    ASSERT_EQ(chmod(temporary.path.c_str(), 0711), 0);

    // In a child process as that user, or as root: a private hidden file beside the target, and the new file of a
    // writer that was killed (its process ends without a word, as SIGKILL ends it).
    const auto leaveFiles = [](const std::string& folder, bool asOtherUser) {
        return runInChildProcess([&] {
            if (asOtherUser && !becomeOtherUser())
                return 1;
            writeFile(folder + "/.out.wav.original", "private", 0600);
            FileReplacement killed(folder + "/out.wav");
            if (!killed.write("unfinished", 10))
                return 1;
            _exit(0);
        });
    };
    const auto writeTarget = [](const std::string& folder, bool asOtherUser) {
        return runInChildProcess([&] {
            if (asOtherUser && !becomeOtherUser())
                return 1;
            std::string error;
            if (!replaceFile(folder + "/out.wav", "new", error))
                fprintf(stderr, "%s", error.c_str());
            return error.empty() ? 0 : 1;
        });
    };

    const struct
    {
        const char* what;
        mode_t folderMode;
        bool rootWrites; // else the other user writes, beside what root made
    } cases[] = {
        { "root, in a sticky folder", 01777, true },
        { "root, in a folder open to all", 0777, true },
        { "another user, in a sticky folder", 01777, false },
        { "another user, in a folder open to all", 0777, false },
    };
    for (const auto& c : cases)
    {
        const std::string folder = path("shared");
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        ASSERT_EQ(leaveFiles(folder, c.rootWrites).exitCode, 0) << c.what;
        const auto left = namesIn(folder);
        ASSERT_EQ(left.size(), 2u) << c.what;

        const auto run = writeTarget(folder, !c.rootWrites);
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.errorOutput;
        auto expected = left;
        expected.push_back("out.wav");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder), expected) << c.what;
        EXPECT_EQ(contentsOf(folder + "/.out.wav.original"), "private") << c.what;
    }
}
} // namespace
