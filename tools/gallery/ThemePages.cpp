// What the themes draw themselves, and the framework's buttons, toggles, group boxes, progress bars and windows
// as the themes draw them, in each state.

#include "tools/gallery/ControlStates.h"

#include "ui/widgets/BaseTheme.h"

namespace
{
// Draws the theme's 40-px header strip only when the look and feel is a BaseTheme; under any other
// look and feel the picture is left unpainted. The height matches the 40-px pictures made in
// themeBackgrounds.
void paintHeader(juce::Graphics& g, juce::LookAndFeel& lookAndFeel, int width, int rightTextLimit,
                 const juce::String& trackName, juce::Colour trackColour)
{
    if (auto* theme = dynamic_cast<BaseTheme*>(&lookAndFeel))
        theme->paintHeaderBackground(g, width, 40, rightTextLimit, "Tamberlyn Basic 2", trackName, trackColour);
}
} // namespace

// One panel per theme with seven common controls in fixed places, saved under "themed-controls"
// plus the theme's suffix so each theme's pictures can be told apart.
ZOLT_GALLERY_SECTION(themedControls)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        ThemedWindow panel(360, 200);

        juce::TextButton button("Button");
        juce::ToggleButton toggle("Toggle");
        juce::Slider linear(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        juce::Slider rotary(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        juce::ComboBox combo;
        // addItemList numbers the items from 1, so ID 3 below selects "Hall".
        combo.addItemList({ "Plate", "Room", "Hall", "Lush hall" }, 1);
        combo.setSelectedId(3, juce::dontSendNotification);
        // States and values are set without notification, so they only change what is drawn.
        toggle.setToggleState(true, juce::dontSendNotification);
        linear.setRange(0.0, 100.0, 0.1);
        linear.setValue(40.0, juce::dontSendNotification);
        rotary.setRange(0.0, 100.0, 0.1);
        rotary.setValue(75.0, juce::dontSendNotification);
        juce::Label label("label", "Reverb time");
        juce::TextEditor editor;
        editor.setText("2.4 s");

        for (auto* child : std::initializer_list<juce::Component*>{ &button, &toggle, &linear, &rotary, &combo, &label,
                                                                     &editor })
            panel.addAndMakeVisible(child);
        // The left column stacks down from y 10 and the rotary fills the right side (240 to 340 of
        // 360). The label and editor share the bottom row, y 160 to 184 of the panel's 200.
        button.setBounds(10, 10, 100, 28);
        toggle.setBounds(10, 48, 100, 24);
        combo.setBounds(10, 82, 120, 24);
        linear.setBounds(10, 120, 200, 24);
        rotary.setBounds(240, 10, 100, 120);
        label.setBounds(10, 160, 100, 24);
        editor.setBounds(120, 160, 90, 24);

        gallery.save("themed-controls" + suffix, panel);
    });
}

ZOLT_GALLERY_SECTION(themeBackgrounds)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        ThemedWindow background(400, 240);
        gallery.save("theme-background" + suffix, background);

        // A trackColour of 0 makes juce::Colour(0), fully transparent, so the "uncoloured" case
        // has a track name but no colour. The narrow case pairs a 260-px header with a long name.
        const struct
        {
            const char* name;
            int width, rightTextLimit;
            const char* trackName;
            juce::uint32 trackColour;
        } headers[] = {
            { "theme-header", 512, 400, "", 0 },
            { "theme-header-track", 512, 400, "Vocals bus", 0xff4fa3e0 },
            { "theme-header-track-uncoloured", 512, 400, "Vocals bus", 0 },
            { "theme-header-narrow", 260, 200, "A rather long track name", 0xffe04f6a },
        };
        for (const auto& header : headers)
        {
            // The picture's height of 40 is the header height paintHeader passes to the theme.
            PaintedPicture picture(header.width, 40, [&](juce::Graphics& g, juce::LookAndFeel& lookAndFeel) {
                paintHeader(g, lookAndFeel, header.width, header.rightTextLimit, header.trackName,
                            juce::Colour(header.trackColour));
            });
            gallery.save(header.name + suffix, picture);
        }
    });
}

ZOLT_GALLERY_SECTION(themeButtons)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        juce::TextButton button("Button");
        button.setSize(100, 28);
        saveControlStates(gallery, "text-button", suffix, button);

        juce::TextButton on("On");
        on.setSize(100, 28);
        on.setToggleState(true, juce::dontSendNotification);
        saveControlStates(gallery, "text-button-on", suffix, on);

        // A row of buttons joined at their edges, the middle one on.
        ThemedWindow row(260, 48);
        // The three 80-px buttons sit edge to edge at x 10, 90 and 170, ending at 250 in the
        // 260-px row. Each has connected-edge flags only on the sides that touch a neighbour.
        juce::TextButton a("A"), b("B"), c("C");
        a.setConnectedEdges(juce::Button::ConnectedOnRight);
        b.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        c.setConnectedEdges(juce::Button::ConnectedOnLeft);
        b.setToggleState(true, juce::dontSendNotification);
        int x = 10;
        for (auto* part : { &a, &b, &c })
        {
            row.addAndMakeVisible(part);
            part->setBounds(x, 10, 80, 28);
            x += 80;
        }
        gallery.save("text-buttons-connected" + suffix, row);
    });
}

