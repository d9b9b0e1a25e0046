#pragma once

#include "foundation/PropertyContainer.h"
#include "foundation/UILanguage.h"

#include <string>

// The editing settings shared by every plug-in instance in the process.
namespace zolt::editing::properties
{
inline constexpr int cacheFolderPropertyId = 0; // std::string, the per-user cache folder, set at load
inline constexpr int languagePropertyId = 4;    // UILanguage, absent until a language is set

// The process-wide container; exists from library load to process exit.
PropertyContainer* getContainer();

// "en", "de", "fr", "es", "it", "zh-hans", "zh-hant" or "jp"; "en" when no language or another type
// is stored.
std::string getLanguageCode();

// Stores the language of an exact, case-sensitive code as property 4 with notification; any other
// code gives English.
void setLanguageFromCode(const std::string& code);
} // namespace zolt::editing::properties
