/*
 * Builds the dark look-and-feel. The constructor fills the colour table in three passes: first the
 * theme's own palette ids, then JUCE component ids and the project's widget ids, both read back
 * from that palette with findColour. It then builds the header tab outline and the title font. The
 * other overrides here return fixed metrics and fonts, with font heights multiplied by
 * fontScaling, and the drawing code reads its colours from the table built here.
 */
#include "ui/widgets/DarkTheme.h"

#include "ui/widgets/ThemeColourIds.h"

#include <algorithm>

namespace
{
// Raw ARGB palette values. setFrameworkColours also reads foreground and meterBackground directly
// from here, so those two uses do not follow a later change to the palette entries.
constexpr juce::uint32 foreground = 0xffc3c6cc;
constexpr juce::uint32 accent = 0xffeeac18;
constexpr juce::uint32 background = 0xff454954;
constexpr juce::uint32 meterBackground = 0xff16161c;
} // namespace

DarkTheme::DarkTheme()
{
    // Base height, multiplied by fontScaling, for tick-box labels and group captions in the
    // drawing code.
    textHeight = 14.0f;
    fontScaling = 1.0f;

    // Order matters: the two later passes read palette entries back with findColour, so running
    // them before setPalette would not pick up this palette.
    setPalette();
    setFrameworkColours();
    setWidgetColours();

    // Pentagon 40 px tall, flat from x 0 to 96 along top and bottom, meeting in a point at (112,
    // 20). paintHeaderBackground fills it white over the strip that starts at x 96.
    headerPath.startNewSubPath(0.0f, 40.0f);
    headerPath.lineTo(96.0f, 40.0f);
    headerPath.lineTo(112.0f, 20.0f);
    headerPath.lineTo(96.0f, 0.0f);
    headerPath.lineTo(0.0f, 0.0f);
    headerPath.closeSubPath();

    // Built once, while fontScaling is still 1, so the title is 24 px bold and a later change to
    // fontScaling does not resize it.
    titleFont = juce::Font(24.0f * fontScaling, juce::Font::bold);
}

DarkTheme::~DarkTheme() = default;

void DarkTheme::setPalette()
{
    setColour(foregroundColourId, juce::Colour(foreground));
    setColour(contrastColourId, juce::Colours::black);
    setColour(accentColourId, juce::Colour(accent));
    setColour(backgroundColourId, juce::Colour(background));
    setColour(meterBackgroundColourId, juce::Colour(meterBackground));
    // The same yellow that paintHeaderBackground uses for track names.
    setColour(meterWarningColourId, juce::Colour(0xffffde6f));
    setColour(meterOverColourId, juce::Colours::indianred);
    setColour(meterNormalColourId, juce::Colour(0xff40d040));
}

// JUCE's own colours, derived from the palette as it was set.
void DarkTheme::setFrameworkColours()
{
    using namespace juce;
    // Read back instead of using the constants, so these follow the palette as setPalette left it.
    const auto fg = findColour(foregroundColourId);
    const auto ac = findColour(accentColourId);
    const auto bg = findColour(backgroundColourId);
    const auto meterBg = findColour(meterBackgroundColourId);

    setColour(Label::textColourId, Colours::white);
    setColour(Label::backgroundWhenEditingColourId, fg);
    setColour(Label::textWhenEditingColourId, Colours::black);
    setColour(TextButton::buttonColourId, fg);
    setColour(TextButton::buttonOnColourId, ac);
    setColour(TextEditor::backgroundColourId, fg);
    setColour(TextEditor::highlightColourId, ac);
    setColour(TextEditor::focusedOutlineColourId, ac);
    setColour(ScrollBar::backgroundColourId, Colours::white.withAlpha(0.15f));
    setColour(ScrollBar::thumbColourId, Colour(foreground));
    setColour(TreeView::backgroundColourId, meterBg);
    setColour(TreeView::linesColourId, fg);
    setColour(TreeView::dragAndDropIndicatorColourId, ac);
    setColour(TreeView::selectedItemBackgroundColourId, ac);
    setColour(PopupMenu::textColourId, Colours::white);
    setColour(PopupMenu::headerTextColourId, Colours::white);
    // Popup menus and the menu bar both fill with this, 40% darker than the surface.
    setColour(PopupMenu::backgroundColourId, bg.darker(0.4f));
    setColour(PopupMenu::highlightedTextColourId, Colours::white);
    setColour(PopupMenu::highlightedBackgroundColourId, ac);
    setColour(ComboBox::backgroundColourId, fg);
    setColour(ComboBox::buttonColourId, ac);
    setColour(Slider::thumbColourId, fg);
    setColour(Slider::rotarySliderFillColourId, ac);
    setColour(Slider::textBoxBackgroundColourId, fg);
    setColour(Slider::textBoxHighlightColourId, ac);
    setColour(Slider::textBoxOutlineColourId, fg.withMultipliedAlpha(0.2f));
    setColour(AlertWindow::backgroundColourId, bg);
    setColour(AlertWindow::textColourId, Colours::white);
    setColour(ProgressBar::backgroundColourId, bg);
    setColour(ProgressBar::foregroundColourId, ac);
    setColour(ListBox::backgroundColourId, Colour(meterBackground));
    setColour(ListBox::textColourId, Colours::white);
    setColour(Toolbar::backgroundColourId, fg);
    setColour(Toolbar::buttonMouseOverBackgroundColourId, ac.withAlpha(0.6f));
    setColour(Toolbar::buttonMouseDownBackgroundColourId, ac);
    setColour(DrawableButton::textColourId, Colours::white);
    setColour(DrawableButton::backgroundColourId, Colours::transparentBlack);
    setColour(DrawableButton::backgroundOnColourId, Colours::white.withAlpha(0.1f));
    setColour(DrawableButton::textColourOnId, Colours::white);
    // Mostly transparent white; drawGroupComponentOutline fills its tab and panel with it rather
    // than stroking a line.
    setColour(GroupComponent::outlineColourId, Colour(0x10ffffff));
    setColour(GroupComponent::textColourId, Colours::white);
    setColour(ResizableWindow::backgroundColourId, bg.darker(0.1f));
    setColour(DocumentWindow::textColourId, Colours::white);
    setColour(TabbedButtonBar::tabOutlineColourId, bg.withMultipliedBrightness(0.8f));
    setColour(TabbedButtonBar::tabTextColourId, Colours::white);
    setColour(TabbedButtonBar::frontOutlineColourId, ac);
    setColour(TabbedButtonBar::frontTextColourId, ac);
    setColour(ToggleButton::textColourId, Colours::white);
    setColour(PropertyComponent::backgroundColourId, bg);
    setColour(PropertyComponent::labelTextColourId, Colours::white);
}

