// State files of the host program whose text is not well-formed UTF-8: the framework's hosting parses the raw
// bytes again itself, so such a state is refused before any string is made of it.

#include "foundation/TestEnvironment.h"
#include "plugin/HostedPlugIn.h"
#include "tools/HostProgram.h"
#include "tools/StateFileBytes.h"
#include "tools/hosting/StateFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using zolt::testing::runHost;
using zolt::testing::stateFileOf;

TEST(StateFilesTest, ATextThatIsNotWellFormedUtf8IsRefused)
{
    const std::string component = "<IComponent>AAAA</IComponent>";
    // The second case's byte count covers the zero and the 0xFF after it, yet that case is
    // accepted, so the reader takes the text only up to its first zero. Each refused case must
    // give the same problem text.
    const struct
    {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        { "UTF-8 outside ASCII",
          "<VST3PluginState plugInName=\"Gr\xC3\xB6\xC3\x9F\xF0\x9F\x98\x80\">" + component + "</VST3PluginState>", true },
        { "other bytes after the text's zero, which are not its text",
          "<VST3PluginState>" + component + "</VST3PluginState>" + std::string("\0\xFF", 2), true },
        { "8-bit text in an attribute", "<VST3PluginState plugInName=\"Gr\xF6\xDF\">" + component + "</VST3PluginState>",
          false },
        { "a lead byte ending the text", "<VST3PluginState>" + component + "</VST3PluginState>\xF0", false },
        { "a lead byte ending an attribute value", "<VST3PluginState plugInName=\"\xFF", false },
        { "a surrogate in text", "<VST3PluginState>" + component + "<a>\xED\xA0\x80</a></VST3PluginState>", false },
    };
    for (const auto& c : cases)
    {
        juce::String problem;
        // readStateFile returns null when it refuses a state and sets the problem; the problem is
        // checked only for the refused cases.
        const auto document = zolt::hosting::readStateFile(stateFileOf(c.text), problem);
        EXPECT_EQ(document != nullptr, c.accepted) << c.what;
        if (!c.accepted)
        {
            EXPECT_EQ(problem, juce::String("its text is not well-formed UTF-8")) << c.what;
        }
    }
}

// The host program says so and ends with 1, and takes a state whose text outside ASCII is well formed.
TEST(StateFilesTest, TheHostProgramRefusesAStateThatIsNotWellFormedUtf8)
{
    juce::ScopedJuceInitialiser_GUI juce;
    zolt::testing::TemporaryFolder folder;
    const auto bundle = zolt::testing::bundleOfModule(ZOLT_BRIDGE_TEST_MODULE).getFullPathName();
    const auto state = folder.folder.getChildFile("state.bin");
    // A state saved by the program itself gives real text for the cases to alter.
    ASSERT_EQ(runHost({ bundle, "--save-state", state.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock saved;
    ASSERT_TRUE(state.loadFileAsData(saved));
    // Skips the 8 bytes of mark and count before the text and the final zero after it, 9 bytes in
    // all, as stateFileOf writes them.
    const std::string text(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9);
    const std::string root = "<VST3PluginState";
    // The note attribute goes right after the root element's name. If the root is absent, npos
    // plus its length wraps round to 15, below the bound, so the assertion fails; it also fails
    // when the root starts the text.
    const auto at = text.find(root) + root.size();
    ASSERT_GT(at, root.size());

    const struct
    {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        { "UTF-8 outside ASCII", text.substr(0, at) + " note=\"Gr\xC3\xB6\xC3\x9F\"" + text.substr(at), true },
        { "8-bit text in an attribute", text.substr(0, at) + " note=\"Gr\xF6\xDF\"" + text.substr(at), false },
        { "a lead byte ending the text", text + "\xF0", false },
    };
    for (const auto& c : cases)
    {
        const auto bytes = stateFileOf(c.text);
        // Each case overwrites the same file, so the path in the expected message stays the same.
        ASSERT_TRUE(state.replaceWithData(bytes.getData(), bytes.getSize()));
        const auto run = runHost({ bundle, "--load-state", state.getFullPathName(), "--list" });
        // A refused state must end the program with 1, an accepted one with 0.
        EXPECT_EQ(run.exitCode, c.accepted ? 0 : 1) << c.what << "\n" << run.output;
        if (!c.accepted)
        {
            EXPECT_TRUE(run.output.contains("the state in " + state.getFullPathName()
                                            + " was refused: its text is not well-formed UTF-8"))
                << c.what << "\n"
                << run.output;
        }
    }
}
} // namespace
