/*
 * Tests what the processor wrapper does from construction to destruction: its names and major
 * version, the properties file and the keys each instance writes, the shared theme's reference
 * count, track properties, and the choice and loading of the UI language and its translation file.
 * Fixture tests run inside PrivateUserFolders, so HOME and the XDG folders point into a temporary
 * folder and the path of the properties file can be predicted. The
 * ProcessorWrapperLocalizationTest cases call static functions and set up their own environment. A
 * wrapper reads the properties file when it is constructed and writes its keys when it is
 * destroyed, so many checks follow the end of an inner scope. The language is global, and tests
 * that change it set English back at the end.
 */
#include "plugin/ManagedTestProcessor.h"

#include "foundation/EditingCore.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
class ProcessorWrapperConstructionTest : public ::testing::Test
{
protected:
    // Constructed anew for each test, so each test starts with an empty temporary home.
    PrivateUserFolders folders;
};

TEST_F(ProcessorWrapperConstructionTest, NamesVersionsAndThePlugInNameProperty)
{
    auto processor = std::make_shared<TestProcessor>();
    NamedTestWrapper wrapper(processor);
    // The long name puts a prefix before the plug-in name. The short name is the plug-in name
    // alone, and it is also handed to the processor as a property.
    EXPECT_EQ(wrapper.getName(), "Zolt Digital Test Reverb 2");
    EXPECT_EQ(wrapper.getShortName(), "Test Reverb 2");
    EXPECT_EQ(processor->getProperty<std::string>(plugInNamePropertyId, {}), "Test Reverb 2");
    EXPECT_EQ(wrapper.getParameters().size(), 4); // ids 0, 1, 3 and 4; id 2 is a gap

    const struct
    {
        const char* version;
        int given;
        int expected;
    } majors[] = { { "2.2.1", -1, 2 }, { "10.0", -1, 10 }, { "beta.1", -1, 0 }, { "2.2.1", 5, 5 } };
    for (const auto& c : majors)
        EXPECT_EQ(NamedTestWrapper(processor, "Test Reverb 2", c.version, c.given).majorVersion, c.expected)
            << c.version;

    // Spaces and ':' are dropped from the name. The major version is appended for "My FX:" with 3,
    // but not for "A: B" with 3.
    EXPECT_EQ(ProcessorWrapper::getPropertiesFileApplicationName("Tamberlyn Basic 2", 2), "TamberlynBasic2");
    EXPECT_EQ(ProcessorWrapper::getPropertiesFileApplicationName("My FX:", 3), "MyFX3");
    EXPECT_EQ(ProcessorWrapper::getPropertiesFileApplicationName("A: B", 3), "AB");
    // For "Test Reverb 2" with major version 2 from "2.2.1", the file is TestReverb2.prop under
    // the temporary config folder.
    EXPECT_EQ(wrapper.propertiesFile->getFile(), folders.propertiesFile("TestReverb2"));
}

TEST_F(ProcessorWrapperConstructionTest, TheThemeLivesFromTheFirstWrapperToTheLast)
{
    // The theme is global: each wrapper takes a reference, the first one creates the theme, and
    // the last one destroyed deletes it. The assert also catches a theme left over by an earlier
    // test.
    ASSERT_EQ(theme::themePtr, nullptr);
    auto first = std::make_unique<NamedTestWrapper>(std::make_shared<TestProcessor>());
    const auto* sharedTheme = theme::themePtr.get();
    ASSERT_NE(sharedTheme, nullptr);

    auto second = std::make_unique<NamedTestWrapper>(std::make_shared<TestProcessor>());
    EXPECT_EQ(theme::themePtr.get(), sharedTheme);
    EXPECT_EQ(theme::themeRefCount, 2);

    first.reset();
    EXPECT_EQ(theme::themePtr.get(), sharedTheme);
    second.reset();
    EXPECT_EQ(theme::themePtr, nullptr);
    EXPECT_EQ(theme::themeRefCount, 0);
}

// A processor whose parameter list cannot be read fails the wrapper's construction after the theme was taken.
class UnreadableProcessor : public TestProcessor
{
public:
    audio::ParameterDescription getParameterDescription(int) override { throw std::runtime_error("unreadable"); }
};

