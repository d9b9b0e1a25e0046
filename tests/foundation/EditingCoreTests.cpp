/*
 * Tests the UI language kept in the editing core's global property container: mapping between
 * language codes and UILanguage values, reading back mistyped or unknown values, and notifying
 * listeners. It also tests the cache folder stored at load. One test starts this same test program
 * again with HOME removed and the cache home moved, so that a second test, run in the child,
 * checks what loading did there.
 */
#include "foundation/EditingCore.h"
#include "foundation/File.h"

#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using namespace zolt::editing;
using namespace zolt::editing::properties;

class LanguageTest : public ::testing::Test
{
protected:
    // Sets the shared container back to English after each test, so later tests start from a known
    // language.
    ~LanguageTest() override { getContainer()->setProperty(languagePropertyId, English, false); }
};

TEST_F(LanguageTest, CodesMapToLanguagesExactly)
{
    const struct
    {
        const char* code;
        UILanguage language;
        const char* codeBack;
    } cases[] = {
        { "de", German, "de" },
        { "fr", French, "fr" },
        { "es", Spanish, "es" },
        { "it", Italian, "it" },
        { "jp", Japanese, "jp" },
        { "zh-hans", SimplifiedChinese, "zh-hans" },
        { "zh-hant", TraditionalChinese, "zh-hant" },
        { "en", English, "en" },
        { "DE", English, "en" },
        { "de-DE", English, "en" },
        { "zh-Hans", English, "en" },
        { "", English, "en" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Each case starts from Italian, so a code that leaves the property unchanged reads as
        // Italian and fails.
        getContainer()->setProperty(languagePropertyId, Italian, false);
        setLanguageFromCode(c.code);
        EXPECT_EQ(getContainer()->getProperty(languagePropertyId, Italian), c.language);
        EXPECT_EQ(getLanguageCode(), c.codeBack);
    }
    // Pins the numeric value of Japanese at 7.
    EXPECT_EQ(static_cast<int>(Japanese), 7);
}

TEST_F(LanguageTest, AMistypedOrUnknownLanguageReadsAsEnglish)
{
    // A plain int 6 is stored instead of a UILanguage; the code still reads as "en".
    getContainer()->setProperty(languagePropertyId, 6, false); // an int, not a UILanguage
    EXPECT_EQ(getLanguageCode(), "en");

    // 42 lies outside the listed languages and also reads as "en".
    getContainer()->setProperty(languagePropertyId, static_cast<UILanguage>(42), false);
    EXPECT_EQ(getLanguageCode(), "en");
}

TEST_F(LanguageTest, SettingTheLanguageNotifiesListeners)
{
    struct Listener : zolt::PropertyContainer::Listener
    {
        void propertyChanged(int id, const Variant& value) override { changes.emplace_back(id, value.get<UILanguage>()); }
        std::vector<std::pair<int, UILanguage>> changes;
    } listener;

    getContainer()->addListener(&listener);
    setLanguageFromCode("fr");
    getContainer()->removeListener(&listener);
    // Expects exactly one notification, carrying the language property's id and French.
    EXPECT_EQ(listener.changes, (std::vector<std::pair<int, UILanguage>> { { languagePropertyId, French } }));
}

// At load the cache folder was created and stored as property 0. When started by the test below, the
// expected folder is given in the environment and the folder's mode is checked too.
TEST(EditingCoreAtLoad, CacheFolderIsPropertyZero)
{
    const char* expected = std::getenv("ZOLT_EXPECTED_CACHE_FOLDER");
    // Without the variable, the property is compared with the path of the system's user cache
    // folder.
    const std::string folder =
        expected ? expected : zolt::files::File::getSystemFolder(zolt::files::File::userCacheFolder).getFullPath();

    EXPECT_EQ(getContainer()->getProperty<std::string>(cacheFolderPropertyId, "absent"), folder);
    if (expected)
    {
        EXPECT_EQ(zolt::testing::folderMode(folder), 0755);
    }
}

TEST(EditingCoreAtLoad, LoadsWithoutHomeAndCreatesTheCacheFolder)
{
    zolt::testing::TemporaryFolder temporary;
    // The umask is fixed at 022 and the child inherits it; both mode checks expect 0755.
    zolt::testing::ScopedUmask mask(022);
    const std::string cacheHome = temporary.path + "/cache";

    // This program again, with HOME unset and its cache home in the temporary folder.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
    {
        const std::string text = *variable;
        // Drops HOME and any inherited XDG_CACHE_HOME. rfind with position 0 only tests for the
        // prefix.
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_CACHE_HOME=", 0) != 0)
            variables.push_back(text);
    }
    variables.push_back("XDG_CACHE_HOME=" + cacheHome);
    variables.push_back("ZOLT_EXPECTED_CACHE_FOLDER=" + cacheHome + "/Zolt Digital/");

    std::vector<char*> childEnvironment;
    // The pointers point into the strings held by variables, which must not change until
    // posix_spawn has run.
    for (auto& variable : variables)
        childEnvironment.push_back(variable.data());
    childEnvironment.push_back(nullptr);

    std::string program = "/proc/self/exe";
    // Runs only the at-load test in the child. It compares the property and the folder mode with
    // ZOLT_EXPECTED_CACHE_FOLDER.
    std::string filter = "--gtest_filter=EditingCoreAtLoad.CacheFolderIsPropertyZero";
    char* arguments[] = { program.data(), filter.data(), nullptr };

    pid_t child = 0;
    // /proc/self/exe names this running program on Linux.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, childEnvironment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the program crashed at load without HOME";
    // An exit code of 0 means the child's test passed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The folder must also exist with mode 0755 as seen from this process.
    EXPECT_EQ(zolt::testing::folderMode(cacheHome + "/Zolt Digital"), 0755);
}
} // namespace
