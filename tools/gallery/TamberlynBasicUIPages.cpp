// The plug-in's editor as a host shows it, with each program chosen and the meter fed by the processor, the
// states of its picture button, and the picture itself.

#include "tools/gallery/EditorAudio.h"
#include "tools/gallery/Gallery.h"

#include "product/TamberlynBasicProcessor.h"
#include "ui/editors/TamberlynBasicUI.h"

namespace
{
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
        playBurst(processor, editor.getLevelMeter());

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