TEST_F(ProcessorWrapperConstructionTest, AFailedConstructionGivesTheThemeBack)
{
    // Only a temporary is built inside EXPECT_THROW and no object survives, so the count must be
    // back at 0.
    EXPECT_THROW(NamedTestWrapper(std::make_shared<UnreadableProcessor>()), std::runtime_error);
    EXPECT_EQ(theme::themeRefCount, 0);
    EXPECT_EQ(theme::themePtr, nullptr);
}

TEST_F(ProcessorWrapperConstructionTest, TrackNameAndColourBecomeProcessorProperties)
{
    auto processor = std::make_shared<TestProcessor>();
    NamedTestWrapper wrapper(processor);
    // Red arrives as ARGB 0xffff0000 in an unsigned property.
    wrapper.updateTrackProperties({ "Bus 1", juce::Colours::red });
    EXPECT_EQ(processor->getProperty<std::string>(trackNamePropertyId, {}), "Bus 1");
    EXPECT_EQ(processor->getProperty<unsigned int>(trackColourPropertyId, 0u), 0xffff0000u);
}

TEST_F(ProcessorWrapperConstructionTest, PersistentPropertiesAreLoadedByKeyAndSavedOnDestruction)
{
    const auto file = folders.propertiesFile("TestReverb2");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // The stored element holds an unknown name, a Lock without val, an unparsable Latency and a
    // valid Latency of 512, in that order.
    ASSERT_TRUE(file.replaceWithText(
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"Managed-Test-Processor-Settings\">"
        "<PROCESSOR-SETTINGS><Unknown val=\"7\"/><Lock/><Latency val=\"fast\"/><Latency val=\"512\"/>"
        "</PROCESSOR-SETTINGS></VALUE></PROPERTIES>"));

    auto processor = std::make_shared<ManagedTestProcessor>();
    {
        NamedTestWrapper wrapper(processor);
        // "Lock" without val reads as "" and fails, "fast" fails; only 512 is applied and announced.
        EXPECT_EQ(processor->getProperty<int>(ManagedTestProcessor::latencyId, -1), 512);
        // The constructor cleared the counts of its own setProperty calls, so exactly one
        // announcement means only the loaded 512 was applied.
        EXPECT_EQ(processor->announcements[ManagedTestProcessor::latencyId], 1);
        EXPECT_EQ(processor->announcements[ManagedTestProcessor::lockId], 0);
        EXPECT_FALSE(processor->getProperty<bool>(ManagedTestProcessor::lockId, true));

        // Set without notification. The wrapper's destruction at the end of this block writes
        // these values.
        processor->setProperty(ManagedTestProcessor::lockId, true, false);
        processor->setProperty(ManagedTestProcessor::latencyId, 1024, false);
    }

    juce::PropertiesFile::Options options;
    juce::PropertiesFile written(file, options);
    const auto element = written.getXmlValue("Managed-Test-Processor-Settings");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getTagName(), "PROCESSOR-SETTINGS");
    // Only the two declared properties are written back, in declaration order, and the unknown
    // entry is gone. The bool is stored as "1", and the UI language is saved beside them.
    EXPECT_EQ(element->getNumChildElements(), 2);
    EXPECT_EQ(element->getChildElement(0)->getTagName(), "Latency");
    EXPECT_EQ(element->getChildElement(0)->getStringAttribute("val"), "1024");
    EXPECT_EQ(element->getChildElement(1)->getTagName(), "Lock");
    EXPECT_EQ(element->getChildElement(1)->getStringAttribute("val"), "1");
    EXPECT_EQ(written.getValue("UI-Language"), juce::String(editing::properties::getLanguageCode()));
}

TEST_F(ProcessorWrapperConstructionTest, AnInstanceSavesOnlyItsOwnKeys)
{
    // Both instances read the file before either saves; the one closed last must not take back what the
    // other one stored.
    auto plain = std::make_unique<NamedTestWrapper>(std::make_shared<TestProcessor>());
    // The plain wrapper opened the file first. Both wrappers now hold what they read before either
    // one saves.
    auto processor = std::make_shared<ManagedTestProcessor>();
    auto managed = std::make_unique<NamedTestWrapper>(processor);
    processor->setProperty(ManagedTestProcessor::latencyId, 2048, false);

    // The managed wrapper closes first and writes its key. The plain one closes last and must keep
    // that key instead of writing back the file as it read it.
    managed.reset();
    plain.reset();

    juce::PropertiesFile written(folders.propertiesFile("TestReverb2"), {});
    const auto element = written.getXmlValue("Managed-Test-Processor-Settings");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getChildByName("Latency")->getStringAttribute("val"), "2048");
    EXPECT_TRUE(written.containsKey("UI-Language"));

    // A processor without persistent properties writes no settings key at all.
    EXPECT_FALSE(written.containsKey("-Processor-Settings"));
}

