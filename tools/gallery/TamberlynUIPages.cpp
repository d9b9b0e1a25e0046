// The full processor's editor as a host shows it, with each algorithm, with its switches set and its meter fed by
// the processor, and its switches in their states.

#include "tools/gallery/ControlStates.h"
#include "tools/gallery/EditorAudio.h"
#include "tools/gallery/Gallery.h"

#include "engine/ReverberationParameterIds.h"
#include "product/TamberlynProcessor.h"
#include "ui/editors/TamberlynUI.h"

#include <stdexcept>
#include <utility>

namespace
{
namespace ids = zolt::audio::reverb_parameters;

// Settings a musician might have made: a darker, longer hall with some decay shaping and a gentle equaliser.
void makeSettings(zolt::audio::BaseAudioProcessor& processor)
{
    const std::pair<int, float> settings[] = {
        { ids::dryLevel, -3.0f },
        { ids::dryMute, 0.0f },
        { ids::reverbLevel, -9.5f },
        { ids::earlyReflectionsBoost, 2.0f },
        { ids::earlyReflectionsType, 3.0f },
        { ids::reverbTime, 3.4f },
        { ids::roomSize, 65.0f },
        { ids::preDelay, 24.0f },
        { ids::spread, 120.0f },
        { ids::swirl, 35.0f },
        { ids::modulationRate, 0.8f },
        { ids::modulationDepth, 40.0f },
        { ids::decayBands + ids::lowShelfEnable, 1.0f },
        { ids::decayBands + ids::lowShelfFrequency, 250.0f },
        { ids::decayBands + ids::lowShelfLevel, 140.0f },
        { ids::decayBands + ids::highShelfEnable, 1.0f },
        { ids::decayBands + ids::highShelfLevel, 60.0f },
        { ids::outputEqualizer + ids::lowCutEnable, 1.0f },
        { ids::outputEqualizer + ids::lowCutFrequency, 80.0f },
        { ids::outputEqualizer + ids::peakEnable, 1.0f },
        { ids::outputEqualizer + ids::peakFrequency, 900.0f },
        { ids::outputEqualizer + ids::peakLevel, -3.5f },
        { ids::outputEqualizer + ids::peakBandWidth, 1.5f },
        { ids::outputEqualizer + ids::highCutFrequency, 9000.0f },
    };
    for (const auto& [id, value] : settings)
        processor.setParameterValue(id, value, nullptr, true);
}

juce::Component& childNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return *child;
    throw std::runtime_error("no child " + name.toStdString());
}
} // namespace

ZOLT_GALLERY_SECTION(tamberlynFullEditor)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        // The plug-in always draws with the dark theme.
        if (suffix.isNotEmpty())
            return;

        zolt::audio::TamberlynProcessor processor;
        makeSettings(processor);
        TamberlynUI editor(&processor);
        playBurst(processor, editor.getLevelMeter());

        editor.updateParameterControls();
        gallery.save("full-editor-zoziz-oriz", editor);

        processor.setParameterValue(ids::algorithm, 1.0f, nullptr, true);
        editor.updateParameterControls();
        gallery.save("full-editor-razare-ziva", editor);

        processor.setParameterValue(ids::algorithm, 0.0f, nullptr, true);
        processor.setParameterValue(ids::freeze, 1.0f, nullptr, true);
        processor.setParameterValue(ids::earlyReflectionsMute, 1.0f, nullptr, true);
        editor.setProperty(TamberlynUI::ignoreLevelsPropertyId, true, true);
        editor.setProperty(TamberlynUI::lockLevelsPropertyId, true, true);
        editor.updateParameterControls();
        gallery.save("full-editor-switches-on", editor);

        // Each kind of switch off and on, in its states; each leaves the editor for its pictures.
        for (const char* name : { "Decay Low Cut Enable", "Decay Low Shelf Enable", "Freeze", "lockLevelsButton",
                                  "ER Mute", "Dry Mute" })
            saveControlStates(gallery, juce::String("full-editor-") + juce::String(name).replaceCharacter(' ', '-'),
                              "", childNamed(editor, name));
    });
}
