#include "foundation/signals/PhaseRandomization.h"

#include "foundation/signals/FourierTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using zolt::audio::ComplexSignal32;
using zolt::audio::FourierTransform;
using zolt::audio::PhaseRandomization;
using zolt::audio::Signal32;

double energy(const Signal32& h, int channel, int start, int count)
{
    double sum = 0.0;
    for (int i = start; i < start + count; ++i)
        sum += static_cast<double>(h.getReadPointer(channel)[i]) * h.getReadPointer(channel)[i];
    return sum;
}

// The design the feedback-delay-network reverb makes at 48 kHz, shared by the tests that only read it.
PhaseRandomization& reverbDesign()
{
    static PhaseRandomization design;
    static const bool designed = (design.initPhaseDistribution(2, 48000.0, 0.1f, 0.6f, 1), true);
    EXPECT_TRUE(designed);
    return design;
}

Signal32 flat(int bins)
{
    return Signal32(1, bins, 1.0f);
}

TEST(PhaseRandomization, DesignsFiltersOfTheGivenLengthReproduciblyFromTheSeed)
{
    PhaseRandomization empty;
    EXPECT_EQ(empty.getNumOfBins(), 0);

    PhaseRandomization& design = reverbDesign();
    ASSERT_EQ(design.getNumOfBins(), 8193);
    const Signal32 h = design.getCoefficients(flat(8193));
    ASSERT_EQ(h.getNumChannels(), 2);
    ASSERT_EQ(h.getNumSamples(), 4800);

    PhaseRandomization same, other;
    same.initPhaseDistribution(2, 48000.0, 0.1f, 0.6f, 1);
    other.initPhaseDistribution(2, 48000.0, 0.1f, 0.6f, 2);
    const Signal32 sameH = same.getCoefficients(flat(8193));
    const Signal32 otherH = other.getCoefficients(flat(8193));
    for (int c = 0; c < 2; ++c)
    {
        const std::vector<float> expected(h.getReadPointer(c), h.getReadPointer(c) + 4800);
        EXPECT_EQ(std::vector<float>(sameH.getReadPointer(c), sameH.getReadPointer(c) + 4800), expected);
        EXPECT_NE(std::vector<float>(otherH.getReadPointer(c), otherH.getReadPointer(c) + 4800), expected);
    }
}

// The magnitude response of the N-tap filter follows the one asked for, for every channel.
TEST(PhaseRandomization, CoefficientsHaveThePrescribedMagnitudeResponse)
{
    PhaseRandomization& design = reverbDesign();
    const int bins = design.getNumOfBins();

    // A smooth curve: 0 dB up to 500 Hz, falling to -20 dB at 8 kHz, flat above.
    Signal32 magnitudes(1, bins);
    std::vector<double> wanted(static_cast<size_t>(bins));
    for (int k = 0; k < bins; ++k)
    {
        const double frequency = k * 24000.0 / (bins - 1);
        const double octaves = std::log2(std::max(frequency, 500.0) / 500.0);
        const double db = -20.0 * std::min(octaves / 4.0, 1.0);
        wanted[k] = std::pow(10.0, db / 20.0);
        magnitudes.getWritePointer(0)[k] = static_cast<float>(wanted[k]);
    }

    const Signal32 h = design.getCoefficients(magnitudes);
    Signal32 padded(2, 2 * (bins - 1), 0.0f);
    for (int c = 0; c < 2; ++c)
        std::copy(h.getReadPointer(c), h.getReadPointer(c) + h.getNumSamples(), padded.getWritePointer(c));
    FourierTransform transform;
    const Signal32 response = transform.forwardReal(padded).getMagnitudeSignal();

    // Compare band by band (64 bins, 188 Hz): the truncation to N taps leaves a small ripple per bin.
    for (int c = 0; c < 2; ++c)
        for (int start = 1; start + 64 <= bins; start += 64)
        {
            double got = 0.0, expected = 0.0;
            for (int k = start; k < start + 64; ++k)
            {
                got += std::pow(response.getReadPointer(c)[k], 2.0);
                expected += wanted[k] * wanted[k];
            }
            ASSERT_NEAR(10.0 * std::log10(got / expected), 0.0, 0.5) << "channel " << c << ", bin " << start;
        }
}