TEST_F(ProcessorWrapperConstructionTest, TheStoredLanguageWinsOverTheSystemLanguage)
{
    // With LC_ALL and LC_MESSAGES unset, LANG alone gives the system language, "de".
    folders.environment.unset("LC_ALL");
    folders.environment.unset("LC_MESSAGES");
    folders.environment.set("LANG", "de_DE.UTF-8");
    {
        NamedTestWrapper wrapper(std::make_shared<TestProcessor>());
        EXPECT_EQ(editing::properties::getLanguageCode(), "de");
    }

    // The first wrapper has already saved. A stored "fr" is put into the file, and the next
    // wrapper prefers it over LANG.
    juce::PropertiesFile stored(folders.propertiesFile("TestReverb2"), {});
    stored.setValue("UI-Language", "fr");
    ASSERT_TRUE(stored.save());

    NamedTestWrapper wrapper(std::make_shared<TestProcessor>());
    EXPECT_EQ(editing::properties::getLanguageCode(), "fr");
    // The language is global, so it is set back for later tests.
    editing::properties::setLanguageFromCode("en");
}

// The stored language becomes part of a translation file's path. A value that is not a language code is
// English, and the file it points at, outside the translation folders, is not opened.
TEST_F(ProcessorWrapperConstructionTest, AStoredLanguageThatIsNoCodeIsEnglishAndOpensNoFile)
{
    // A translation file placed outside any translation folder, which a path can reach only by
    // climbing with "../".
    const juce::File outside(folders.temporary.path + "/name.loc");
    ASSERT_TRUE(outside.replaceWithText("language: Outside\n\"Show tooltips\" = \"Outside\"\n"));
    // Twelve "../" climb from the translation folder to the root. The temporary path without its
    // leading '/' then names the file.
    const auto up = juce::String::repeatedString("../", 12);
    const auto relative = juce::String(folders.temporary.path).trimCharactersAtStart("/") + "/name";

    // Two values climb out to that file. The third climbs back to reach "de". The loop below
    // expects English for all three.
    const juce::String values[] = { "x/" + up + relative, "de/" + up + relative, "x/../../de" };
    // Built into a path unchecked, the first two would name that file.
    ASSERT_EQ(ProcessorWrapper::getLocalizationFile("Test Reverb 2", values[0]), outside);

    for (const auto& value : values)
    {
        juce::PropertiesFile stored(folders.propertiesFile("TestReverb2"), {});
        stored.setValue("UI-Language", value);
        ASSERT_TRUE(stored.save());
        // Starting from "de" makes it visible if the language is left unchanged. After
        // construction it must be "en" with no translation loaded, and "en" is written back on
        // destruction.
        editing::properties::setLanguageFromCode("de");
        {
            NamedTestWrapper wrapper(std::make_shared<TestProcessor>());
            EXPECT_EQ(editing::properties::getLanguageCode(), "en") << value;
            EXPECT_EQ(localization::translate("Show tooltips"), "Show tooltips") << value;
        }
        EXPECT_EQ(juce::PropertiesFile(folders.propertiesFile("TestReverb2"), {}).getValue("UI-Language"), "en");
    }

    // A code of letters, digits, '-' and '_' is still taken as it is.
    juce::PropertiesFile stored(folders.propertiesFile("TestReverb2"), {});
    stored.setValue("UI-Language", "zh-hant");
    ASSERT_TRUE(stored.save());
    NamedTestWrapper wrapper(std::make_shared<TestProcessor>());
    // The code is taken as stored, and it stays global until it is set back below.
    EXPECT_EQ(editing::properties::getLanguageCode(), "zh-hant");
    editing::properties::setLanguageFromCode("en");
}

