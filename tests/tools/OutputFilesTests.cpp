// The host program's output files among the user's own files.

#include "foundation/AccessControlLists.h"
#include "foundation/FolderContents.h"
#include "foundation/TemporaryFiles.h"
#include "foundation/TestEnvironment.h"
#include "plugin/HostedPlugIn.h"
#include "tools/HostProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using namespace zolt::testing;

// A render and a state written, as new files and over the old ones: the user's hidden files beside them stay,
// whether they are named as the program once named its temporary files or like the ones it makes now.
TEST(OutputFilesTest, TheUsersOwnHiddenFilesStay)
{
    TemporaryFolder folder;
    const auto prefix = [&](const char* target) { return zolt::files::getTemporaryPrefix(folder.path, target); };
    const std::vector<std::string> ownFiles = {
        ".out.wav.original",
        ".out.wav.20261215",
        ".hall.state.previous",
        prefix("out.wav") + "take",
        prefix("out.wav") + "firsttake01",
        prefix("hall.state") + "Ab3dE9xQk2Lm",
    };
    for (const auto& name : ownFiles)
        std::ofstream(folder.path + "/" + name) << name;
    auto expected = ownFiles;
    expected.insert(expected.end(), { "hall.state", "out.wav" });
    std::sort(expected.begin(), expected.end());

    const auto bundle = bundleOfModule(ZOLT_BRIDGE_TEST_MODULE).getFullPathName();
    for (const char* time : { "new files", "over the old ones" })
    {
        const auto run = runHost({ bundle, "--render", juce::String(folder.path + "/out.wav"), "--length", "0.1",
                                   "--tail", "0", "--save-state", juce::String(folder.path + "/hall.state") });
        EXPECT_EQ(run.exitCode, 0) << time << "\n" << run.output;
        EXPECT_EQ(namesIn(folder.path), expected) << time;
        for (const auto& name : ownFiles)
            EXPECT_EQ(contentsOf(folder.path + "/" + name), name) << time;
    }
}

// New outputs take what any new file takes there: the folder's default ACL, else the program's file-creation mask.
TEST(OutputFilesTest, NewOutputsTakeTheBitsTheSystemGivesThem)
{
    const auto bundle = bundleOfModule(ZOLT_BRIDGE_TEST_MODULE).getFullPathName();
    for (const bool withAcl : { false, true })
    {
        TemporaryFolder folder;
        ASSERT_TRUE(!withAcl || setDefaultAcl(folder.path, defaultAclWithANamedUser()))
            << "the file system here keeps no ACL";
        const ScopedUmask mask(077);
        const std::string touched = folder.path + "/touched";
        close(open(touched.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
        EXPECT_EQ(modeOf(touched), withAcl ? 0660 : 0600);

        const auto run = runHost({ bundle, "--render", juce::String(folder.path + "/out.wav"), "--length", "0.1",
                                   "--tail", "0", "--save-state", juce::String(folder.path + "/hall.state") });
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const char* name : { "out.wav", "hall.state" })
        {
            EXPECT_EQ(modeOf(folder.path + "/" + name), modeOf(touched)) << name << (withAcl ? ", with an ACL" : "");
            EXPECT_EQ(aclOf(folder.path + "/" + name), aclOf(touched)) << name;
        }
    }
}
} // namespace
