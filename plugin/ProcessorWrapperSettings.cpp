// The wrapper's per-user properties file, the processor's persistent properties in it, and the translation
// files with the UI language.

#include "plugin/ProcessorWrapper.h"
#include "plugin/TranslationFile.h"

#include "foundation/EditingCore.h"
#include "foundation/File.h"
#include "foundation/Localization.h"
#include "foundation/TextDecoding.h"
#include "processing/ProcessorSettingsManager.h"

#include <cstdlib>
#include <map>

namespace zolt
{
namespace
{
// Key in the properties file holding the chosen UI language code; when present,
// initializeLocalization uses its value in place of the system's default.
const juce::String languageKey{ "UI-Language" };

// An empty path gives the default juce::File, which createPropertiesFile compares against to tell
// that no folder is known; any other path is read as UTF-8.
juce::File folderOrNone(const files::File& folder)
{
    const auto path = folder.getFullPath();
    return path.empty() ? juce::File() : juce::File(juce::String::fromUTF8(path.c_str()));
}

// A language code becomes part of a translation file's path: only a short run of letters, digits, '-' and
// '_' is one. Anything else (a stored "x/../../tmp/name") is an unknown language, which means English, and
// no path is made from it.
bool isLanguageCode(const juce::String& code)
{
    // For example "zh-hant" and "pt_BR" pass, while "en.UTF-8" fails on the dot and a 17-character
    // run fails on length; initializeLocalization turns either failure into "en".
    return code.isNotEmpty() && code.length() <= 16
           && code.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
}

// Only a processor that is also a ProcessorSettingsManager lists properties; any other gives an
// empty list, so saveProcessorProperties writes nothing and loading matches no stored child.
std::vector<std::tuple<int, std::string>> getPersistentProperties(audio::BaseAudioProcessor& processor)
{
    std::vector<std::tuple<int, std::string>> list;
    if (auto* manager = dynamic_cast<ProcessorSettingsManager*>(&processor))
        manager->getPersistentProperties(list);
    return list;
}
} // namespace

juce::String ProcessorWrapper::getPropertiesFileApplicationName(const juce::String& pluginName,
                                                                int majorVersionNumber)
{
    auto applicationName = pluginName;
    // The major version is appended only when the name is empty or ends in something other than a
    // letter or digit, then spaces and colons go: "Echo:" with version 3 becomes "Echo3", "My
    // Echo" becomes "MyEcho", an empty name becomes "3".
    if (applicationName.isEmpty() || !juce::CharacterFunctions::isLetterOrDigit(applicationName.getLastCharacter()))
        applicationName << majorVersionNumber;
    return applicationName.removeCharacters(" :");
}

std::unique_ptr<SharedPropertiesFile> ProcessorWrapper::createPropertiesFile() const
{
    juce::PropertiesFile::Options options;
    // The options only supply the names and the save delay; the path itself is built below as
    // config folder, then folderName, then applicationName.prop.
    options.applicationName = getPropertiesFileApplicationName(name, majorVersion);
    options.filenameSuffix = "prop";
    options.folderName = companyName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;

    // The framework would put it in ~/Zolt Digital on Linux; settings belong to the XDG config folder.
    juce::File file;
    const auto configFolder = folderOrNone(files::File::getSystemFolder(files::File::userConfigFolder));
    // With no known config folder, the file stays the default juce::File.
    if (configFolder != juce::File())
        file = configFolder.getChildFile(options.folderName)
                   .getChildFile(options.applicationName + "." + options.filenameSuffix);

    return std::make_unique<SharedPropertiesFile>(file, options.millisecondsBeforeSaving);
}

juce::String ProcessorWrapper::getSettingsKey(const char* suffix) const
{
    // Both the processor's and the UI's keys share this prefix and differ by suffix: a processor
    // named "Big Verb" gives "Big-Verb-Processor-Settings" and "Big-Verb-Settings".
    return juce::String::fromUTF8(processor->getName().c_str()).replaceCharacter(' ', '-') + suffix;
}

void ProcessorWrapper::loadProcessorProperties()
{
    // The processor itself is the PropertyContainer the stored values are converted into.
    loadPersistentProperties(*processor, getPersistentProperties(*processor), getSettingsKey("-Processor-Settings"));
}

void ProcessorWrapper::saveProcessorProperties()
{
    if (processor == nullptr)
        return;
    const auto list = getPersistentProperties(*processor);
    // Nothing to save means the file is not touched, so an element saved earlier under this key
    // stays as it was.
    if (list.empty())
        return;
    savePersistentProperties(*processor, list, getSettingsKey("-Processor-Settings"), "PROCESSOR-SETTINGS");
}

void ProcessorWrapper::reloadUiProperties(audio::ProcessorUI& editor)
{
    std::vector<std::tuple<int, std::string>> list;
    // Unlike the processor, the editor always supplies its own list, without a cast.
    editor.getPersistentProperties(list);
    loadPersistentProperties(editor, list, getSettingsKey("-Settings"));
}

void ProcessorWrapper::saveUiProperties(audio::ProcessorUI& editor)
{
    std::vector<std::tuple<int, std::string>> list;
    editor.getPersistentProperties(list);
    savePersistentProperties(editor, list, getSettingsKey("-Settings"), "UI-SETTINGS");
}

void ProcessorWrapper::loadPersistentProperties(PropertyContainer& container,
                                                const std::vector<std::tuple<int, std::string>>& list,
                                                const juce::String& key)
{
    const auto element = propertiesFile->getXmlValue(key);
    // No stored element: every property keeps its current value.
    if (element == nullptr)
        return;

    std::map<juce::String, int> idsByKey;
    for (const auto& [id, name] : list)
        idsByKey.emplace(juce::String::fromUTF8(name.c_str()), id); // a repeated key keeps its first id

    // Children follow the file's order; a tag name not in the current list, such as one saved for
    // a property that no longer exists, is skipped.
    for (auto* child : element->getChildIterator())
    {
        const auto found = idsByKey.find(child->getTagName());
        if (found == idsByKey.end())
            continue;

        const int id = found->second;
        const auto stored = container.properties.find(id);
        if (stored == container.properties.end() || stored->second.impl == nullptr)
            continue; // nothing to convert into: the container does not hold this property

        try
        {
            // A child without a "val" attribute hands an empty string to fromString, which either
            // accepts it or throws into the catch below.
            stored->second.impl->fromString(child->getStringAttribute("val").toStdString());
            // Listeners hear of a change only after the conversion succeeded.
            container.notifyPropertyChange(id);
        }
        catch (...)
        {
            // An unconvertible value keeps the property as it was; the others still apply.
        }
    }
}

void ProcessorWrapper::savePersistentProperties(const PropertyContainer& container,
                                                const std::vector<std::tuple<int, std::string>>& list,
                                                const juce::String& key, const char* elementName)
{
    juce::XmlElement element(elementName);
    // One child per listed property, named by its key and holding its text in "val", the same
    // layout loadPersistentProperties reads back.
    for (const auto& [id, name] : list)
    {
        const auto stored = container.properties.find(id);
        if (stored == container.properties.end() || stored->second.impl == nullptr)
            continue;
        element.createNewChildElement(juce::String::fromUTF8(name.c_str()))
            ->setAttribute("val", juce::String::fromUTF8(stored->second.impl->toString().c_str()));
    }
    // The whole element is written under the key in a single call.
    propertiesFile->setOwnValue(key, element);
}

juce::String ProcessorWrapper::getDefaultLanguageCode(const juce::String& displayLanguage)
{
    // Without a '-', language is the whole string and region is empty: "de-AT" gives "de", "zh-TW"
    // gives "zh-hant", "zh-CN" and a bare "zh" give "zh-hans", and "" gives "".
    const auto language = displayLanguage.upToFirstOccurrenceOf("-", false, false);
    const auto region = displayLanguage.fromFirstOccurrenceOf("-", false, false);

    if (!language.equalsIgnoreCase("zh"))
        return language;

    const bool traditional =
        region.equalsIgnoreCase("hk") || region.equalsIgnoreCase("tw") || region.equalsIgnoreCase("mo");
    return language + (traditional ? "-hant" : "-hans");
}

juce::String ProcessorWrapper::getDisplayLanguageFromLocale(const juce::String& localeName)
{
    // language[_territory][.codeset][@modifier]
    const auto withoutModifier = localeName.upToFirstOccurrenceOf("@", false, false);
    // For example "de_DE.UTF-8@euro" loses "@euro", then ".UTF-8", and comes out as "de-DE";
    // "C.UTF-8" reduces to "C" and gives no language.
    const auto withoutCodeset = withoutModifier.upToFirstOccurrenceOf(".", false, false);
    if (withoutCodeset.isEmpty() || withoutCodeset == "C" || withoutCodeset == "POSIX")
        return {};
    return withoutCodeset.replaceCharacter('_', '-');
}

juce::String ProcessorWrapper::getSystemDisplayLanguage()
{
    const auto reported = juce::SystemStats::getDisplayLanguage();
    const auto reportedLanguage = reported.upToFirstOccurrenceOf("-", false, false);
    // The framework's answer is kept only when its part before the first '-' is two or three
    // letters, as in "en-US"; an empty or odd answer falls back to the environment.
    const bool isCode = reportedLanguage.length() >= 2 && reportedLanguage.length() <= 3
                        && reportedLanguage.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (isCode)
        return reported;

    // The variables in the order in which the C library picks the locale of messages.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return getDisplayLanguageFromLocale(juce::String::fromUTF8(value));
    // No usable variable: the empty result gives an empty default code, which
    // initializeLocalization replaces with "en" unless a stored language exists.
    return {};
}

juce::File ProcessorWrapper::getLocalizationFile(const juce::File& sharedDataFolder,
                                                 const juce::String& candidateName,
                                                 const juce::String& languageCode)
{
    // For candidate "Big Verb" and code "de" the path is shared folder, companyName, "Big Verb",
    // "Localization", "BigVerb_de.loc"; colons become spaces in the folder and are removed from
    // the file name.
    return sharedDataFolder.getChildFile(companyName)
        .getChildFile(candidateName.replaceCharacter(':', ' '))
        .getChildFile("Localization")
        .getChildFile(candidateName.removeCharacters(" :") + "_" + languageCode + ".loc");
}

juce::File ProcessorWrapper::getLocalizationFile(const juce::String& candidateName,
                                                 const juce::String& languageCode)
{
    return getLocalizationFile(folderOrNone(files::File::getSystemFolder(files::File::systemLibraryFolder)),
                               candidateName, languageCode);
}

juce::File ProcessorWrapper::findLocalizationFile(const juce::File& sharedDataFolder,
                                                  const juce::StringArray& candidates,
                                                  const juce::String& languageCode)
{
    juce::File file;
    // Candidates are tried in order; when none exists the last one's path is returned, and
    // installTranslations then finds no file and clears the mappings. No candidates at all give
    // the default juce::File.
    for (const auto& candidate : candidates)
    {
        file = getLocalizationFile(sharedDataFolder, candidate, languageCode);
        if (file.existsAsFile())
            break;
    }
    return file;
}

juce::String ProcessorWrapper::readTranslations(const juce::File& translationFile)
{
    std::string bytes;
    const auto path = translationFile.getFullPathName().toStdString();
    const auto read = files::readRegularFile(path, maximumTranslationBytes, bytes);
    // Any other read result, such as a missing or unreadable file, means no translations.
    if (read != files::FileRead::complete && read != files::FileRead::truncated)
        return {};

    // The last line read from a file cut at the limit may be cut short: it is left out.
    juce::StringArray lines;
    lines.addLines(text::decodeText(bytes, read == files::FileRead::truncated));
    int entries = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimStart().startsWithChar('"') && ++entries > maximumTranslations)
        {
            lines.removeRange(i, lines.size() - i);
            break;
        }
    return lines.joinIntoString("\n");
}