// A home folder whose path is not UTF-8 cannot be named in the framework's text without changing its bytes: the
// plug-in says so and keeps nothing, rather than read one file and make folders in another place.
TEST_F(ProcessorWrapperConstructionTest, AHomeFolderWhosePathIsNotUtf8MakesNothingAnywhere)
{
    // The 0xFF byte makes the path invalid UTF-8. The XDG variables are unset so that every folder
    // derives from HOME.
    const std::string home = folders.temporary.path + "/home\xFF";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    folders.environment.set("HOME", home);
    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        folders.environment.unset(variable);

    ::testing::internal::CaptureStderr();
    {
        auto processor = std::make_shared<ManagedTestProcessor>();
        NamedTestWrapper wrapper(processor);
        // The properties file is empty, so the later setProperty has nowhere to be saved.
        EXPECT_EQ(wrapper.propertiesFile->getFile(), juce::File());
        processor->setProperty(ManagedTestProcessor::latencyId, 512, false);
    }
    const auto log = juce::String(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(log.contains("HOME holds a folder whose path is not UTF-8")) << log;

    std::vector<std::string> made;
    // Walks the whole temporary folder. Only the created home may exist, so no config folder and
    // no properties file were made anywhere.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.temporary.path))
        made.push_back(entry.path().string());
    EXPECT_EQ(made, std::vector<std::string>{ home });
}

TEST(ProcessorWrapperLocalizationTest, LanguageCodesFromDisplayLanguagesAndLocales)
{
    // zh-HK, zh-TW in any case, and zh-MO give zh-hant. The other zh forms, "zh-Hant-TW" included,
    // give zh-hans. Any other language keeps the part before '-'.
    const std::pair<const char*, const char*> displayLanguages[] = {
        { "en-US", "en" },           { "de-DE", "de" },        { "de", "de" },
        { "zh-HK", "zh-hant" },      { "zh-tw", "zh-hant" },   { "zh-MO", "zh-hant" },
        { "zh-CN", "zh-hans" },      { "zh", "zh-hans" },      { "zh-Hant-TW", "zh-hans" },
    };
    for (const auto& [display, code] : displayLanguages)
        EXPECT_EQ(ProcessorWrapper::getDefaultLanguageCode(display), code) << display;

    // The encoding after '.' and the modifier after '@' are dropped, and '_' becomes '-'. C,
    // C.UTF-8, POSIX and empty text give empty text.
    const std::pair<const char*, const char*> locales[] = {
        { "de_DE.UTF-8", "de-DE" }, { "zh_TW.UTF-8@radical", "zh-TW" }, { "fr", "fr" },
        { "C", "" },                { "C.UTF-8", "" },                  { "POSIX", "" },
        { "", "" },
    };
    for (const auto& [locale, display] : locales)
        EXPECT_EQ(ProcessorWrapper::getDisplayLanguageFromLocale(locale), display) << locale;
}

TEST(ProcessorWrapperLocalizationTest, TheSystemLanguageFollowsThePosixOrderOfTheLocaleVariables)
{
    ScopedEnvironment environment;
    environment.set("LANG", "de_DE.UTF-8");
    // An empty LC_MESSAGES counts as unset, so LANG decides. Once LC_MESSAGES is set it wins, and
    // LC_ALL wins over both.
    environment.set("LC_MESSAGES", "");
    environment.unset("LC_ALL");
    EXPECT_EQ(ProcessorWrapper::getSystemDisplayLanguage(), "de-DE");

    environment.set("LC_MESSAGES", "zh_HK.UTF-8");
    EXPECT_EQ(ProcessorWrapper::getSystemDisplayLanguage(), "zh-HK");

    environment.set("LC_ALL", "it_IT");
    EXPECT_EQ(ProcessorWrapper::getSystemDisplayLanguage(), "it-IT");
}

TEST(ProcessorWrapperLocalizationTest, TranslationFilesAreLookedUpByCandidateInOrder)
{
    // The default root is /usr/share. The folder keeps the plug-in name, with ':' turned into a
    // space, so "A: B" becomes "A  B". The file name drops spaces and ':' and adds '_' and the
    // code.
    EXPECT_EQ(ProcessorWrapper::getLocalizationFile("Tamberlyn Basic 2", "de").getFullPathName(),
              "/usr/share/Zolt Digital/Tamberlyn Basic 2/Localization/TamberlynBasic2_de.loc");
    EXPECT_EQ(ProcessorWrapper::getLocalizationFile(juce::File("/shared"), "A: B", "fr").getFullPathName(),
              "/shared/Zolt Digital/A  B/Localization/AB_fr.loc");

    TemporaryFolder temporary;
    const juce::File root(temporary.path);
    // Candidates are tried in order and the first existing file wins. When none exists, the last
    // candidate's path is returned.
    const juce::StringArray candidates{ "Own Processor", "Own Plug-In", "Caldorine" };

    // None exists: the last candidate stays chosen.
    EXPECT_EQ(ProcessorWrapper::findLocalizationFile(root, candidates, "de"),
              ProcessorWrapper::getLocalizationFile(root, "Caldorine", "de"));

    const auto fallback = ProcessorWrapper::getLocalizationFile(root, "Caldorine", "de");
    ASSERT_TRUE(fallback.create());
    EXPECT_EQ(ProcessorWrapper::findLocalizationFile(root, candidates, "de"), fallback);

    const auto own = ProcessorWrapper::getLocalizationFile(root, "Own Processor", "de");
    ASSERT_TRUE(own.create());
    EXPECT_EQ(ProcessorWrapper::findLocalizationFile(root, candidates, "de"), own);
    // For "fr" no candidate file exists, so again the last candidate's fr path is returned.
    EXPECT_EQ(ProcessorWrapper::findLocalizationFile(root, candidates, "fr"),
              ProcessorWrapper::getLocalizationFile(root, "Caldorine", "fr"));
}

// A translation file holds a few hundred entries; of a larger one the first are read, so that a damaged file
// cannot keep the host from loading the plug-in.
TEST(ProcessorWrapperLocalizationTest, OfALargeTranslationFileTheFirstEntriesAreRead)
{
    TemporaryFolder temporary;
    const juce::File file(temporary.path + "/Test_de.loc");
    // Writes a header line, then count entries that map "Text i" to length x's followed by i.
    const auto entries = [](int count, int length) {
        juce::MemoryOutputStream text;
        text << "language: German\n";
        for (int i = 0; i < count; ++i)
            text << "\"Text " << i << "\" = \"" << juce::String::repeatedString("x", length) << i << "\"\n";
        return text.toString();
    };

    // With limit + 1 entries, entries 0 to limit − 1 are installed and the one beyond stays
    // untranslated.
    const auto limit = ProcessorWrapper::maximumTranslations;
    ASSERT_TRUE(file.replaceWithText(entries(limit + 1, 1)));
    ProcessorWrapper::installTranslations(file);
    EXPECT_EQ(localization::translate("Text 0"), "x0");
    EXPECT_EQ(localization::translate("Text " + std::to_string(limit - 1)), "x" + std::to_string(limit - 1));
    EXPECT_EQ(localization::translate("Text " + std::to_string(limit)), "Text " + std::to_string(limit));

    // 200,000 entries, beyond the bytes read: the entries in them count, the one cut short does not.
    ASSERT_TRUE(file.replaceWithText(entries(200000, 5)));
    // At most maximumTranslationBytes are read, and the text ends after a complete line, so its
    // last character is a closing quote.
    const auto read = ProcessorWrapper::readTranslations(file);
    EXPECT_LE(read.getNumBytesAsUTF8(), size_t(ProcessorWrapper::maximumTranslationBytes));
    EXPECT_TRUE(read.trimEnd().endsWithChar('"'));
    ProcessorWrapper::installTranslations(file);
    EXPECT_EQ(localization::translate("Text 7"), "xxxxx7");
    EXPECT_EQ(localization::translate("Text 199999"), "Text 199999");
    // An empty file removes the installed translations, so later tests start untranslated.
    ProcessorWrapper::installTranslations(juce::File());
}

TEST(ProcessorWrapperLocalizationTest, TheTranslationHookUsesTheLoadedFile)
{
    TemporaryFolder temporary;
    const juce::File file(temporary.path + "/Test_de.loc");
    ASSERT_TRUE(file.replaceWithText("language: German\n\"Show tooltips\" = \"Tooltips anzeigen\"\n"));

    ProcessorWrapper::installTranslations(file);
    EXPECT_EQ(localization::translate("Show tooltips"), "Tooltips anzeigen");
    EXPECT_EQ(localization::translate("show tooltips"), "show tooltips"); // keys are case-sensitive

    // A missing file clears the translations, so the text comes back as it is.
    ProcessorWrapper::installTranslations(juce::File(temporary.path + "/missing.loc"));
    EXPECT_EQ(localization::translate("Show tooltips"), "Show tooltips");
}
} // namespace
