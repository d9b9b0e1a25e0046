/*
 * Fills a fixed 400 by 240 pixel about card with maker, product name, version and rights labels,
 * paints a white background with an embedded SVG picture over them, and hides the parent window
 * when OK is pressed. The picture is parsed once in the constructor and drawn in every paint. The
 * local theme is set as the look and feel for as long as the box lives.
 */
#include "ui/widgets/AboutDialog.h"

#include "ThemeImages.h"

const char* const AboutDialog::logoWaves_svg = ThemeImages::LogoWaves_svg;
const int AboutDialog::logoWaves_svgSize = ThemeImages::LogoWaves_svgSize;

namespace
{
// Adds the label to the parent and gives it fixed bounds, black read-only text and a fully
// transparent background, so the white card shows through.
void setUpLabel(juce::Component& parent, juce::Label& label, const juce::String& text, const juce::Font& font,
                juce::Justification justification, juce::Rectangle<int> bounds)
{
    parent.addAndMakeVisible(label);
    label.setEditable(false);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    label.setText(text, juce::dontSendNotification);
    label.setFont(font);
    label.setJustificationType(justification);
    label.setBounds(bounds);
}

// The year this file was built, from the compiler's date ("Mmm dd yyyy").
juce::String buildYear()
{
    return juce::String(__DATE__).getLastCharacters(4);
}
} // namespace

// Every child gets absolute bounds here; resized does nothing, so the layout only fits the size
// set below.
AboutDialog::AboutDialog() : okButton("okButton"), versionLabel("versionLabel"), makerLabel("zoltLabel"),
                             productNameLabel("zoltLabel")
{
    using namespace juce;
    addAndMakeVisible(okButton);
    okButton.setButtonText(translate("OK"));
    okButton.addListener(this);
    okButton.setColour(TextButton::buttonColourId, Colour(0xffffda73));
    okButton.setColour(TextButton::buttonOnColourId, Colour(0xffffda73));
    okButton.setBounds(288, 200, 94, 24);

    const auto sans = Font::getDefaultSansSerifFontName();
    setUpLabel(*this, versionLabel, translate("#VERSION"), Font(sans, "Regular", 15.0f), Justification::centredLeft,
               { 16, 112, 368, 24 });
    setUpLabel(*this, rightsLabel, {}, Font(sans, "Regular", 14.0f), Justification::topLeft, { 16, 192, 256, 40 });
    // A family this system may lack: the theme draws it in the embedded face then.
    setUpLabel(*this, makerLabel, translate("Zolt Digital"), Font("Segoe UI", "Bold", 26.0f),
               Justification::bottomLeft, { 16, 32, 368, 32 });
    setUpLabel(*this, productNameLabel, translate("#NAME"), Font("Segoe UI", "Regular", 48.0f),
               Justification::centredLeft, { 13, 64, 371, 48 });

    setSize(400, 240);
    // The theme is a member, so the destructor must clear this pointer before the member is
    // destroyed.
    setLookAndFeel(&theme);
    // The result may be null if the data does not parse; paint checks for that.
    logo = Drawable::createFromImageData(logoWaves_svg, static_cast<size_t>(logoWaves_svgSize));

    // Replaces the placeholder text the version label was given above with the word "Version" and
    // the build's version macro.
    versionLabel.setText(translate("Version") + " " + ZOLT_PRODUCT_VERSION, dontSendNotification);
    rightsLabel.setText(String::fromUTF8("Copyright \xc2\xa9 ") + buildYear() + " Zolt Digital", dontSendNotification);
}

AboutDialog::~AboutDialog()
{
    setLookAndFeel(nullptr);
}

void AboutDialog::setPlugInName(const juce::String& name)
{
    productNameLabel.setText(name, juce::dontSendNotification);
}

void AboutDialog::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    // The picture is stretched into a fixed rectangle near the top of the card, behind the labels
    // added as children.
    if (logo != nullptr)
        logo->drawWithin(g, { 48.0f, 20.0f, 352.0f, 100.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void AboutDialog::resized() {}

void AboutDialog::buttonClicked(juce::Button* button)
{
    if (button != &okButton)
        return;
    // The box lives in a dialog window that its owner made; without one there is nothing to close.
    if (auto* window = getParentComponent())
        window->setVisible(false);
}
