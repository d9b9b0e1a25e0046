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
} // namespace zolt::localization
