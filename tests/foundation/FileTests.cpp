#include "foundation/File.h"

#include "foundation/TestEnvironment.h"
#include "support/StatFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using zolt::files::File;
using namespace zolt::testing;

std::string folder(File::SystemFolderID id)
{
    return File::getSystemFolder(id).getFullPath();
}

class SystemFolderTest : public ::testing::Test
{
protected:
    SystemFolderTest()
    {
        for (const char* name : { "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            environment.unset(name);
        environment.set("HOME", temporary.path);
    }

    TemporaryFolder temporary;
    ScopedEnvironment environment;
    ScopedUmask mask { 022 };
};

TEST_F(SystemFolderTest, CacheFolderFollowsXdgCacheHomeAndIsCreated)
{
    const std::string base = temporary.path + "/cache";
    environment.set("XDG_CACHE_HOME", base);

    EXPECT_EQ(folder(File::userCacheFolder), base + "/Zolt Digital/");
    EXPECT_EQ(folderMode(base + "/Zolt Digital"), 0755);
    EXPECT_EQ(folderMode(base), 0700); // a missing cache home is created private
    EXPECT_EQ(folder(File::userCacheFolder), base + "/Zolt Digital/"); // again, now that it exists
}

TEST_F(SystemFolderTest, CacheFolderDefaultsToDotCacheInTheHomeFolder)
{
    EXPECT_EQ(folder(File::userCacheFolder), temporary.path + "/.cache/Zolt Digital/");
    EXPECT_EQ(folderMode(temporary.path + "/.cache/Zolt Digital"), 0755);

    // A relative XDG path is not valid and is ignored.
    environment.set("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(folder(File::userCacheFolder), temporary.path + "/.cache/Zolt Digital/");
}

TEST_F(SystemFolderTest, ACacheFolderThatCannotBeCreatedIsStillNamed)
{
    const std::string base = temporary.path + "/missing/cache";
    environment.set("XDG_CACHE_HOME", base);

    EXPECT_EQ(folder(File::userCacheFolder), base + "/Zolt Digital/");
    EXPECT_EQ(folderMode(base), -1); // nothing above the cache home is created
}

TEST_F(SystemFolderTest, TheOtherFoldersOfTheUserAndTheSystem)
{
    EXPECT_EQ(folder(File::systemLibraryFolder), "/usr/share");
    EXPECT_EQ(folder(File::userLibraryFolder), temporary.path + "/.local/share");
    EXPECT_EQ(folder(File::userDocumentsFolder), temporary.path + "/Documents");
    EXPECT_EQ(folder(File::userMusicFolder), temporary.path + "/Music");
    EXPECT_EQ(folder(File::userConfigFolder), temporary.path + "/.config");

    environment.set("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(folder(File::userLibraryFolder), "/data/home");
    environment.set("XDG_CONFIG_HOME", "/config/home");
    EXPECT_EQ(folder(File::userConfigFolder), "/config/home");

    // Only the cache folder is created.
    EXPECT_EQ(folderMode(temporary.path + "/Documents"), -1);
    EXPECT_EQ(folderMode(temporary.path + "/.local"), -1);
    EXPECT_EQ(folderMode(temporary.path + "/.config"), -1);
}

TEST_F(SystemFolderTest, WithoutHomeTheHomeFolderComesFromThePasswordDatabase)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr) << "the test needs a password entry for its user";
    const std::string home = entry->pw_dir;

    environment.unset("HOME");
    EXPECT_EQ(folder(File::userDocumentsFolder), home + "/Documents");
    environment.set("HOME", "");
    EXPECT_EQ(folder(File::userMusicFolder), home + "/Music");
}

// A path from the environment that is not UTF-8 cannot be kept byte for byte in the program's text: none of the
// folders below it is used or made, and standard error names its source once.
TEST_F(SystemFolderTest, FoldersWhosePathIsNotUtf8AreNotUsed)
{
    const std::string home = temporary.path + "/home\xFF";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    environment.set("HOME", home);

    ::testing::internal::CaptureStderr();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto id : { File::userCacheFolder, File::userLibraryFolder, File::userDocumentsFolder,
                               File::userMusicFolder, File::userConfigFolder })
            EXPECT_EQ(folder(id), "") << id;
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("HOME holds a folder whose path is not UTF-8"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "the cache folder was made";

    // An XDG variable that counts is not traded for the home folder's default.
    environment.set("HOME", temporary.path);
    environment.set("XDG_CONFIG_HOME", temporary.path + "/config\xFF");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(folder(File::userConfigFolder), "");
    EXPECT_EQ(folder(File::userLibraryFolder), temporary.path + "/.local/share");
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("XDG_CONFIG_HOME holds a folder"), std::string::npos) << log;
}

TEST(SystemFolder, ExecutablePathNamesTheRunningProgram)
{
    const std::string path = folder(File::executablePath);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(access(path.c_str(), X_OK), 0);
    EXPECT_NE(path.find("foundation_tests"), std::string::npos);
}

TEST(FileInside, PathsAreComparedOnceLinksAndDotDotAreResolved)
{
    TemporaryFolder temporary;
    const std::string root = temporary.path + "/Help";
    std::filesystem::create_directories(root + "/en");
    std::filesystem::create_directories(temporary.path + "/Other");
    temporary.write("Help/en/index.html");
    temporary.write("Other/secret.html");
    std::filesystem::create_symlink(temporary.path + "/Other/secret.html", root + "/en/link.html");
    std::filesystem::create_symlink(temporary.path + "/Other", root + "/en/linked");
    std::filesystem::create_symlink(root, temporary.path + "/HelpLink");

    const struct
    {
        std::string path;
        std::string folder;
        bool inside;
    } cases[] = {
        { root + "/en/index.html", root, true },
        { root + "/en/not-yet-there.html", root, true },
        { root + "/en/../en/index.html", root, true },
        { root + "/../Other/secret.html", root, false },
        { root + "/en/link.html", root, false },             // a link that leads out
        { root + "/en/linked/secret.html", root, false },    // a folder link that leads out
        { temporary.path + "/HelpLink/en/index.html", root, true }, // a link that leads in
        { root, root, false },
        { root + "/en/index.html", root + "/en/index.html", false },
        { temporary.path + "/Help-other/index.html", root, false }, // a common prefix is not a parent
        { "", root, false },
        { root + "/en/index.html", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(File(c.path).isInside(File(c.folder)), c.inside) << c.path << " in " << c.folder;
}

// The folders a processor or a save needs, made with those above them. Processes that start at once on a fresh
// account make the same folders at the same moment, and each of them has its own in the end.
TEST(MakeFolders, FoldersMadeAtOnceByManyAreAllThere)
{
    TemporaryFolder temporary;
    for (int round = 0; round < 20; ++round)
    {
        const std::string base = temporary.path + "/" + std::to_string(round) + "/share/Zolt Digital/";
        std::atomic<bool> go { false };
        std::atomic<int> failures { 0 };
        std::vector<std::thread> makers;
        for (int i = 0; i < 8; ++i)
            makers.emplace_back([&, i] {
                while (!go)
                {
                }
                if (!zolt::files::makeFolders(base + "Processor " + std::to_string(i) + "/Presets"))
                    ++failures;
            });
        go = true;
        for (auto& maker : makers)
            maker.join();
        EXPECT_EQ(failures, 0) << "round " << round;
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::filesystem::is_directory(base + "Processor " + std::to_string(i) + "/Presets"));
    }
}

TEST(MakeFolders, WhatIsInTheWayIsSaid)
{
    TemporaryFolder temporary;
    temporary.write("file");
    std::filesystem::create_directory(temporary.path + "/folder");
    std::filesystem::create_directory_symlink(temporary.path + "/folder", temporary.path + "/link");
    const struct
    {
        std::string path;
        int error; // 0: made, or there already
    } cases[] = {
        { temporary.path + "/folder", 0 },
        { temporary.path + "/link/new/", 0 },
        { temporary.path + "/file", ENOTDIR },
        { temporary.path + "/file/new", ENOTDIR },
        { "", ENOENT },
    };
    for (const auto& c : cases)
    {
        errno = 0;
        EXPECT_EQ(zolt::files::makeFolders(c.path), c.error == 0) << c.path;
        if (c.error != 0)
        {
            EXPECT_EQ(errno, c.error) << c.path;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(temporary.path + "/folder/new"));
}

// Files from outside: only regular files are read, never beyond the limit, and nothing that is not one can
// hold the reader up.
TEST(ReadRegularFile, ReadsOnlyRegularFilesAndNeverMoreThanTheLimit)
{
    using zolt::files::FileRead;
    using zolt::files::readRegularFile;

    TemporaryFolder temporary;
    const std::string& root = temporary.path;
    temporary.write("small", "0123456789");
    temporary.write("empty", "");
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(root + "/folder");
    std::filesystem::create_symlink(root + "/small", root + "/link-to-small");
    std::filesystem::create_symlink(root + "/fifo", root + "/link-to-fifo");
    std::filesystem::create_symlink("/dev/zero", root + "/link-to-zero");
    std::filesystem::create_symlink(root + "/nowhere", root + "/dangling");
    std::filesystem::create_symlink(root + "/loop", root + "/loop");

    const struct
    {
        std::string path;
        std::size_t limit;
        FileRead result;
        std::string contents;
    } cases[] = {
        { root + "/small", 100, FileRead::complete, "0123456789" },
        { root + "/small", 10, FileRead::complete, "0123456789" },  // exactly the limit
        { root + "/small", 9, FileRead::truncated, "012345678" },
        { root + "/small", 0, FileRead::truncated, "" },
        { root + "/empty", 10, FileRead::complete, "" },
        { root + "/link-to-small", 100, FileRead::complete, "0123456789" },
        { root + "/fifo", 100, FileRead::notRegularFile, "" },         // would block a plain read for good
        { root + "/link-to-fifo", 100, FileRead::notRegularFile, "" },
        { "/dev/zero", 100, FileRead::notRegularFile, "" },            // would never end
        { "/dev/urandom", 100, FileRead::notRegularFile, "" },
        { root + "/link-to-zero", 100, FileRead::notRegularFile, "" },
        { root + "/folder", 100, FileRead::notRegularFile, "" },
        { root + "/missing", 100, FileRead::missing, "" },
        { root + "/dangling", 100, FileRead::missing, "" },
        { root + "/loop", 100, FileRead::unreadable, "" }, // there is something, which cannot be followed
        { "", 100, FileRead::missing, "" },
    };

    for (const auto& c : cases)
    {
        std::string contents = "left over";
        EXPECT_EQ(readRegularFile(c.path, c.limit, contents), c.result) << c.path << " limit " << c.limit;
        EXPECT_EQ(contents, c.contents) << c.path << " limit " << c.limit;
    }
}

// Only "no such file" means that there is none; any other failure to look at a file leaves what it holds unknown.
TEST(ReadRegularFile, OnlyAFileThatIsNotThereIsMissing)
{
    using zolt::files::FileRead;
    using zolt::files::readRegularFile;

    TemporaryFolder temporary;
    const auto path = temporary.write("settings", "kept").getFullPathName().toStdString();
    const struct
    {
        int error;
        FileRead result;
    } cases[] = {
        { ENOENT, FileRead::missing },    { EIO, FileRead::unreadable },    { ESTALE, FileRead::unreadable },
        { ENOMEM, FileRead::unreadable }, { EACCES, FileRead::unreadable },
    };
    for (const auto& c : cases)
    {
        const StatFailure failure(path, c.error);
        std::string contents = "left over";
        errno = 0;
        EXPECT_EQ(readRegularFile(path, 100, contents), c.result) << std::strerror(c.error);
        if (c.result == FileRead::unreadable)
        {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(contents, "");
    }
}

TEST(ReadRegularFile, TheSizeAFileClaimsIsNotTrusted)
{
    using zolt::files::FileRead;
    using zolt::files::readRegularFile;

    // A regular file of the kernel's that says it holds 0 bytes, and has more.
    std::string contents;
    ASSERT_EQ(readRegularFile("/proc/self/status", 1 << 20, contents), FileRead::complete);
    EXPECT_NE(contents.find("Name:"), std::string::npos);
    ASSERT_EQ(readRegularFile("/proc/self/status", 8, contents), FileRead::truncated);
    EXPECT_EQ(contents, "Name:\tfo");
}
} // namespace