// Uses the palette plus a 30% brightness white for curve-editor outlines and grid.
void DarkTheme::setWidgetColours()
{
    namespace Colours = juce::Colours;
    const auto fg = findColour(foregroundColourId);
    const auto ac = findColour(accentColourId);
    const auto dimWhite = Colours::white.withBrightness(0.3f);

    setColour(AxisColourIds::tickColourId, fg);
    setColour(AxisColourIds::textColourId, fg);
    setColour(CurveEditorColourIds::backgroundColourId, juce::Colour(0xff232429));
    setColour(CurveEditorColourIds::outlineColourId, dimWhite);
    setColour(CurveEditorColourIds::gridColourId, dimWhite);
    setColour(CurveEditorColourIds::handleTextColourId, Colours::white);
    setColour(EqualizerCurveEditorColourIds::mainCurveColourId, Colours::white);
    setColour(EqualizerCurveEditorColourIds::curveFillColourId, ac.withAlpha(0.15f));
}

// Keeps the label's own font and only scales its height: a 14 px font stays 14 px at fontScaling 1
// and becomes 21 px at 1.5.
juce::Font DarkTheme::getLabelFont(juce::Label& label)
{
    auto font = label.getFont();
    return font.withHeight(font.getHeight() * fontScaling);
}

// Height is 60% of the button height, capped at 15 px, both scaled: a 20 px button gets 12 px, and
// a 30 px button gets 15 instead of 18.
juce::Font DarkTheme::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return juce::Font(std::min(static_cast<float>(buttonHeight) * 0.6f * fontScaling, 15.0f * fontScaling));
}

juce::Font DarkTheme::getPopupMenuFont()
{
    return juce::Font("Lucida Grande", 15.0f * fontScaling, juce::Font::plain);
}

juce::Font DarkTheme::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return getPopupMenuFont();
}

bool DarkTheme::areScrollbarButtonsVisible()
{
    return true;
}

int DarkTheme::getDefaultScrollbarWidth()
{
    return 20;
}

int DarkTheme::getDefaultMenuBarHeight()
{
    return 24;
}

// Measures with titleFont, the font the header uses when no track name is shown.
float DarkTheme::getTitleWidth(const juce::String& productName)
{
    return titleFont.getStringWidthFloat(productName);
}

float DarkTheme::getFontScaling()
{
    return fontScaling;
}

// Black with alpha 0x32 of 0xff, about 20% opaque.
juce::Colour DarkTheme::getShadowColour()
{
    return juce::Colour(0x32000000);
}

float DarkTheme::getDefaultCurveThickness()
{
    return 1.5f;
}

void DarkTheme::getActiveBandCurveColours(juce::Colour bandColour, juce::Colour& lineColour,
                                          juce::Colour& fillColour)
{
    lineColour = bandColour.withMultipliedAlpha(0.5f);
    fillColour = bandColour.withMultipliedAlpha(0.2f);
}
