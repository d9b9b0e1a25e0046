/*
 * Checks zolt::openWithSystemOpener against a FakeOpener placed first on PATH. Each target must
 * arrive as exactly one argument, with its shell characters left as they are. The opener must not
 * be a child of the test process and must not inherit its descriptors. When PATH has no usable
 * absolute entry, the call must fail and nothing may run. Runs are read back from the files the
 * fake opener writes.
 */
#include "ui/editors/DocumentOpener.h"

#include "ui/editors/FakeOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace zolt::testing;
using ::testing::Contains;
using ::testing::Not;

TEST(DocumentOpener, TheTargetReachesTheOpenerAsOneArgumentThatNoShellReads)
{
    FakeOpener opener;
    const std::string planted = opener.folder.path + "/planted";
    // The second target holds command substitution, backticks, quotes, a semicolon, a pipe and an
    // ampersand, and each of these would create planted if a shell read the target.
    const juce::String targets[] = {
        "/usr/share/Zolt Digital/Help/en/page one.html",
        juce::String("/tmp/$(touch ") + planted + ")`touch " + planted + "`; touch " + planted + " \"'x'\" | y & z",
        "https://www.example.com/a?b=1&c=2#d",
    };

    for (const auto& target : targets)
        EXPECT_TRUE(zolt::openWithSystemOpener(target)) << target;
    // Runs are awaited because a call may return before its opener has finished. Their order is
    // not relied on, which is why Contains is used below.
    ASSERT_TRUE(opener.waitForRuns(std::size(targets)));

    std::vector<std::string> received;
    for (const auto& run : opener.runs())
    {
        const auto arguments = FakeOpener::arguments(run);
        ASSERT_EQ(arguments.size(), 1u);
        received.push_back(arguments[0]);
    }
    for (const auto& target : targets)
        EXPECT_THAT(received, Contains(target.toStdString()));
    EXPECT_FALSE(juce::File(planted).exists());
}

TEST(DocumentOpener, TheOpenerIsNoChildOfTheCallerAndGetsNoneOfItsDescriptors)
{
    FakeOpener opener;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int held = 200; // a descriptor of the host's, such as a socket or an audio device
    // Descriptor 200 stays open until the run is recorded, so an inherited copy would appear as
    // "fd 200" in the run's lines.
    ASSERT_EQ(::dup2(pipeEnds[1], held), held);

    EXPECT_TRUE(zolt::openWithSystemOpener("/tmp/page.html"));
    ASSERT_TRUE(opener.waitForRuns(1));
    ::close(held);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    const auto run = opener.runs().front();
    EXPECT_THAT(run, Not(Contains("ppid " + std::to_string(::getpid()))));
    EXPECT_THAT(run, Not(Contains("fd " + std::to_string(held))));
}

TEST(DocumentOpener, WithoutAnOpenerOnTheSearchPathNothingRuns)
{
    TemporaryFolder folder;
    // An opener in the working directory is found only through an empty or relative entry, which do not count.
    const auto script = folder.write("here/xdg-open");
    script.replaceWithText("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n", false, false, "\n");
    ::chmod(script.getFullPathName().toRawUTF8(), 0755);
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    folder.folder.getChildFile("here").setAsCurrentWorkingDirectory();

    ScopedEnvironment environment;
    const struct
    {
        const char* path;
    } cases[] = { { "" }, { ":" }, { "." }, { "here" }, { "/nonexistent-folder" } };
    for (const auto& c : cases)
    {
        environment.set("PATH", c.path);
        EXPECT_FALSE(zolt::openWithSystemOpener("/tmp/page.html")) << "PATH=" << c.path;
    }
    environment.unset("PATH");
    EXPECT_FALSE(zolt::openWithSystemOpener("/tmp/page.html"));

    previousDirectory.setAsCurrentWorkingDirectory();
    EXPECT_FALSE(folder.folder.getChildFile("here/ran").exists());
}
