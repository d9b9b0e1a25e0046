#include "foundation/Localization.h"

#include <cstring>
#include <vector>

namespace zolt::localization
{
namespace
{
// Collects the length modifier and letter of each conversion of a printf format ("%%" left out). False for a
// format that is not safe to use whatever its arguments: a '*' width or precision, %n, or a conversion cut short.
bool getConversions(const std::string& format, std::vector<std::string>& conversions)
{
    conversions.clear();
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        if (++i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0123456789.", format[i]) != nullptr)
            ++i;
        std::string conversion;
        while (i < format.size() && std::strchr("hlLqjzt", format[i]) != nullptr)
            conversion += format[i++];
        if (i >= format.size() || std::strchr("diouxXeEfFgGaAcsp", format[i]) == nullptr)
            return false;
        conversions.push_back(conversion + format[i]);
    }
    return true;
}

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

std::string translateFormat(const std::string& format)
{
    std::string translated = translate(format);
    std::vector<std::string> expected, found;
    if (! getConversions(format, expected) || ! getConversions(translated, found) || found != expected)
        return format;
    return translated;
}
} // namespace zolt::localization