void ProcessorWrapper::installTranslations(const juce::File& translationFile)
{
    if (translationFile.existsAsFile())
        juce::LocalisedStrings::setCurrentMappings(
            translations::makeMappings(translations::parse(readTranslations(translationFile))).release());
    else
        juce::LocalisedStrings::setCurrentMappings(nullptr);

    // The callback goes through juce::translate on every call, so it always uses whichever
    // mappings are current.
    localization::initTranslation([](const std::string& text) {
        return juce::translate(juce::String::fromUTF8(text.data(), static_cast<int>(text.size()))).toStdString();
    });
}

void ProcessorWrapper::initializeLocalization()
{
    const auto defaultCode = getDefaultLanguageCode(getSystemDisplayLanguage());
    // A stored language wins over the system's; anything that cannot safely be part of a file name
    // becomes "en".
    auto code = propertiesFile->containsKey(languageKey) ? propertiesFile->getValue(languageKey) : defaultCode;
    if (!isLanguageCode(code))
        code = "en";

    // The processor's name is tried first, then its plug-in name property, then a fixed name, each
    // giving one candidate path.
    const juce::StringArray candidates{ juce::String::fromUTF8(processor->getName().c_str()),
                                        juce::String::fromUTF8(
                                            processor->getProperty<std::string>(plugInNamePropertyId, {}).c_str()),
                                        "Caldorine" };
    const auto sharedDataFolder = folderOrNone(files::File::getSystemFolder(files::File::systemLibraryFolder));
    const auto translationFile = findLocalizationFile(sharedDataFolder, candidates, code);

    // The editing layer is given the same code that chose the translation file.
    editing::properties::setLanguageFromCode(code.toStdString());
    installTranslations(translationFile);
}
} // namespace zolt
