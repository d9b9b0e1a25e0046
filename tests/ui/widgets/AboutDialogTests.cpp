/*
 * Checks the about box as a headless UI test: its fixed 400 by 240 layout, its look and feel, the
 * texts and fonts of its labels, translation through the current localisation mappings, how its OK
 * button closes the window around it, and what it paints. The fixture finds children either by
 * component name or by exact label bounds, so the helpers stop finding labels if the layout moves
 * by a single pixel. Tests that install translations rely on the fixture destructor to clear them,
 * so later tests see untranslated text.
 */
#include "tools/headless/HeadlessWindow.h"
#include "ui/widgets/AboutDialog.h"
#include "ui/widgets/ThemePictures.h"

namespace
{
using namespace zolt::testing;
using zolt::headless::HeadlessWindow;

class AboutDialogTest : public UiTest
{
protected:
    // Clears any mappings a test installed so the next test starts untranslated; JUCE owns the
    // mappings object it is given, so passing null also releases it.
    ~AboutDialogTest() override { juce::LocalisedStrings::setCurrentMappings(nullptr); }

    // Returns every direct child with that name, in child order; the result is empty when none
    // match, so callers indexing it with at() throw instead of reading past the end.
    static std::vector<juce::Component*> named(AboutDialog& dialog, const juce::String& name)
    {
        std::vector<juce::Component*> found;
        for (auto* child : dialog.getChildren())
            if (child->getName() == name)
                found.push_back(child);
        return found;
    }
    // Labels are told apart only by their exact bounds; throwing when none sits there avoids
    // handing back a reference to nothing.
    static juce::Label& label(AboutDialog& dialog, juce::Rectangle<int> bounds)
    {
        for (auto* child : dialog.getChildren())
            if (auto* l = dynamic_cast<juce::Label*>(child); l != nullptr && l->getBounds() == bounds)
                return *l;
        throw std::runtime_error("no label at " + bounds.toString().toStdString());
    }
    // Expected bounds of each label as the dialog lays them out; the product label starts at x 13
    // where the others start at 16.
    static juce::Label& version(AboutDialog& d) { return label(d, { 16, 112, 368, 24 }); }
    static juce::Label& rights(AboutDialog& d) { return label(d, { 16, 192, 256, 40 }); }
    static juce::Label& maker(AboutDialog& d) { return label(d, { 16, 32, 368, 32 }); }
    static juce::Label& product(AboutDialog& d) { return label(d, { 13, 64, 371, 48 }); }
    // at(0) throws if no child has the name, and the reference dynamic_cast throws std::bad_cast
    // if that child is not a text button.
    static juce::TextButton& ok(AboutDialog& d) { return dynamic_cast<juce::TextButton&>(*named(d, "okButton").at(0)); }
};

TEST_F(AboutDialogTest, ShowsMakerProductVersionAndRightsInTheSteelLook)
{
    AboutDialog dialog;
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 400, 240));
    EXPECT_NE(dynamic_cast<SteelTheme*>(&dialog.getLookAndFeel()), nullptr);

    EXPECT_EQ(maker(dialog).getText(), "Zolt Digital");
    EXPECT_EQ(product(dialog).getText(), "#NAME");
    EXPECT_EQ(version(dialog).getText(), "Version 2.2.1");
    EXPECT_TRUE(rights(dialog).getText().contains("Zolt Digital"));
    // Two children share this name, so a name lookup alone cannot single out one label, which is
    // why the label helpers go by bounds.
    EXPECT_EQ(named(dialog, "zoltLabel").size(), 2u);
    EXPECT_EQ(named(dialog, "versionLabel").size(), 1u);

    EXPECT_EQ(ok(dialog).getButtonText(), "OK");
    EXPECT_EQ(ok(dialog).getBounds(), juce::Rectangle<int>(288, 200, 94, 24));
    EXPECT_EQ(ok(dialog).findColour(juce::TextButton::buttonColourId), juce::Colour(0xffffda73));

    // Expected typeface, height and weight per label; the bracketed name is JUCE's placeholder for
    // its default sans-serif typeface.
    const struct
    {
        juce::Label* label;
        const char* typeface;
        float height;
        bool bold;
    } fonts[] = {
        { &maker(dialog), "Segoe UI", 26.0f, true },
        { &product(dialog), "Segoe UI", 48.0f, false },
        { &version(dialog), "<Sans-Serif>", 15.0f, false },
        { &rights(dialog), "<Sans-Serif>", 14.0f, false },
    };
    for (const auto& f : fonts)
    {
        EXPECT_EQ(f.label->getFont().getTypefaceName(), f.typeface);
        EXPECT_FLOAT_EQ(f.label->getFont().getHeight(), f.height);
        EXPECT_EQ(f.label->getFont().isBold(), f.bold);
        EXPECT_EQ(f.label->findColour(juce::Label::textColourId), juce::Colours::black);
        EXPECT_FALSE(f.label->isEditable());
    }

    // Setting the plug-in name replaces the placeholder product text.
    dialog.setPlugInName("Tamberlyn Basic 2");
    EXPECT_EQ(product(dialog).getText(), "Tamberlyn Basic 2");
}

