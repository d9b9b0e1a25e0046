#pragma once

namespace zolt::editing
{
// The user-interface languages. In a header of its own because property values hold it.
enum UILanguage : int
{
    English = 0,
    German = 1,
    French = 2,
    Spanish = 3,
    Italian = 4,
    SimplifiedChinese = 5,
    TraditionalChinese = 6,
    Japanese = 7
};
} // namespace zolt::editing
