#include "foundation/FileLock.h"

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
} // namespace
