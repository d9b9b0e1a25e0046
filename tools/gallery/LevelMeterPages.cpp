// The level meter in both views and orientations, fed as the engine feeds it: the left channel a 1 kHz sine
// at full scale that drops to -12 dBFS, the right one a sine at -20 dBFS throughout.

#include "tools/gallery/Gallery.h"

#include "ui/widgets/LevelMeter.h"

#include <cmath>

namespace
{
void feed(LevelMeter& meter)
{
    constexpr double rate = 48000.0;
    zolt::audio::AudioFormat stereo;
    stereo.createDefaultChannelMapping(2);
    stereo.sampleRate = rate;
    meter.setFormat(stereo);

    // 1.2 s in blocks of 256, the analyzer's timer every 40 ms; the drop comes after 0.6 s.
    constexpr int blockSize = 256;
    constexpr int blocks = int(1.2 * rate) / blockSize;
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
        // As the editors set it up: a scale linear in dB from -60 to 0, true peak.
        auto editorMeter = [](LevelMeter::ViewMode view) {
            auto meter = std::make_unique<LevelMeter>();
            meter->setViewMode(view);
            meter->setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
            return meter;
        };

        auto vertical = editorMeter(LevelMeter::fullView);
        vertical->setSize(140, 300);
        feed(*vertical);
        gallery.save("level-meter-full-vertical" + suffix, *vertical);

        auto horizontal = editorMeter(LevelMeter::fullView);
        horizontal->setSize(360, 110);
        feed(*horizontal);
        gallery.save("level-meter-full-horizontal" + suffix, *horizontal);

        auto compact = editorMeter(LevelMeter::compactView);
        compact->setSize(24, 160);
        feed(*compact);
        gallery.save("level-meter-compact" + suffix, *compact);

        // The settings' own defaults, on the K-20 scale: two segments that meet at -20 on the scale.
        auto kSystem = editorMeter(LevelMeter::fullView);
        kSystem->setSize(140, 300);
        kSystem->settings.setProperty(LevelMeter::meterScalePropertyId, LevelMeter::kSystem20, true);
        feed(*kSystem);
        gallery.save("level-meter-k20" + suffix, *kSystem);

        // Before any sound: empty tracks and minus infinity.
        auto silent = editorMeter(LevelMeter::fullView);
        silent->setSize(140, 300);
        zolt::audio::AudioFormat stereo;
        stereo.createDefaultChannelMapping(2);
        stereo.sampleRate = 48000.0;
        silent->setFormat(stereo);
        gallery.save("level-meter-silent" + suffix, *silent);
    });
}
