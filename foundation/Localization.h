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

// The translation of a printf format, or the format itself when the translation asks for other conversions
// (another count, type or length, a '*' width or a %n): a translation file must not change what the formatting
// reads from its arguments.
std::string translateFormat(const std::string& format);
} // namespace zolt::localization
