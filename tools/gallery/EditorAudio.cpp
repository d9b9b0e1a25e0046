/*
 * Feeds the processor a repeatable noise burst, from a fixed random seed, in 512-sample blocks and
 * calls the meter's timer by hand, so a picture taken afterwards shows the meter with signal.
 */
#include "tools/gallery/EditorAudio.h"

#include "processing/BaseAudioProcessor.h"
#include "ui/widgets/LevelMeter.h"

#include <cmath>

void playBurst(zolt::audio::BaseAudioProcessor& processor, LevelMeter& meter)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    zolt::audio::AudioFormat stereo;
    stereo.createDefaultChannelMapping(2);
    stereo.sampleRate = rate;
    processor.setFormat(stereo, stereo);
    processor.reset();

    juce::Random random(7);
    // 24000 / 512 gives 46 full blocks, 23552 samples.
    for (int block = 0; block < int(0.5 * rate) / blockSize; ++block)
    {
        zolt::audio::Signal32 input(2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            // Decays with a 0.15 s time constant of 7200 samples, from 0.5 down to about 0.019 by
            // the last sample.
            const float envelope = 0.5f * std::exp(-float(block * blockSize + i) / float(0.15 * rate));
            for (int channel = 0; channel < 2; ++channel)
                input.getWritePointer(channel)[i] = envelope * (2.0f * random.nextFloat() - 1.0f);
        }
        processor.process(input, false);
        if (block % 4 == 3)
            meter.timerCallback();
    }
}
