// The plug-in's editor as a host shows it, with each program chosen and the meter fed by the processor, the
// states of its picture button, and the picture itself.

#include "tools/gallery/Gallery.h"

#include "product/TamberlynBasicProcessor.h"
#include "ui/editors/TamberlynBasicUI.h"

#include <cmath>

namespace
{
// Half a second of a decaying noise burst through the processor, so that its output reaches the meter, then
// one pass of the meter's analysis.
void playBurst(zolt::audio::TamberlynBasicProcessor& processor, TamberlynBasicUI& editor)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    zolt::audio::AudioFormat stereo;
    stereo.createDefaultChannelMapping(2);
    stereo.sampleRate = rate;
    processor.setFormat(stereo, stereo);
    processor.reset();

    juce::Random random(7);
    for (int block = 0; block < int(0.5 * rate) / blockSize; ++block)
    {
        zolt::audio::Signal32 input(2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const float envelope = 0.5f * std::exp(-float(block * blockSize + i) / float(0.15 * rate));
            for (int channel = 0; channel < 2; ++channel)
                input.getWritePointer(channel)[i] = envelope * (2.0f * random.nextFloat() - 1.0f);
        }
        processor.process(input, false);
        if (block % 4 == 3)
            editor.getLevelMeter().timerCallback();
    }
}

// A part of a component, painted as the whole component paints it.
class Detail : public juce::Component
{
public:
    Detail(juce::Component& whole, juce::Rectangle<int> area) : source(whole), origin(area.getPosition())
    {
        setSize(area.getWidth(), area.getHeight());
    }

    void paint(juce::Graphics& g) override
    {
        g.addTransform(juce::AffineTransform::translation(-origin.toFloat()));
        source.paintEntireComponent(g, true);
    }

private:
    juce::Component& source;
    juce::Point<int> origin;
};
} // namespace

ZOLT_GALLERY_SECTION(tamberlynBasicEditor)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        // The plug-in always draws with the dark theme.
        if (suffix.isNotEmpty())
            return;

        zolt::audio::TamberlynBasicProcessor processor;
        processor.setParameterValue(zolt::audio::TamberlynBasicProcessor::mixParameterId, 35.0f, nullptr, true);
        TamberlynBasicUI editor(&processor);
        playBurst(processor, editor);

        const char* const names[] = { "plate", "room", "hall", "lush-hall" };
        for (int program = 0; program < 4; ++program)
        {
            processor.setParameterValue(zolt::audio::TamberlynBasicProcessor::programParameterId, float(program),
                                        nullptr, true);
            editor.updateParameterControls();
            gallery.save(juce::String("basic-editor-") + names[program], editor);
        }

        auto& upgrade = editor.getUpgradeButton();
        const std::pair<juce::Button::ButtonState, const char*> states[] = {
            { juce::Button::buttonNormal, "normal" },
            { juce::Button::buttonOver, "hover" },
            { juce::Button::buttonDown, "down" },
        };
        Detail detail(editor, upgrade.getBounds().expanded(8));
        for (const auto& [state, name] : states)
        {
            upgrade.setState(state);
            gallery.save(juce::String("basic-editor-upgrade-button-") + name, detail);
        }
        upgrade.setState(juce::Button::buttonNormal);
    });
}
