#include "foundation/FileLock.h"

#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using zolt::files::FileLock;
using namespace zolt::testing;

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
} // namespace
