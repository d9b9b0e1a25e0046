// The framework's own controls as the themes draw them.

#include "tools/gallery/Gallery.h"

ZOLT_GALLERY_SECTION(themedControls)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        juce::Component panel;
        panel.setSize(360, 200);

        juce::TextButton button("Button");
        juce::ToggleButton toggle("Toggle");
        juce::Slider linear(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        juce::Slider rotary(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        juce::ComboBox combo;
        combo.addItemList({ "Plate", "Room", "Hall", "Lush hall" }, 1);
        combo.setSelectedId(3, juce::dontSendNotification);
        toggle.setToggleState(true, juce::dontSendNotification);
        linear.setRange(0.0, 100.0, 0.1);
        linear.setValue(40.0, juce::dontSendNotification);
        rotary.setRange(0.0, 100.0, 0.1);
        rotary.setValue(75.0, juce::dontSendNotification);

        for (auto* child : std::initializer_list<juce::Component*>{ &button, &toggle, &linear, &rotary, &combo })
            panel.addAndMakeVisible(child);
        button.setBounds(10, 10, 100, 28);
        toggle.setBounds(10, 48, 100, 24);
        combo.setBounds(10, 82, 120, 24);
        linear.setBounds(10, 120, 200, 24);
        rotary.setBounds(240, 10, 100, 120);

        gallery.save("themed-controls" + suffix, panel);
    });
}
