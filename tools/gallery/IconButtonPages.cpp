// Icon buttons in each style, one picture per state, and the icons the program draws.

#include "tools/gallery/Gallery.h"

#include "ui/widgets/IconButton.h"

namespace
{
// A three-armed star of black strokes, as the program's SVG icons are drawn: the button recolours the black.
std::unique_ptr<juce::Drawable> starDrawing()
{
    // Three strokes through the centre (48, 48), rotated by pi * arm / 3, that is 0, 60 and 120
    // degrees, give six arm ends 60 degrees apart.
    juce::Path arms;
    for (int arm = 0; arm < 3; ++arm)
    {
        const auto rotation = juce::AffineTransform::rotation(juce::MathConstants<float>::pi * arm / 3.0f, 48.0f, 48.0f);
        juce::Path line;
        line.startNewSubPath(48.0f, 8.0f);
        line.lineTo(48.0f, 88.0f);
        arms.addPath(line, rotation);
    }
    auto drawing = std::make_unique<juce::DrawablePath>();
    drawing->setPath(arms);
    // The fill is transparent, so only the 10 px round-capped stroke shows.
    drawing->setFill(juce::Colours::transparentBlack);
    drawing->setStrokeFill(juce::Colours::black);
    drawing->setStrokeType(juce::PathStrokeType(10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return drawing;
}

// One button of the test panel: its label, its style as IconButton flags that can be OR-ed
// together, and its place on the panel.
struct StyledButton
{
    const char* label;
    int style;
    juce::Rectangle<int> bounds;
};

enum class State
{
    normal,
    hover,
    down,
    toggled,
    disabled
};

void renderState(Gallery& gallery, const juce::String& name, State state)
{
    // The buttons sit left to right with 10 px gaps: 10 + 32 = 42, so the next starts at 52, and
    // the last ends at 238 + 48 = 286, which leaves 10 px to the 296 px panel edge.
    const StyledButton styles[] = {
        { "Settings", IconButton::plainIcon, { 10, 10, 32, 24 } },
        { "Settings", IconButton::noBackground, { 52, 10, 28, 28 } },
        { "Freeze", IconButton::plainIcon, { 90, 10, 32, 24 } },
        { "Lock", IconButton::plainIcon | IconButton::iconWithText, { 132, 10, 96, 24 } },
        { "Presets", IconButton::plainIcon | IconButton::dropDownArrow, { 238, 10, 48, 24 } },
    };

    juce::Component panel;
    panel.setSize(296, 48);
    juce::OwnedArray<IconButton> buttons;
    for (const auto& s : styles)
    {
        auto* button = buttons.add(new IconButton(s.label, {}));
        button->setButtonStyle(s.style);
        // The icon is chosen by label, so both "Settings" buttons get the wrench and differ only
        // in style.
        if (juce::String(s.label) == "Freeze")
            button->setIcon(starDrawing());
        else if (juce::String(s.label) == "Lock")
            button->setIconFromFontAwesome(juce::String(FontAwesomeIcons::LOCK));
        else if (juce::String(s.label) == "Presets")
            button->setIconFromFontAwesome(juce::String(FontAwesomeIcons::FOLDER_OPEN));
        else
            button->setIconFromFontAwesome(juce::String(FontAwesomeIcons::WRENCH));
        // The flag is tested bit by bit, so any combined style that includes noBackground also
        // gets the grey text colour.
        if ((s.style & IconButton::noBackground) != 0)
            button->setColour(juce::TextButton::textColourOffId, juce::Colours::white.withBrightness(0.7f));
        panel.addAndMakeVisible(button);
        button->setBounds(s.bounds);

        // Every button gets the same state, so each picture shows all five styles side by side in
        // one state; setState gives the hover and press looks without a mouse.
        switch (state)
        {
        case State::normal: break;
        case State::hover: button->setState(juce::Button::buttonOver); break;
        case State::down: button->setState(juce::Button::buttonDown); break;
        case State::toggled: button->setToggleState(true, juce::dontSendNotification); break;
        case State::disabled: button->setEnabled(false); break;
        }
    }
    // The buttons are declared after the panel, so they are destroyed before it and leave it as
    // they go.
    gallery.save(name, panel);
}
} // namespace

ZOLT_GALLERY_SECTION(iconButtons)
{
    renderState(gallery, "icon-button", State::normal);
    renderState(gallery, "icon-button-hover", State::hover);
    renderState(gallery, "icon-button-down", State::down);
    renderState(gallery, "icon-button-toggled", State::toggled);
    renderState(gallery, "icon-button-disabled", State::disabled);
}

ZOLT_GALLERY_SECTION(icons)
{
    // The glyphs the program draws, at the sizes it draws them.
    const juce::CharPointer_UTF8 glyphs[] = {
        FontAwesomeIcons::WRENCH,      FontAwesomeIcons::REMOVE,      FontAwesomeIcons::MINUS,
        FontAwesomeIcons::SQUARE_O,    FontAwesomeIcons::POWER_OFF,   FontAwesomeIcons::CARET_UP,
        FontAwesomeIcons::CARET_RIGHT, FontAwesomeIcons::CARET_DOWN,  FontAwesomeIcons::CARET_LEFT,
        FontAwesomeIcons::LOCK,        FontAwesomeIcons::ARROW_LEFT,  FontAwesomeIcons::ARROW_RIGHT,
        FontAwesomeIcons::CHEVRON_LEFT, FontAwesomeIcons::CHEVRON_RIGHT, FontAwesomeIcons::SEARCH,
    };
    // Each glyph takes a 24 px column with 4 px margins, so the 15 glyphs make a sheet 24 * 15 + 8
    // = 368 px wide.
    struct Sheet : juce::Component
    {
        explicit Sheet(const juce::Array<juce::String>& icons) : icons(icons) { setSize(24 * icons.size() + 8, 64); }

        void paint(juce::Graphics& g) override
        {
            g.setColour(juce::Colours::white);
            for (int i = 0; i < icons.size(); ++i)
            {
                // Each glyph is drawn twice in its column: 12 px high in the row at y 8, and 20 px
                // high in the row at y 32.
                g.setFont(juce::Font(FontAwesome_ptr).withHeight(12.0f));
                g.drawText(icons[i], 4 + 24 * i, 8, 24, 16, juce::Justification::centred, false);
                g.setFont(juce::Font(FontAwesome_ptr).withHeight(20.0f));
                g.drawText(icons[i], 4 + 24 * i, 32, 24, 24, juce::Justification::centred, false);
            }
        }

        juce::Array<juce::String> icons;
    };
    // The UTF-8 glyph pointers are turned into strings for the sheet to keep.
    juce::Array<juce::String> texts;
    for (const auto& glyph : glyphs)
        texts.add(juce::String(glyph));
    Sheet sheet(texts);
    gallery.save("icons", sheet);
}
