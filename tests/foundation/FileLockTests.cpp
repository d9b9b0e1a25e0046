#include "foundation/FileLock.h"

#include "foundation/ChildProcess.h"
#include "foundation/StoppedLockHolder.h"
#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using zolt::files::FileLock;
using namespace zolt::testing;
namespace fs = std::filesystem;

class FileLockTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return temporary.path + "/" + name; }

    TemporaryFolder temporary;
};

TEST_F(FileLockTest, IsHeldByOneObjectAtATime)
{
    const std::string lockPath = path("settings.prop.lock");
    {
        const FileLock first(lockPath, 1000);
        ASSERT_TRUE(first.isLocked()) << first.getError();
        const FileLock second(lockPath, 20);
        EXPECT_FALSE(second.isLocked());
        EXPECT_NE(second.getError().find("stayed locked"), std::string::npos) << second.getError();
    }
    EXPECT_TRUE(FileLock(lockPath, 20).isLocked());

    // Something else in the lock file's place neither holds the caller up nor is taken for a lock.
    const std::string fifo = path("fifo.lock");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const FileLock onFifo(fifo, 1000);
    EXPECT_FALSE(onFifo.isLocked());
    EXPECT_NE(onFifo.getError().find("not a regular file"), std::string::npos) << onFifo.getError();
}

// Whether another open file can take the lock on the path now.
bool isFree(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (descriptor >= 0)
        close(descriptor);
    return free;
}

// A link in the lock file's place is not followed: no file is made where it leads, and the file it leads to is
// neither locked nor changed. Nothing that is not a regular file is taken.
TEST_F(FileLockTest, TakesOnlyARegularFile)
{
    enum class Place
    {
        linkToNothingElsewhere,
        linkToFile,
        fifo,
        folder
    };
    const struct
    {
        Place place;
        const char* said;
    } cases[] = {
        { Place::linkToNothingElsewhere, " is a symbolic link, which is not followed" },
        { Place::linkToFile, " is a symbolic link, which is not followed" },
        { Place::fifo, " is not a regular file" },
        { Place::folder, " is not a regular file" },
    };
    const std::string elsewhere = path("elsewhere"), linked = path("linked");
    for (const auto& c : cases)
    {
        const std::string lockPath = path("settings.prop.lock");
        fs::remove_all(lockPath);
        fs::remove_all(elsewhere);
        fs::create_directory(elsewhere);
        std::ofstream(linked) << "kept";
        switch (c.place)
        {
            case Place::linkToNothingElsewhere: fs::create_symlink(elsewhere + "/settings.prop.lock", lockPath); break;
            case Place::linkToFile: fs::create_symlink(linked, lockPath); break;
            case Place::fifo: ASSERT_EQ(mkfifo(lockPath.c_str(), 0600), 0); break;
            case Place::folder: fs::create_directory(lockPath); break;
        }
        const auto type = fs::symlink_status(lockPath).type();

        const FileLock lock(lockPath, 1000);
        EXPECT_FALSE(lock.isLocked()) << c.said;
        EXPECT_EQ(lock.getError(), "the lock file " + lockPath + c.said);
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.said;
        EXPECT_TRUE(isFree(linked)) << c.said;
        std::ifstream in(linked);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept") << c.said;
        EXPECT_EQ(fs::symlink_status(lockPath).type(), type) << c.said;
    }
}

// A lock file that this user may read but not write (root's, after a host ran with sudo; as root, the test's child
// becomes another user) is locked through a descriptor for reading, and that lock excludes other processes. One
// that the user may not open at all is not taken, for lack of permission only.
TEST_F(FileLockTest, ALockFileThatCannotBeWrittenIsLockedAllTheSame)
{
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(temporary.path.c_str(), 0755), 0);
    const std::string lockPath = path("settings.prop.lock");
    std::ofstream(lockPath).flush();
    ASSERT_EQ(chmod(lockPath.c_str(), root ? 0644 : 0444), 0);

    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        if (root && !becomeOtherUser())
            _exit(2);
        const FileLock lock(lockPath, 1000);
        const char locked = lock.isLocked() ? 'y' : 'n';
        char go = 0;
        const bool told = write(ready[1], &locked, 1) == 1 && read(release[0], &go, 1) == 1;
        _exit(told ? 0 : 3);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y') << "the child took no lock";
    {
        const FileLock other(lockPath, 20);
        EXPECT_FALSE(other.isLocked()) << "two processes held the lock at once";
        EXPECT_NE(other.getError().find("stayed locked"), std::string::npos) << other.getError();
    }
    ASSERT_EQ(write(release[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int descriptor : { ready[0], ready[1], release[0], release[1] })
        close(descriptor);

    ASSERT_EQ(chmod(lockPath.c_str(), root ? 0600 : 0000), 0);
    const auto run = runInChildProcess([&] {
        if (root && !becomeOtherUser())
            return 2;
        const FileLock lock(lockPath, 1000);
        fprintf(stderr, "%s", lock.getError().c_str());
        return lock.isLocked() ? 1 : lock.lacksPermission() ? 0 : 3;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "cannot open the lock file " + lockPath + ": Permission denied");
}

// A lock that another process holds while it is stopped (a debugger, a frozen host) is waited for once: then the
// locks of this process on that path try it once without waiting, each saying so, until one takes it again, after
// which a lock held too long is waited for again. Other lock files are waited for as ever.
TEST_F(FileLockTest, ALockThatStaysHeldIsWaitedForOncePerProcess)
{
    const std::string lockPath = path("settings.prop.lock"), otherPath = path("other.lock");
    const std::string notWaited = lockPath + " is still locked by another process; it was not waited for again";
    {
        StoppedLockHolder holder(lockPath);
        ASSERT_TRUE(holder.holds());
        EXPECT_EQ(FileLock(lockPath, 50).getError(), lockPath + " stayed locked for longer than 50 ms");
        for (int i = 0; i < 3; ++i)
        {
            const FileLock next(lockPath, 5000);
            EXPECT_FALSE(next.isLocked());
            EXPECT_EQ(next.getError(), notWaited);
        }

        const FileLock other(otherPath, 1000);
        EXPECT_TRUE(other.isLocked());
        EXPECT_EQ(FileLock(otherPath, 20).getError(), otherPath + " stayed locked for longer than 20 ms");
        holder.resume();
    }

    EXPECT_TRUE(FileLock(lockPath, 1000).isLocked());
    StoppedLockHolder again(lockPath);
    ASSERT_TRUE(again.holds());
    EXPECT_EQ(FileLock(lockPath, 50).getError(), lockPath + " stayed locked for longer than 50 ms");
    EXPECT_EQ(FileLock(lockPath, 50).getError(), notWaited);
}
} // namespace
