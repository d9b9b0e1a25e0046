#include "foundation/Localization.h"

namespace zolt::localization
{
namespace
{
// Built on first use, so that translating from another file's static initialiser is safe.
Translator& installedTranslator()
{
    static Translator translator;
    return translator;
}
} // namespace

void initTranslation(Translator translator)
{
    installedTranslator() = std::move(translator);
}

std::string translate(const std::string& text)
{
    const Translator& translator = installedTranslator();
    return translator ? translator(text) : text;
}
} // namespace zolt::localization
