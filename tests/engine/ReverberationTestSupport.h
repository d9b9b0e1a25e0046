#pragma once

// Shared set-up of the reverb engine tests.

#include "engine/ChannelMixing.h"
#include "engine/Reverberation.h"
#include "engine/ReverberationParameterIds.h"
#include "processing/BaseAudioWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace zolt::audio::testing
{
namespace ids = reverb_parameters;

inline AudioFormat makeFormat(int channels, double sampleRate = 48000.0)
{
    AudioFormat format;
    format.createDefaultChannelMapping(channels);
    format.sampleRate = sampleRate;
    return format;
}

// An engine on a format, its late reverbs' noise seeded so that two engines set up alike sound alike.
inline void prepare(Reverberation& engine, int inputs = 2, int outputs = 2, double sampleRate = 48000.0)
{
    engine.getRandomReverb().setNoiseSeed(7);
    ASSERT_TRUE(engine.setFormat(makeFormat(inputs, sampleRate), makeFormat(outputs, sampleRate)));
}

inline void set(Reverberation& engine, int id, float value)
{
    engine.setParameterValue(id, value, nullptr, false);
}

// Only the early reflections reach the output (they are deterministic: the late reverb is muted, the dry
// path too). The early reflections keep the reverb's level of 0 dB.
inline void keepOnlyEarlyReflections(Reverberation& engine)
{
    set(engine, ids::dryMute, 1.0f);
    set(engine, ids::reverbMute, 1.0f);
}

// Only the dry path reaches the output.
inline void keepOnlyDry(Reverberation& engine)
{
    set(engine, ids::dryMute, 0.0f);
    set(engine, ids::reverbMute, 1.0f);
    set(engine, ids::earlyReflectionsMute, 1.0f);
}

// Reproducible noise blocks: block b of a stream is the same whoever asks.
class NoiseSource
{
public:
    explicit NoiseSource(int channels, float level = 0.25f) : channels(channels), level(level) {}

    Signal32 block(int index, int n) const
    {
        Signal32 x(channels, n);
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < n; ++k)
            {
                // A small integer hash: uniform values in [-level, level).
                unsigned int h = unsigned(index) * 2654435761u ^ unsigned(k) * 2246822519u ^ unsigned(c) * 3266489917u;
                h ^= h >> 15;
                h *= 2246822519u;
                h ^= h >> 13;
                x.getWritePointer(c)[k] = level * (float(h % 20001u) / 10000.0f - 1.0f);
            }
        return x;
    }

private:
    int channels;
    float level;
};

// Counts and orders the blocks it is given; can run an action once, inside a write.
class RecordingWriter : public BaseAudioWriter
{
public:
    explicit RecordingWriter(std::vector<int>* order = nullptr, int name = 0) : order(order), name(name) {}

    void write(const Signal32& block) override
    {
        ++calls;
        lastBlock = block;
        if (order != nullptr)
            order->push_back(name);
        if (action)
        {
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }

    int calls = 0;
    Signal32 lastBlock;
    std::function<void()> action;

private:
    std::vector<int>* order;
    int name;
};

// Polls until the condition holds; fails the test after a generous time rather than hanging.
inline bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline float maxDifference(const Signal32& a, const Signal32& b)
{
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int k = 0; k < a.getNumSamples(); ++k)
            worst = std::max(worst, std::fabs(a.getReadPointer(c)[k] - b.getReadPointer(c)[k]));
    return worst;
}

// What a swap that started `position` samples before this block gives: the outgoing sound alone while the
// incoming one settles, then the raised-cosine crossfade to it, all in samples at the engine's rate. While a
// preset loads there is neither.
class SwapExpectation
{
public:
    SwapExpectation(double sampleRate, bool ready)
        : settling(ready ? int(Reverberation::swapSettlingTime * sampleRate + 0.5) : 0),
          fade(ready ? int(Reverberation::swapFadeTime * sampleRate + 0.5) : 0)
    {
    }

    int getLength() const { return settling + fade; }

    Signal32 mix(const Signal32& outgoing, const Signal32& incoming, int position) const
    {
        Signal32 result(outgoing.getNumChannels(), outgoing.getNumSamples());
        for (int c = 0; c < outgoing.getNumChannels(); ++c)
            for (int k = 0; k < outgoing.getNumSamples(); ++k)
            {
                const int t = position + k - settling;
                const float g = t < 0 ? 0.0f : t >= fade ? 1.0f : rampShape(t, fade);
                result.getWritePointer(c)[k] = incoming.getReadPointer(c)[k] * g + outgoing.getReadPointer(c)[k] * (1.0f - g);
            }
        return result;
    }

private:
    int settling;
    int fade;
};

inline float peak(const Signal32& x)
{
    float level = 0.0f;
    for (int c = 0; c < x.getNumChannels(); ++c)
        for (int k = 0; k < x.getNumSamples(); ++k)
            level = std::max(level, std::fabs(x.getReadPointer(c)[k]));
    return level;
}
} // namespace zolt::audio::testing
