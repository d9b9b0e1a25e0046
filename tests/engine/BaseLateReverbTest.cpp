/*
 * Tests how BaseLateReverb declares its parameters, computes the combined equaliser magnitude and
 * turns that magnitude into an impulse response. A minimal subclass at 48 kHz stereo (or another
 * rate) sets parameters without notifying and reads the response at chosen frequencies.
 * Closed-form Butterworth and shelf values give the expected magnitudes. Each test either builds a
 * fresh instance or disables every band first, so that no setting carries over from one check to
 * the next.
 */
#include "engine/BaseLateReverb.h"

#include "engine/ReverberationParameterSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace zolt::audio;
namespace rp = zolt::audio::reverb_parameters;

namespace {

// The smallest late reverb: the base with trivial early-reflection answers.
class TestLateReverb : public BaseLateReverb
{
public:
    // The format has to be set here, because the tests read responses and impulse responses that
    // depend on the sample rate.
    explicit TestLateReverb(double sampleRate = 48000.0)
    {
        AudioFormat format;
        format.createDefaultChannelMapping(2);
        format.sampleRate = sampleRate;
        setFormat(format, format);
    }

    // Trivial answers to the early-reflection hooks: no minimum length, and the noise responses
    // pass through unchanged.
    int getMinimumEarlyReflectionLength() const override { return 0; }
    std::vector<Signal32> getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs) override { return noiseIRs; }

    void set(int id, float value) { setParameterValue(id, value, nullptr, false); }

    // Turns off five kinds of band in each of three groups, 15 switches in all, so that a test
    // starts from a flat response.
    void disableAllBands()
    {
        for (int first : {rp::decayBands, rp::outputEqualizer, rp::inputEqualizer})
            for (int enable : {rp::lowCutEnable, rp::lowShelfEnable, rp::peakEnable, rp::highShelfEnable, rp::highCutEnable})
                set(first + enable, 0.0f);
    }

    // One channel holding one magnitude per requested frequency; the expectations check that shape
    // before the values are used.
    std::vector<float> response(const std::vector<float>& frequencies) const
    {
        const Signal32 r = getEqFrequencyResponse(frequencies);
        EXPECT_EQ(r.getNumChannels(), 1);
        EXPECT_EQ(r.getNumSamples(), static_cast<int>(frequencies.size()));
        return {r.getReadPointer(0), r.getReadPointer(0) + r.getNumSamples()};
    }
};

// Closed forms of the band shapes at the points the tests probe.
double butterworth(double ratio, double order)
{
    // Butterworth magnitude 1/sqrt(r^(2n)+1). At ratio 1 it is 1/sqrt 2 for every order; at ratio
    // 2 and order 2 it is 1/sqrt 17, about 0.2425.
    return 1.0 / std::sqrt(std::pow(ratio * ratio, order) + 1.0);
}

double fromDecibel(double db)
{
    return std::pow(10.0, db / 20.0);
}

// A shelf of 0 dB cutoff gain is half its excess gain (in amplitude, over 1/sqrt 2) at its cutoff.
double shelfAtCutoff(double gainDb)
{
    // For 6 dB: fromDecibel gives about 1.995, the excess 0.995 / 1.414 is 0.704, so the boost is
    // 1.704; a 6 dB cut gives its reciprocal, about 0.587.
    const double boost = 1.0 + (fromDecibel(std::abs(gainDb)) - 1.0) / std::sqrt(2.0);
    return gainDb > 0 ? boost : 1.0 / boost;
}

} // namespace

TEST(BaseLateReverb, DeclaresTheLateReverbIdsWithTheEngineDefinitions)
{
    TestLateReverb reverb;
    int declared = 0;
    // The range runs one id past each end, so -1 and fullSetSize must both report no parameter.
    for (int id = -1; id <= rp::fullSetSize; ++id)
    {
        const bool expected = id == rp::reverbTime || id == rp::freeze || id == rp::roomSize || (id >= 18 && id <= 74);
        ASSERT_EQ(reverb.hasParameter(id), expected) << "id " << id;
        if (!expected)
            continue;
        ++declared;
        const ParameterDefinition& d = rp::getDefinition(id);
        const ParameterDescription description = reverb.getParameterDescription(id);
        EXPECT_EQ(std::string(description.name), d.name) << "id " << id;
        EXPECT_EQ(std::string(description.unit), d.unit) << "id " << id;
        EXPECT_EQ(description.minValue, d.minValue) << "id " << id;
        EXPECT_EQ(description.maxValue, d.maxValue) << "id " << id;
        EXPECT_EQ(description.decimals, d.decimals) << "id " << id;
        EXPECT_EQ(description.scale, d.scale) << "id " << id;
        EXPECT_EQ(reverb.getParameterValue(id), d.defaultValue) << "id " << id;
    }
    // Three single ids plus ids 18 to 74 give 3 + 57 = 60 declared, while the count spans 75
    // slots.
    EXPECT_EQ(declared, 60);
    EXPECT_EQ(reverb.getNumOfParameters(), 75);
}

