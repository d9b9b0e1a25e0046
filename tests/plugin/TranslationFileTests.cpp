#include "plugin/ProcessorWrapper.h"

#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const juce::LocalisedStrings* mappings)
{
    Pairs pairs;
    if (mappings == nullptr)
        return pairs;
    const auto& keys = mappings->getMappings().getAllKeys();
    const auto& values = mappings->getMappings().getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        pairs.emplace_back(keys[i].toStdString(), values[i].toStdString());
    return pairs;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class TranslationFileTest : public ::testing::Test
{
protected:
    ~TranslationFileTest() override { ProcessorWrapper::installTranslations(juce::File()); }

    TemporaryFolder temporary;
};

// Only a regular file is read, also behind a symbolic link: a FIFO would hang the host, a device would feed it
// without end. Neither gives translations.
TEST_F(TranslationFileTest, OnlyRegularFilesAreRead)
{
    const auto root = temporary.path;
    writeBytes(root + "/regular.loc", "\"Mix\" = \"Mischung\"\n");
    ASSERT_EQ(mkfifo((root + "/fifo.loc").c_str(), 0600), 0);
    std::filesystem::create_symlink(root + "/regular.loc", root + "/link-to-regular.loc");
    std::filesystem::create_symlink(root + "/fifo.loc", root + "/link-to-fifo.loc");
    std::filesystem::create_symlink("/dev/zero", root + "/link-to-zero.loc");
    std::filesystem::create_symlink("/dev/urandom", root + "/link-to-urandom.loc");

    const struct
    {
        std::string path;
        Pairs expected;
    } cases[] = {
        { root + "/link-to-regular.loc", { { "Mix", "Mischung" } } },
        { root + "/fifo.loc", {} },
        { root + "/link-to-fifo.loc", {} },
        { "/dev/zero", {} },
        { root + "/link-to-zero.loc", {} },
        { root + "/link-to-urandom.loc", {} },
    };
    for (const auto& c : cases)
    {
        ProcessorWrapper::installTranslations(juce::File(c.path));
        EXPECT_EQ(pairsOf(juce::LocalisedStrings::getCurrentMappings()), c.expected) << c.path;
        EXPECT_EQ(ProcessorWrapper::readTranslations(juce::File(c.path)).isEmpty(), c.expected.empty()) << c.path;
    }
}
} // namespace
