/*
 * Computes per-speaker pan gains from the output format's speaker positions. setFormat copies the
 * layout and rebuilds the spacings. ensureSpacings stores, for each speaker and axis, the gap
 * between the two lowest coordinates that getSpeakersOnAxis finds on that speaker's line.
 * getChannelGains then multiplies one clamped triangular window per axis, whose half-width is the
 * larger of the divergence width and that spacing. Speaker descriptions are filled in from the
 * format when they are empty.
 */
#include "engine/Panning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace zolt::audio
{
namespace
{

// The LFE speaker is recognised by its positive cut-off; a cut-off that is not a number counts as LFE too.
bool isLowFrequencySpeaker(const SpeakerDescription& speaker)
{
    // The negated comparison is what sends a NaN cut-off to the LFE side, since every comparison
    // with NaN is false; zero or negative means a panned speaker.
    return !(speaker.lfeCutoff <= 0.0f);
}

float coordinate(const SpeakerDescription& speaker, int axis)
{
    return axis == 0 ? speaker.x : axis == 1 ? speaker.y : speaker.z;
}

} // namespace

void Panning::setFormat(const AudioFormat& newFormat)
{
    // Passing this object's own format skips the copy, so only the sample rate and spacings are
    // refreshed.
    if (&newFormat != &format)
    {
        format.speakerIds = newFormat.speakerIds;
        format.speakerDescriptions = newFormat.speakerDescriptions;
    }
    format.sampleRate = newFormat.sampleRate;
    // Cleared because ensureSpacings skips work whenever the sizes match, so a new layout with the
    // same speaker count would otherwise keep the old spacings.
    spacings.clear();
    ensureSpacings();
}

void Panning::ensureSpeakerDescriptions()
{
    if (format.speakerDescriptions.empty())
        format.updateSpeakerDescriptions();
}

void Panning::ensureSpacings()
{
    ensureSpeakerDescriptions();
    if (spacings.size() == format.speakerDescriptions.size())
        return;

    spacings.resize(format.speakerDescriptions.size());
    for (size_t i = 0; i < spacings.size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            const std::vector<float> line = getSpeakersOnAxis(static_cast<int>(i), axis);
            // For example, coordinates {-1, 0, 1} give a spacing of 1. A speaker alone on its line
            // gets 2.
            spacings[i][static_cast<size_t>(axis)] = line.size() >= 2 ? line[1] - line[0] : 2.0f;
        }
}

std::vector<float> Panning::getSpeakersOnAxis(int speakerIndex, int axis)
{
    ensureSpeakerDescriptions();

    if (axis < 0 || axis > 2)
        return {};

    const SpeakerDescription& s = *format.speakerDescriptions[static_cast<size_t>(speakerIndex)];
    // std::set sorts the coordinates and drops duplicates, so speakers sharing a coordinate count
    // once.
    std::set<float> coordinates;

    for (const auto& description : format.speakerDescriptions)
    {
        const SpeakerDescription& i = *description;
        if (isLowFrequencySpeaker(i))
            continue;
        // The line runs along the axis: the other two coordinates must match exactly.
        const bool onLine = axis == 0   ? (i.y == s.y && i.z == s.z)
                            : axis == 1 ? (i.x == s.x && i.z == s.z)
                                        : (i.x == s.x && i.y == s.y);
        if (onLine)
            coordinates.insert(coordinate(i, axis));
    }
    return { coordinates.begin(), coordinates.end() };
}

std::vector<float> Panning::getChannelGains(float level, float panX, float panY, float panZ, float divergenceX,
                                            float divergenceY, float divergenceZ)
{
    std::vector<float> gains;
    getChannelGains(level, panX, panY, panZ, divergenceX, divergenceY, divergenceZ, gains);
    return gains;
}

void Panning::getChannelGains(float level, float panX, float panY, float panZ, float divergenceX, float divergenceY,
                              float divergenceZ, std::vector<float>& gains)
{
    ensureSpacings();

    // Converts percent to unit range: pan 50 becomes 0.5, divergence 0 gives half-width 1 and
    // divergence 100 gives 2.
    const std::array<float, 3> panPosition { panX * 0.01f, panY * 0.01f, panZ * 0.01f };
    const std::array<float, 3> halfWidth { divergenceX * 0.01f + 1.0f, divergenceY * 0.01f + 1.0f,
                                           divergenceZ * 0.01f + 1.0f };

    gains.assign(format.speakerDescriptions.size(), 0.0f);
    for (size_t i = 0; i < gains.size(); ++i)
    {
        const SpeakerDescription& speaker = *format.speakerDescriptions[i];
        if (isLowFrequencySpeaker(speaker))
        {
            gains[i] = level;
            continue;
        }

        std::array<float, 3> axisGain {};
        for (int axis = 0; axis < 3; ++axis)
        {
            const float window = std::max(halfWidth[axis], spacings[i][static_cast<size_t>(axis)]);
            // For a speaker at x = 1 with pan 0 and spacing 1: divergence 0 gives window 1 and
            // gain clamp(1 - 1) = 0, while divergence 100 gives window 2 and gain 1.
            axisGain[axis] = std::clamp(window - std::abs(coordinate(speaker, axis) - panPosition[axis]), 0.0f, 1.0f);
        }
        // Taking the product means a speaker outside the window on any one axis gets 0.
        gains[i] = axisGain[0] * level * axisGain[1] * axisGain[2];
    }
}

} // namespace zolt::audio