TEST(BaseLateReverb, DefaultResponseIsTheOutputEqualizersHighCut)
{
    // By default only the output high cut acts, at 3500 Hz and order 2. 0 Hz gives 1, 3500 Hz
    // gives 1/sqrt 2, and 7000 Hz, an octave up, gives 1/sqrt 17.
    const std::vector<float> r = TestLateReverb().response({0.0f, 1000.0f, 3500.0f, 7000.0f});
    EXPECT_FLOAT_EQ(r[0], 1.0f);
    EXPECT_NEAR(r[1], butterworth(1000.0 / 3500.0, 2), 1e-6);
    EXPECT_NEAR(r[2], 1.0 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(r[3], butterworth(2.0, 2), 1e-6);
}

TEST(BaseLateReverb, WithoutEnabledBandsTheResponseIsFlat)
{
    TestLateReverb reverb;
    reverb.disableAllBands();
    for (float value : reverb.response({0.0f, 20.0f, 1000.0f, 20000.0f, 96000.0f}))
        EXPECT_EQ(value, 1.0f);
    // An empty frequency list gives an empty response.
    EXPECT_TRUE(reverb.response({}).empty());
}

TEST(BaseLateReverb, EachBandActsAtItsEdgeWithItsOwnParameters)
{
    struct Setting
    {
        int id;
        float value;
    };
    struct Case
    {
        const char* band;
        std::vector<Setting> settings;
        float frequency;
        double expected;
    };
    const int eq = rp::outputEqualizer;
    const int in = rp::inputEqualizer;
    const int decay = rp::decayBands;
    // Slope in dB per octave divided by 6 gives the Butterworth order: 12 gives 2, 24 gives 4, 48
    // gives 8 and 3 gives 0.5. Low cuts use the ratio cutoff / f and high cuts use f / cutoff. A
    // peak reaches its full level at its centre.
    const std::vector<Case> cases = {
        {"EQ Low Cut at its cutoff",
         {{eq + rp::lowCutEnable, 1}, {eq + rp::lowCutFrequency, 100}, {eq + rp::lowCutSlope, 12}}, 100, butterworth(1, 2)},
        {"EQ Low Cut an octave below",
         {{eq + rp::lowCutEnable, 1}, {eq + rp::lowCutFrequency, 100}, {eq + rp::lowCutSlope, 12}}, 50, butterworth(2, 2)},
        {"In-EQ Low Cut an octave below, 24 dB/oct.",
         {{in + rp::lowCutEnable, 1}, {in + rp::lowCutFrequency, 1000}, {in + rp::lowCutSlope, 24}}, 500, butterworth(2, 4)},
        {"EQ Low Shelf boost at its cutoff",
         {{eq + rp::lowShelfEnable, 1}, {eq + rp::lowShelfFrequency, 1000}, {eq + rp::lowShelfLevel, 6}}, 1000, shelfAtCutoff(6)},
        {"In-EQ Low Shelf cut at its cutoff",
         {{in + rp::lowShelfEnable, 1}, {in + rp::lowShelfFrequency, 300}, {in + rp::lowShelfLevel, -6}}, 300, shelfAtCutoff(-6)},
        {"EQ Peak at its centre",
         {{eq + rp::peakEnable, 1}, {eq + rp::peakFrequency, 1000}, {eq + rp::peakLevel, 9}}, 1000, fromDecibel(9)},
        {"In-EQ Peak cut at its centre",
         {{in + rp::peakEnable, 1}, {in + rp::peakFrequency, 500}, {in + rp::peakLevel, -6}, {in + rp::peakBandWidth, 2}}, 500, fromDecibel(-6)},
        {"EQ High Shelf boost at its cutoff",
         {{eq + rp::highShelfEnable, 1}, {eq + rp::highShelfFrequency, 4000}, {eq + rp::highShelfLevel, 6}}, 4000, shelfAtCutoff(6)},
        {"In-EQ High Shelf cut at its cutoff",
         {{in + rp::highShelfEnable, 1}, {in + rp::highShelfFrequency, 8000}, {in + rp::highShelfLevel, -12}}, 8000, shelfAtCutoff(-12)},
        {"EQ High Cut an octave above, 3 dB/oct. is order 0.5",
         {{eq + rp::highCutEnable, 1}, {eq + rp::highCutFrequency, 1000}, {eq + rp::highCutSlope, 3}}, 2000, butterworth(2, 0.5)},
        {"In-EQ High Cut an octave above, 48 dB/oct.",
         {{in + rp::highCutEnable, 1}, {in + rp::highCutFrequency, 2000}, {in + rp::highCutSlope, 48}}, 4000, butterworth(2, 8)},
        {"decay bands leave the equaliser alone",
         {{decay + rp::lowShelfEnable, 1}, {decay + rp::peakEnable, 1}, {decay + rp::highCutEnable, 1}, {decay + rp::highCutFrequency, 100}},
         1000, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.band);
        // A fresh instance for every case, so that settings from earlier cases cannot change the
        // result.
        TestLateReverb reverb;
        reverb.disableAllBands();
        for (const Setting& s : c.settings)
            reverb.set(s.id, s.value);
        // The tolerance is relative: 1e-5 of the expected magnitude.
        EXPECT_NEAR(reverb.response({c.frequency})[0], c.expected, 1e-5 * c.expected);
    }
}

TEST(BaseLateReverb, BandsOfBothEqualizersMultiply)
{
    TestLateReverb reverb;
    reverb.disableAllBands();
    for (int first : {rp::outputEqualizer, rp::inputEqualizer})
    {
        reverb.set(first + rp::lowShelfEnable, 1);
        reverb.set(first + rp::lowShelfFrequency, 1000);
        reverb.set(first + rp::lowShelfLevel, 6);
    }
    // Two 6 dB low shelves give 12 dB well below their cutoff.
    EXPECT_NEAR(reverb.response({20.0f})[0], fromDecibel(12), 1e-4);

    // Every enabled band contributes its own factor, whichever equaliser it belongs to.
    reverb.set(rp::outputEqualizer + rp::highCutEnable, 1);  // 3500 Hz, 12 dB/oct.
    reverb.set(rp::inputEqualizer + rp::lowCutEnable, 1);    // 20 Hz, 24 dB/oct.
    // At 1000 Hz both shelves sit exactly at their cutoff, the high cut is at ratio 1000 / 3500
    // and the low cut at ratio 20 / 1000.
    const double expected = shelfAtCutoff(6) * shelfAtCutoff(6) * butterworth(1000.0 / 3500.0, 2) * butterworth(20.0 / 1000.0, 4);
    EXPECT_NEAR(reverb.response({1000.0f})[0], expected, 1e-5 * expected);
}

TEST(BaseLateReverb, FlatEqualizerGivesACentredUnitImpulse)
{
    TestLateReverb reverb;
    reverb.disableAllBands();
    const int length = 64;
    for (int channels : {0, 1, 2, 3})
    {
        SCOPED_TRACE("channels " + std::to_string(channels));
        const Signal32 ir = reverb.createEqualizerImpulseResponse(channels, length);
        // A channel count of 0 still yields one channel.
        ASSERT_EQ(ir.getNumChannels(), std::max(channels, 1));
        ASSERT_EQ(ir.getNumSamples(), length);
        for (int c = 0; c < ir.getNumChannels(); ++c)
            for (int n = 0; n < length; ++n)
                EXPECT_NEAR(ir.getReadPointer(c)[n], n == length / 2 ? 1.0f : 0.0f, 1e-6f) << "channel " << c << " sample " << n;
    }
}

TEST(BaseLateReverb, ImpulseResponseIsTheLinearPhaseFormOfTheResponse)
{
    // The spectrum of the impulse response must be the equaliser's magnitude on the grid k * fs / N with
    // the phase of a pure delay of N / 2 samples, (-1)^k, at each sample rate.
    for (double sampleRate : {44100.0, 96000.0})
    {
        SCOPED_TRACE("sample rate " + std::to_string(sampleRate));
        TestLateReverb reverb(sampleRate);
        reverb.set(rp::outputEqualizer + rp::lowShelfEnable, 1);
        reverb.set(rp::outputEqualizer + rp::lowShelfLevel, -9);
        reverb.set(rp::inputEqualizer + rp::peakEnable, 1);
        reverb.set(rp::inputEqualizer + rp::peakFrequency, 9000);
        reverb.set(rp::inputEqualizer + rp::peakLevel, 6);

        const int length = 256;
        // 256 samples give 129 bins, k = 0 to 128; at 44100 Hz, bin 1 lies at 172.27 Hz.
        const Signal32 ir = reverb.createEqualizerImpulseResponse(2, length);
        ASSERT_EQ(ir.getNumChannels(), 2);
        ASSERT_EQ(ir.getNumSamples(), length);

        std::vector<float> grid;
        for (int k = 0; k <= length / 2; ++k)
            grid.push_back(static_cast<float>(k * sampleRate / length));
        const std::vector<float> magnitude = reverb.response(grid);

        for (int c = 0; c < 2; ++c)
        {
            const float* h = ir.getReadPointer(c);
            for (int k = 0; k <= length / 2; ++k)
            {
                std::complex<double> bin;
                for (int n = 0; n < length; ++n)
                    bin += static_cast<double>(h[n]) * std::polar(1.0, -2.0 * M_PI * k * n / length);
                // A delay of N/2 samples turns bin k by e^(-iπk) = (-1)^k, so the real part
                // alternates in sign and the imaginary part must vanish.
                const double expected = (k % 2 == 0 ? 1.0 : -1.0) * magnitude[static_cast<size_t>(k)];
                EXPECT_NEAR(bin.real(), expected, 1e-5) << "channel " << c << " bin " << k;
                EXPECT_NEAR(bin.imag(), 0.0, 1e-5) << "channel " << c << " bin " << k;
            }
        }
        // Symmetric about the centre sample.
        for (int n = 1; n < length / 2; ++n)
            EXPECT_NEAR(ir.getReadPointer(0)[length / 2 + n], ir.getReadPointer(0)[length / 2 - n], 1e-6f) << n;
    }
}