TEST_F(AboutDialogTest, TranslatesItsTextsButNotTheVersionNumber)
{
    // The mappings are installed before the dialog is built, and the texts are checked right after
    // construction. The entry for the bare number shows that only the word in the version label is
    // translated, while the number stays as it is.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(
        "language: Deutsch\n\"OK\" = \"Gut\"\n\"Version\" = \"Fassung\"\n\"#NAME\" = \"Produkt\"\n"
        "\"Zolt Digital\" = \"Zolt Digital GmbH\"\n\"2.2.1\" = \"9.9.9\"\n",
        false));
    AboutDialog dialog;
    EXPECT_EQ(ok(dialog).getButtonText(), "Gut");
    EXPECT_EQ(version(dialog).getText(), "Fassung 2.2.1");
    EXPECT_EQ(product(dialog).getText(), "Produkt");
    EXPECT_EQ(maker(dialog).getText(), "Zolt Digital GmbH");
}

TEST_F(AboutDialogTest, OkHidesTheWindowHoldingTheBoxAndLeavesTheBoxAlone)
{
    // The dialog fills a headless window of the same size, and pressing then releasing OK through
    // the window stands in for a real click.
    HeadlessWindow window(400, 240);
    AboutDialog dialog;
    window.addAndMakeVisible(dialog);
    window.press(ok(dialog));
    window.release();
    // OK hides the window that holds the dialog, while the dialog stays visible and still attached
    // to it.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.getParentComponent(), &window);

    // A box not yet in a window has nothing to close.
    AboutDialog alone;
    // The click handler is called directly because there is no window to deliver a press; with no
    // parent it must simply do nothing.
    alone.setVisible(true);
    alone.buttonClicked(&ok(alone));
    EXPECT_TRUE(alone.isVisible());
}

TEST_F(AboutDialogTest, PaintsAWhiteCardWithTheWavesAndLegibleText)
{
    AboutDialog dialog;
    dialog.setPlugInName("Tamberlyn Basic 2");
    // Painting over red makes any pixel the dialog leaves untouched show up, so a count of zero
    // red pixels means the card covers its whole bounds.
    const auto image = paintComponent(dialog, juce::Colours::red);
    EXPECT_EQ(countPixels(image, image.getBounds(), juce::Colours::red, 0), 0);
    EXPECT_EQ(image.getPixelAt(20, 10), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(20, 150), juce::Colours::white);

    // The waves fill part of (48, 20, 352, 100) in pale greens, nothing outside it.
    int green = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // A pixel counts as green when its green channel beats red by more than 6 and blue by
            // more than 4, which leaves out white, black and grey.
            if (c.getGreen() > c.getRed() + 6 && c.getGreen() > c.getBlue() + 4)
            {
                ++green;
                EXPECT_TRUE(juce::Rectangle<int>(48, 20, 352, 100).contains(x, y)) << x << ", " << y;
            }
        }
    // More than 5000 such pixels shows the waves are drawn, not just a few stray edge pixels.
    EXPECT_GT(green, 5000);

    // Text in the families this system lacks still shows, in black, inside its labels.
    EXPECT_GT(countPixels(image, { 16, 32, 368, 32 }, juce::Colours::black, 40), 50);
    EXPECT_GT(countPixels(image, { 13, 64, 371, 48 }, juce::Colours::black, 40), 200);
    EXPECT_GT(countPixels(image, { 16, 112, 368, 24 }, juce::Colours::black, 40), 20);
    // No label lies in the band from y 140 to 190, so no black may appear there.
    EXPECT_EQ(countPixels(image, { 0, 140, 400, 50 }, juce::Colours::black, 40), 0);
}
} // namespace
