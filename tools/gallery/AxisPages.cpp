// Axes as the meters and plots place them.

#include "tools/gallery/Gallery.h"

#include "ui/widgets/Axis.h"

ZOLT_GALLERY_SECTION(axes)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        juce::Component panel;
        panel.setSize(420, 240);

        // A level scale on the left with automatic markers and a title.
        Axis level;
        level.setValueRange({ -60.0, 0.0 });
        level.setLabelText("Level (dB)");
        level.setBounds(10, 10, 60, 220);

        // A frequency scale below a plot, logarithmic.
        Axis frequency;
        frequency.setPlacement(axisBottom);
        frequency.setValueMapping(std::make_shared<zolt::LogarithmicValueMapping>());
        frequency.setValueRange({ 20.0, 20000.0 });
        frequency.setLabelText("Frequency (Hz)");
        frequency.setBounds(80, 180, 330, 50);

        // The owner's markers on the right; the ones that would collide are left out.
        Axis custom;
        custom.setPlacement(axisRight);
        custom.setValueRange({ 0.0, 1.0 });
        custom.setCustomMarkers({ { "low", 0.0f }, { "mid", 0.5f }, { "too close", 0.55f }, { "high", 1.0f } });
        custom.setBounds(340, 10, 70, 160);

        // A gain scale above the plot.
        Axis gain;
        gain.setPlacement(axisTop);
        gain.setValueRange({ -12.0, 12.0 });
        gain.setBounds(80, 10, 250, 40);

        for (auto* axis : { &level, &frequency, &custom, &gain })
            panel.addAndMakeVisible(axis);
        gallery.save("axes" + suffix, panel);
    });
}
