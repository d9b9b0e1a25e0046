#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace
{
using namespace zolt::localization;

class TranslateTest : public ::testing::Test
{
protected:
    ~TranslateTest() override { initTranslation(nullptr); }
};

TEST_F(TranslateTest, WithoutATranslatorTheTextPassesUnchanged)
{
    initTranslation(nullptr);
    EXPECT_EQ(translate("On"), "On");
    EXPECT_EQ(translate(""), "");
}

TEST_F(TranslateTest, TheInstalledTranslatorServesEveryCallUntilReplaced)
{
    initTranslation([](const std::string& text) {
        std::string upper = text;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        return upper;
    });
    EXPECT_EQ(translate("On"), "ON");

    initTranslation([](const std::string& text) { return text == "Off" ? std::string("Aus") : text; });
    EXPECT_EQ(translate("Off"), "Aus");
    EXPECT_EQ(translate("On"), "On");
}

TEST_F(TranslateTest, AFormatIsTranslatedOnlyWhenItReadsTheSameArguments)
{
    const struct
    {
        const char* translation;
        const char* expected;
    } cases[] = {
        { "%.2f Okt.", "%.2f Okt." },       // same conversion
        { "%5.3f Oktaven", "%5.3f Oktaven" }, // other width and precision read the same double
        { "100%% = %.2f", "100%% = %.2f" }, // a literal percent sign reads nothing
        { "%s oct.", "%.2f oct." },         // a string where a double is passed
        { "%.2f %.2f", "%.2f oct." },       // one argument too many
        { "oct.", "%.2f oct." },            // one too few
        { "%Lf oct.", "%.2f oct." },        // another length
        { "%*f oct.", "%.2f oct." },        // a width read from the arguments
        { "%n%.2f", "%.2f oct." },          // a write through an argument
        { "%.2", "%.2f oct." },             // cut short
        { "%64.64f Okt.", "%64.64f Okt." }, // the largest width and precision
        { "%-+ #064.2f", "%-+ #064.2f" },   // with every flag
        { "%65.2f Okt.", "%.2f oct." },     // a wider field
        { "%.65f Okt.", "%.2f oct." },      // a longer precision
        { "%999999999.2f", "%.2f oct." },   // a field of a billion characters
        { "%.99999999999999999999f", "%.2f oct." }, // a precision beyond every integer type
    };
    for (const auto& c : cases)
    {
        initTranslation([&](const std::string&) { return std::string(c.translation); });
        EXPECT_EQ(translateFormat("%.2f oct."), c.expected) << c.translation;
    }

    initTranslation(nullptr);
    EXPECT_EQ(translateFormat("%.1f dB / oct."), "%.1f dB / oct.");
}
} // namespace