// With a flat magnitude the filters are all-pass bursts that keep their energy inside the N taps, leaning
// the way the envelope slopes: early for a positive slope, late for a negative one. (The passes compound
// the envelope, so the energy falls off more steeply than the envelope itself.)
TEST(PhaseRandomization, FlatFiltersAreBurstsShapedByTheEnvelope)
{
    struct Case
    {
        float slope;
        double minimumRatio, maximumRatio; // energy of the first half over that of the second
    };
    for (const Case& envelope : { Case { 0.6f, 3.0, 1e9 }, Case { 0.0f, 0.67, 1.5 }, Case { -0.6f, 0.0, 0.33 } })
    {
        SCOPED_TRACE(envelope.slope);
        constexpr int numChannels = 4;
        PhaseRandomization design;
        design.initPhaseDistribution(numChannels, 48000.0, 0.05f, envelope.slope, 3);
        ASSERT_EQ(design.getNumOfBins(), 4097);
        const Signal32 h = design.getCoefficients(flat(4097));
        ASSERT_EQ(h.getNumSamples(), 2400);

        double early = 0.0, late = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            // A flat magnitude of 1 has an impulse response of energy 1: the N taps hold nearly all of it.
            EXPECT_NEAR(energy(h, c, 0, 2400), 1.0, 0.01) << "channel " << c;
            early += energy(h, c, 0, 1200);
            late += energy(h, c, 1200, 1200);
        }
        EXPECT_GT(early / late, envelope.minimumRatio);
        EXPECT_LT(early / late, envelope.maximumRatio);
    }
}

TEST(PhaseRandomization, ChannelsAreMutuallyUncorrelated)
{
    const Signal32 h = reverbDesign().getCoefficients(flat(8193));
    double cross = 0.0;
    for (int i = 0; i < h.getNumSamples(); ++i)
        cross += static_cast<double>(h.getReadPointer(0)[i]) * h.getReadPointer(1)[i];
    const double normalised = cross / std::sqrt(energy(h, 0, 0, 4800) * energy(h, 1, 0, 4800));
    EXPECT_LT(std::fabs(normalised), 0.1);
}

} // namespace

// A design started ahead is the one every caller with the same arguments gets: the callers that come while it is
// under way wait for it, on any thread. Starting one that is made already starts nothing.
TEST(PhaseRandomization, DesignStartedAheadIsWaitedForByEveryCaller)
{
    reverbDesign();
    {
        const auto ahead = PhaseRandomization::designAhead(2, 48000.0, 0.1f, 0.6f, 1);
    }

    std::vector<Signal32> results(3);
    {
        const auto ahead = PhaseRandomization::designAhead(2, 44100.0, 0.05f, 0.6f, 9);
        std::vector<std::thread> callers;
        for (size_t i = 0; i < results.size(); ++i)
            callers.emplace_back([&results, i] {
                PhaseRandomization design;
                design.initPhaseDistribution(2, 44100.0, 0.05f, 0.6f, 9);
                results[i] = design.getCoefficients(flat(design.getNumOfBins()));
            });
        for (auto& caller : callers)
            caller.join();
    }
    PhaseRandomization later;
    later.initPhaseDistribution(2, 44100.0, 0.05f, 0.6f, 9);
    const Signal32 reference = later.getCoefficients(flat(later.getNumOfBins()));
    ASSERT_EQ(reference.getNumSamples(), 2205);
    for (const Signal32& result : results)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::vector<float>(result.getReadPointer(c), result.getReadPointer(c) + 2205),
                      std::vector<float>(reference.getReadPointer(c), reference.getReadPointer(c) + 2205));
}
