#pragma once

#include "processing/BaseAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <string>
#include <vector>

namespace zolt::testing
{
// Standard base64 decoding of an embedded program, as text.
inline std::string decodeBase64(const std::string& text)
{
    juce::MemoryOutputStream bytes;
    if (!juce::Base64::convertFromBase64(bytes, text))
        return {};
    return bytes.toString().toStdString();
}

inline std::string encodeBase64(const std::string& text)
{
    return juce::Base64::toBase64(text.data(), text.size()).toStdString();
}

// How far a stored value may lie from the requested one: the half display step within which a
// processor keeps its old value.
inline float changeThreshold(audio::BaseAudioProcessor& processor, int id)
{
    return 0.5f * std::pow(10.0f, -static_cast<float>(processor.getParameterDescription(id).decimals)) + 1e-6f;
}

// Records what a processor tells its listeners, in order.
class RecordingListener : public audio::BaseAudioProcessor::Listener
{
public:
    struct Event
    {
        enum Kind
        {
            parameter,
            settings
        } kind;
        int id;
        float value;
    };

    void parameterChanged(int id, float value, void*) override { events.push_back({ Event::parameter, id, value }); }
    void settingsChanged() override { events.push_back({ Event::settings, -1, 0.0f }); }

    std::vector<int> parameterIds() const
    {
        std::vector<int> ids;
        for (const auto& event : events)
            if (event.kind == Event::parameter)
                ids.push_back(event.id);
        return ids;
    }

    int settingsChangedCount() const
    {
        int count = 0;
        for (const auto& event : events)
            count += event.kind == Event::settings ? 1 : 0;
        return count;
    }

    std::vector<Event> events;
};
} // namespace zolt::testing
