#include "foundation/EditingCore.h"

#include "foundation/File.h"

#include <array>
#include <utility>

namespace zolt::editing::properties
{
namespace
{
constexpr std::array<std::pair<const char*, UILanguage>, 7> languageCodes { {
    { "de", German },
    { "fr", French },
    { "es", Spanish },
    { "it", Italian },
    { "jp", Japanese },
    { "zh-hans", SimplifiedChinese },
    { "zh-hant", TraditionalChinese },
} };
} // namespace

PropertyContainer* getContainer()
{
    // Built on first use, so that other files' static initialisers may already use it.
    static PropertyContainer container;
    return &container;
}

std::string getLanguageCode()
{
    const auto language = getContainer()->getProperty<UILanguage>(languagePropertyId, English);
    for (const auto& [code, candidate] : languageCodes)
        if (candidate == language)
            return code;
    return "en";
}

void setLanguageFromCode(const std::string& code)
{
    UILanguage language = English;
    for (const auto& [candidateCode, candidate] : languageCodes)
        if (code == candidateCode)
        {
            language = candidate;
            break;
        }
    getContainer()->setProperty<UILanguage>(languagePropertyId, language, true);
}

// Load-time set-up: the cache folder exists and its path is property 0.
class EditingCoreInit
{
public:
    EditingCoreInit()
    {
        const auto cacheFolder = files::File::getSystemFolder(files::File::userCacheFolder);
        getContainer()->setProperty(cacheFolderPropertyId, Variant(cacheFolder.getFullPath()), true);
    }
};

const EditingCoreInit _initCore;
} // namespace zolt::editing::properties

// Referenced by the linker (see CMakeLists.txt) so that this file, and with it the load-time set-up
// above, is linked into every program that uses the foundation, even one that calls nothing here.
extern "C" const int zolt_editing_core_anchor = 0;
