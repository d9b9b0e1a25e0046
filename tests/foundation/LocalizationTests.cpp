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
} // namespace
