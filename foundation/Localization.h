#pragma once

#include <functional>
#include <string>

namespace zolt::localization
{
using Translator = std::function<std::string(const std::string&)>;

// Installs the process-wide translator, replacing the previous one. Not to be called while another
// thread translates.
void initTranslation(Translator translator);

// The text through the installed translator; the text itself while none is installed.
std::string translate(const std::string& text);

// The largest field width and precision a translated format may ask for: the formatting of a width of
// millions takes minutes.
constexpr int largestFormatWidth = 64;

// The translation of a printf format, or the format itself when the translation asks for other conversions
// (another count, type or length, a '*' width or a %n) or for a width or precision above largestFormatWidth:
// a translation file must not change what the formatting reads from its arguments, nor make it slow.
std::string translateFormat(const std::string& format);
} // namespace zolt::localization
