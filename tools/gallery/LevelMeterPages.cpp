// The level meter in both views and orientations, fed as the engine feeds it: the left channel a 1 kHz sine
// at full scale that drops to -12 dBFS, the right one a sine at -20 dBFS throughout.

#include "tools/gallery/Gallery.h"

#include "ui/widgets/LevelMeter.h"

#include <cmath>
#include <functional>

namespace
{
zolt::audio::AudioFormat stereo()
{
    zolt::audio::AudioFormat format;
    format.createDefaultChannelMapping(2);
    format.sampleRate = 48000.0;
    return format;
}

void feed(LevelMeter& meter)
{
    const double rate = stereo().sampleRate;
    // 1.2 s in blocks of 256, the analyzer's timer every 40 ms; the drop comes after 0.6 s.
    constexpr int blockSize = 256;
    const int blocks = int(1.2 * rate) / blockSize;
    std::int64_t n = 0;
    for (int block = 0; block < blocks; ++block)
    {
        zolt::audio::Signal32 samples(2, blockSize);
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const float phase = float(std::sin(2.0 * M_PI * 1000.0 * double(n) / rate));
            samples.getWritePointer(0)[i] = (double(n) < 0.6 * rate ? 1.0f : 0.25f) * phase;
            samples.getWritePointer(1)[i] = 0.1f * phase;
        }
        meter.write(samples);
        if (block % 8 == 7)
            meter.timerCallback();
    }
}
} // namespace

ZOLT_GALLERY_SECTION(levelMeter)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        // As the editors set it up (a scale linear in dB from -60 to 0, true peak), then changed by configure.
        auto render = [&](const char* name, LevelMeter::ViewMode view, int width, int height, bool sound,
                          const std::function<void(LevelMeter&)>& configure) {
            LevelMeter meter;
            meter.setViewMode(view);
            meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
            meter.setSize(width, height);
            configure(meter);
            meter.setFormat(stereo());
            if (sound)
                feed(meter);
            gallery.save(name + suffix, meter);
        };
        const auto asTheEditorsHaveIt = [](LevelMeter&) {};

        render("level-meter-full-vertical", LevelMeter::fullView, 140, 300, true, asTheEditorsHaveIt);
        render("level-meter-full-horizontal", LevelMeter::fullView, 360, 110, true, asTheEditorsHaveIt);
        render("level-meter-compact", LevelMeter::compactView, 24, 160, true, asTheEditorsHaveIt);
        // The settings' own defaults, on the K-20 scale: two segments that meet at -20 on the scale.
        render("level-meter-k20", LevelMeter::fullView, 140, 300, true, [](LevelMeter& meter) {
            meter.settings.setProperty(LevelMeter::meterScalePropertyId, LevelMeter::kSystem20, true);
        });
        // Before any sound: empty tracks and minus infinity.
        render("level-meter-silent", LevelMeter::fullView, 140, 300, false, asTheEditorsHaveIt);

        // What the wrench opens: the settings dialog with the stored values.
        LevelMeter meter;
        PropertyEditor dialog(juce::translate("Analyzer Settings"), &meter.settings, PropertyEditor::modalDialog);
        dialog.getApplyButton()->setVisible(true);
        dialog.addRepresentations(meter.getSettingsRepresentations());
        gallery.save("level-meter-settings" + suffix, dialog);
    });
}