ZOLT_GALLERY_SECTION(themeToggles)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        // Each pass saves the same three toggles, once unticked and once ticked, under names
        // ending "-off" or "-on".
        for (const bool ticked : { false, true })
        {
            const juce::String tick = ticked ? "-on" : "-off";
            juce::ToggleButton toggle("Freeze");
            toggle.setSize(120, 24);
            toggle.setToggleState(ticked, juce::dontSendNotification);
            saveControlStates(gallery, "toggle" + tick, suffix, toggle);

            juce::ToggleButton radio("Hall");
            radio.setSize(120, 24);
            // Radio group 1 holds only this button; the group ID alone makes it the radio variant.
            radio.setRadioGroupId(1);
            radio.setToggleState(ticked, juce::dontSendNotification);
            saveControlStates(gallery, "toggle-radio" + tick, suffix, radio);

            // Without text: a power switch in the dark theme.
            juce::ToggleButton power;
            power.setSize(24, 24);
            power.setToggleState(ticked, juce::dontSendNotification);
            saveControlStates(gallery, "toggle-power" + tick, suffix, power);
        }

        // Text only when it fits: a 24-px toggle needs 26 px for its text.
        ThemedWindow narrow(90, 44);
        juce::ToggleButton fits("Wet"), tooNarrow("Wet");
        narrow.addAndMakeVisible(fits);
        narrow.addAndMakeVisible(tooNarrow);
        // The two toggles differ by one pixel of width, 26 against 25, on either side of the
        // limit; tooNarrow ends at 75 within the 90-px window.
        fits.setBounds(10, 10, 26, 24);
        tooNarrow.setBounds(50, 10, 25, 24);
        gallery.save("toggle-narrow" + suffix, narrow);
    });
}

ZOLT_GALLERY_SECTION(themeGroupsAndProgress)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        ThemedWindow groupWindow(260, 140);
        juce::GroupComponent group("group", "Early reflections");
        juce::Slider inside(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        groupWindow.addAndMakeVisible(group);
        groupWindow.addAndMakeVisible(inside);
        // The slider (x 30 to 230, y 60 to 84) lies wholly inside the group's frame (x 10 to 250,
        // y 10 to 130), so it shows as a control within the group.
        group.setBounds(10, 10, 240, 120);
        inside.setBounds(30, 60, 200, 24);
        gallery.save("group" + suffix, groupWindow);

        const struct
        {
            const char* name;
            double progress;
            const char* text;
        } bars[] = {
            { "progress", 0.35, "" },
            { "progress-text", 0.6, "60%" },
            { "progress-unknown", -1.0, "" },
            { "progress-full", 1.0, "Done" },
        };
        for (const auto& bar : bars)
        {
            // Painted with the value as given: a bar shows a value it cannot fill only after its timer ran.
            double progress = bar.progress;
            // juce::ProgressBar keeps a reference to the double it is given. The local copy is
            // declared first so it lives as long as the bar does.
            juce::ProgressBar progressBar(progress);
            progressBar.setSize(200, 20);
            PaintedPicture window(220, 40, [&](juce::Graphics& g, juce::LookAndFeel& lookAndFeel) {
                if (auto* theme = dynamic_cast<BaseTheme*>(&lookAndFeel))
                    theme->paintBackground(g, 220, 40);
                // Moving the origin by 10, 10 centres the 200 × 20 bar in the 220 × 40 picture.
                // drawProgressBar then gets the table's value and text directly.
                g.setOrigin(10, 10);
                lookAndFeel.drawProgressBar(g, progressBar, 200, 20, bar.progress, bar.text);
            });
            gallery.save(bar.name + suffix, window);
        }
    });
}

ZOLT_GALLERY_SECTION(themeWindows)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        // The last argument keeps the window off the desktop. With the native title bar turned
        // off, the look and feel draws the title bar and its buttons.
        juce::DocumentWindow window("Tamberlyn Basic 2", juce::Colour(0xff2d3038), juce::DocumentWindow::allButtons,
                                    false);
        window.setUsingNativeTitleBar(false);
        window.setSize(320, 120);
        gallery.save("document-window" + suffix, window);
    });
}
