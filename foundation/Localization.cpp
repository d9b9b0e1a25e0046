#include "foundation/Localization.h"

#include <cstring>
#include <vector>

namespace zolt::localization
{
namespace
{
// Reads the digits at i, if any, and moves past them; false when their value exceeds largestFormatWidth.
bool readFieldWidth(const std::string& format, size_t& i)
{
    int value = 0;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
    {
        value = value * 10 + (format[i] - '0');
        if (value > largestFormatWidth)
            return false;
    }
    return true;
}

// Collects the length modifier and letter of each conversion of a printf format ("%%" left out). False for a
// format that is not safe to use whatever its arguments: a '*' width or precision, %n, a width or precision
// above largestFormatWidth, or a conversion cut short.
bool getConversions(const std::string& format, std::vector<std::string>& conversions)
{
    conversions.clear();
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        if (++i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
            ++i;
        if (! readFieldWidth(format, i))
            return false;
        if (i < format.size() && format[i] == '.' && ! readFieldWidth(format, ++i))
            return false;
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
