/*
 * Checks vlib::RealFft, a real-input transform whose forward call writes n / 2 + 1 complex bins
 * and whose inverse returns n times the input, and FourierTransform, which applies such transforms
 * to every channel of a signal. RealFft results are compared with a long-double direct DFT.
 * Further tests cover unaligned, in-place and overlapping arrays, the scratch counted by
 * vlib::getBytesInUse, status codes, moving and releasing, and planning from several threads,
 * ahead of time and alongside direct FFTW calls. The FourierTransform tests cover bin counts, the
 * reported length, when a new plan is made and destinations whose storage is shared.
 */
#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/VectorLibraryFFT.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

using namespace zolt::audio;
namespace vlib = zolt::vlib;

namespace
{
// Mixes a sine with a cosine of quadratic phase so the bins differ from one another; values are
// computed in double and then converted to T, and the seed changes the content.
template <typename T>
std::vector<T> testSignal(int n, int seed)
{
    std::vector<T> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = T(std::sin(0.37 * (i + 1) * (seed + 1)) + 0.25 * std::cos(1.3 * i * i + seed));
    return x;
}

// The direct DFT of bins 0 ... n / 2, in long double.
std::vector<std::complex<long double>> directDft(const std::vector<long double>& x)
{
    const std::size_t n = x.size();
    // One bin per frequency from 0 to n / 2: 5 bins for n = 8, 23 for n = 45, 1 for n = 1.
    std::vector<std::complex<long double>> bins(n / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k)
        for (std::size_t j = 0; j < n; ++j)
        {
            // Reducing j * k modulo n keeps the angle within one turn without changing its cosine
            // and sine: for n = 8, j = 3, k = 5, the product 15 becomes 7 and the angle is -2 pi
            // 7/8 instead of -2 pi 15/8.
            const long double angle = -2.0L * M_PIl * (long double)((j * k) % n) / (long double) n;
            bins[k] += x[j] * std::complex<long double>(std::cos(angle), std::sin(angle));
        }
    return bins;
}

template <typename T>
void checkAgainstDirectDft(int n, double tolerance)
{
    SCOPED_TRACE(n);
    const auto x = testSignal<T>(n, n);
    // The reference is built from the samples already converted to T, so it sees exactly the input
    // the transform sees and the comparison measures only the transform's rounding.
    const std::vector<long double> exact(x.begin(), x.end());
    const auto expected = directDft(exact);

    vlib::RealFft<T> fft;
    ASSERT_EQ(fft.init(n), vlib::status::noErr);
    std::vector<std::complex<T>> spectrum(expected.size());
    ASSERT_EQ(fft.forward(x.data(), spectrum.data()), vlib::status::noErr);

    // The allowed error grows as the square root of the length: for n = 2048 in float, 2e-6 times
    // about 45.25 gives about 9e-5 per bin.
    const double scale = std::sqrt(double(n));
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        ASSERT_NEAR(double(spectrum[k].real()), double(expected[k].real()), tolerance * scale) << "bin " << k;
        ASSERT_NEAR(double(spectrum[k].imag()), double(expected[k].imag()), tolerance * scale) << "bin " << k;
    }
    // A real input has a purely real bin 0 and, for even n, a real bin n / 2; these are compared
    // exactly, so the transform must store a true zero there. For odd n such as 45 the last bin,
    // 22, is not at the Nyquist frequency and is not checked this way.
    if (n % 2 == 0)
    {
        EXPECT_EQ(spectrum.back().imag(), T(0));
    }
    EXPECT_EQ(spectrum.front().imag(), T(0));

    // The inverse gives n times the input and leaves its input untouched.
    const auto spectrumBefore = spectrum;
    std::vector<T> back(static_cast<std::size_t>(n));
    // inverse must leave its spectrum unchanged, which is what sets it apart from
    // inverseConsuming.
    ASSERT_EQ(fft.inverse(spectrum.data(), back.data()), vlib::status::noErr);
    EXPECT_EQ(spectrum, spectrumBefore);
    // The inverse is unnormalised, so each sample is compared with n times the input, and the
    // tolerance is scaled by n as well.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(double(back[std::size_t(i)]), double(n) * double(x[std::size_t(i)]), tolerance * n * scale) << i;
}
} // namespace

TEST(RealFft, MatchesTheDirectDftAndRoundTrips)
{
    // Powers of two, the smallest lengths 1 and 2, the even non-power 12 and the odd 45.
    for (int n : { 1, 2, 8, 32, 128, 512, 2048, 12, 45 })
    {
        checkAgainstDirectDft<float>(n, 2e-6);
        checkAgainstDirectDft<double>(n, 1e-13);
    }
}

TEST(RealFft, AnyPlacementOfTheArraysWorks)
{
    const int n = 64;
    const auto x = testSignal<float>(n, 3);
    vlib::RealFft<float> fft;
    ASSERT_EQ(fft.init(n), vlib::status::noErr);

    // The forward result in ordinary vector storage is the reference that every placement below
    // must match exactly.
    std::vector<std::complex<float>> reference(n / 2 + 1);
    fft.forward(x.data(), reference.data());

    // Source and destination one float off FFTW's alignment.
    std::vector<float> oddSource(n + 1), oddDestination(n + 3);
    std::copy(x.begin(), x.end(), oddSource.begin() + 1);
    // The destination starts at float 1 and takes n + 2 floats, so bin k sits in floats 2k + 1 and
    // 2k + 2: bin 0 in 1 and 2, bin 32 in 65 and 66, within the n + 3 floats allocated.
    fft.forward(oddSource.data() + 1, reinterpret_cast<std::complex<float>*>(oddDestination.data() + 1));
    for (int k = 0; k <= n / 2; ++k)
        ASSERT_EQ(std::complex<float>(oddDestination[std::size_t(2 * k + 1)], oddDestination[std::size_t(2 * k + 2)]),
                  reference[std::size_t(k)]);

    // In place: the transform reads its source before writing its n + 2 values.
    std::vector<std::complex<float>> inPlace(n / 2 + 1);
    // The n samples fill the first n of the n + 2 floats of the complex buffer.
    std::copy(x.begin(), x.end(), reinterpret_cast<float*>(inPlace.data()));
    // Source and destination are the same memory, yet the result must still equal the reference
    // bit for bit.
    fft.forward(reinterpret_cast<float*>(inPlace.data()), inPlace.data());
    EXPECT_EQ(inPlace, reference);

    std::vector<float> back(n + 1);
    // The inverse also accepts a destination one float past the vector's start.
    fft.inverse(reference.data(), back.data() + 1);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(back[std::size_t(i + 1)], n * x[std::size_t(i)], 1e-3f);
}

// The consuming inverse gives the inverse's samples exactly, wherever the arrays are: in the source itself
// when it is aligned and apart from the destination, through a copy otherwise.
TEST(RealFft, ConsumingInverseGivesTheInverseForAnyPlacement)
{
    const int n = 256;
    // 129 bins for n = 256.
    const int bins = n / 2 + 1;
    const auto x = testSignal<float>(n, 5);
    vlib::RealFft<float> fft;
    ASSERT_EQ(fft.init(n), vlib::status::noErr);
    ComplexSignal32 spectrum(1, bins);
    fft.forward(x.data(), spectrum.getWritePointer(0));
    Signal32 expected(1, n);
    // The copying inverse supplies the reference that every case below must reproduce exactly.
    fft.inverse(spectrum.getReadPointer(0), expected.getWritePointer(0));

    // Aligned storage with room for offsets: the source at sourceOffset floats, the destination at
    // destinationOffset floats of the same storage when shared, else of its own.
    struct Case
    {
        const char* name;
        int sourceOffset;
        int destinationOffset;
        bool shared;
    };
    const Case cases[] = {
        { "aligned, apart", 0, 0, false },
        { "source unaligned", 1, 0, false },
        { "destination unaligned", 0, 1, false },
        { "destination inside the source", 0, 64, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source storage holds the 2 * bins floats of the spectrum and more, so the offsets
        // and the shared destination fit; both stores start zeroed.
        Signal32 sourceStorage(1, 2 * bins + 2 * n + 8, 0.0f), destinationStorage(1, n + 8, 0.0f);
        auto* source = reinterpret_cast<std::complex<float>*>(sourceStorage.getWritePointer(0) + c.sourceOffset);
        // The spectrum is copied in again for each case because inverseConsuming may overwrite its
        // source.
        std::copy(spectrum.getReadPointer(0), spectrum.getReadPointer(0) + bins, source);
        float* destination =
            (c.shared ? sourceStorage.getWritePointer(0) : destinationStorage.getWritePointer(0)) + c.destinationOffset;
        ASSERT_EQ(fft.inverseConsuming(source, destination), vlib::status::noErr);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(destination[i], expected.getReadPointer(0)[i]) << i;
    }

    float y[n];
    EXPECT_EQ(fft.inverseConsuming(nullptr, y), vlib::status::nullPtrErr);
    vlib::RealFft<float> unplanned;
    // An object never given init reports fftNotReadyErr instead of running.
    EXPECT_EQ(unplanned.inverseConsuming(spectrum.getWritePointer(0), y), vlib::status::fftNotReadyErr);
}

// Signal rows are aligned and apart: transforms between them, forward and consuming inverse, stage nothing,
// so the transform holds no scratch. The first call that stages (the copying inverse) makes it.
TEST(RealFft, HoldsScratchOnlyOnceACallStagesItsArrays)
{
    const int n = 4096;
    const auto x = testSignal<float>(n, 7);
    Signal32 samples(1, n), back(1, n);
    std::copy(x.begin(), x.end(), samples.getWritePointer(0));
    ComplexSignal32 spectrum(1, n / 2 + 1);

    // The baseline is taken before the transform exists, so anything held after construction, init
    // and the first two calls would show as a difference.
    const auto before = vlib::getBytesInUse();
    vlib::RealFft<float> fft;
    ASSERT_EQ(fft.init(n), vlib::status::noErr);
    ASSERT_EQ(fft.forward(samples.getReadPointer(0), spectrum.getWritePointer(0)), vlib::status::noErr);
    ASSERT_EQ(fft.inverseConsuming(spectrum.getWritePointer(0), back.getWritePointer(0)), vlib::status::noErr);
    EXPECT_EQ(vlib::getBytesInUse(), before);
    EXPECT_NEAR(back.getReadPointer(0)[100], n * x[100], 1e-2f);

    // The spectrum is computed again because the consuming inverse may have overwritten it.
    ASSERT_EQ(fft.forward(samples.getReadPointer(0), spectrum.getWritePointer(0)), vlib::status::noErr);
    ASSERT_EQ(fft.inverse(spectrum.getReadPointer(0), back.getWritePointer(0)), vlib::status::noErr);
    // The copying inverse stages its input, and the object keeps the scratch it made.
    EXPECT_GT(vlib::getBytesInUse(), before);
    EXPECT_NEAR(back.getReadPointer(0)[100], n * x[100], 1e-2f);
    fft.release();
    // release gives the scratch back and brings the count to the baseline.
    EXPECT_EQ(vlib::getBytesInUse(), before);
}

TEST(RealFft, ErrorsAndRelease)
{
    vlib::RealFft<float> fft;
    float x[4] = {};
    std::complex<float> z[3];
    EXPECT_EQ(fft.forward(x, z), vlib::status::fftNotReadyErr);
    // A length of 0 is rejected and leaves the object unready.
    EXPECT_EQ(fft.init(0), vlib::status::sizeErr);
    EXPECT_FALSE(fft.isReady());
    ASSERT_EQ(fft.init(4), vlib::status::noErr);
    // Null pointers are reported even once the transform is ready.
    EXPECT_EQ(fft.forward(nullptr, z), vlib::status::nullPtrErr);
    EXPECT_EQ(fft.inverse(z, nullptr), vlib::status::nullPtrErr);

    // Moving hands the plan to the new object and leaves the source unready.
    vlib::RealFft<float> moved(std::move(fft));
    EXPECT_TRUE(moved.isReady());
    EXPECT_FALSE(fft.isReady());
    moved.release();
    EXPECT_EQ(moved.getLength(), 0);
}

TEST(RealFft, TransformsFromSeveralThreadsAtOnce)
{
    // Planning is serialised and plans are shared; each thread owns its transform object.
    const int lengths[] = { 256, 1024, 256, 4096, 1024, 64, 4096, 256 };
    // Each thread counts into its own slot, so no two threads write the same element, and the
    // counts are read only after every join.
    std::vector<int> failures(std::size(lengths), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(lengths); ++t)
        threads.emplace_back([&, t] {
            const int n = lengths[t];
            const auto x = testSignal<double>(n, int(t));
            vlib::RealFft<double> fft;
            std::vector<std::complex<double>> spectrum(std::size_t(n / 2 + 1));
            std::vector<double> back(static_cast<std::size_t>(n));
            for (int round = 0; round < 50; ++round)
            {
                fft.init(n);
                fft.forward(x.data(), spectrum.data());
                fft.inverse(spectrum.data(), back.data());
                for (int i = 0; i < n; ++i)
                    failures[t] += std::abs(back[std::size_t(i)] / n - x[std::size_t(i)]) > 1e-12;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(std::size(lengths), 0));
}

TEST(RealFft, LengthsPlannedAheadServeTransformsMadeWhileThePlanningRuns)
{
    // Lengths of no other test here, so that the thread plans them while the transforms below ask for them
    // too, in the opposite order; lengths below 1 and repeats are passed over.
    const std::vector<int> lengths = { 480, 96, 600, 810, 384, 2 };
    // The invalid lengths 0 and -3 and the second 96 are passed over; the next call repeats
    // lengths already requested.
    vlib::RealFft<float>::planAhead({ 480, 0, 96, -3, 600, 810, 96, 384, 2 });
    vlib::RealFft<float>::planAhead(lengths);

    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&lengths] {
            for (auto n = lengths.rbegin(); n != lengths.rend(); ++n)
                checkAgainstDirectDft<float>(*n, 2e-6);
        });
    for (auto& thread : threads)
        thread.join();
}

TEST(RealFft, PlansWhileAnotherUserOfFftwPlansOnItsOwnThread)
{
    // A host or another plug-in may plan with FFTW itself, outside this library's lock; FFTW's planner is
    // one per process and must not run twice at once.
    vlib::RealFft<double> first;
    ASSERT_EQ(first.init(8), vlib::status::noErr);

    std::atomic<bool> done { false };
    std::thread otherUser([&done] {
        std::vector<double> real(3000);
        std::vector<fftw_complex> bins(1501);
        // The other thread keeps making and destroying estimate plans of changing lengths until
        // done is set.
        for (int n = 17; ! done.load(); n = n % 2990 + 37)
            fftw_destroy_plan(fftw_plan_dft_r2c_1d(n, real.data(), bins.data(), FFTW_ESTIMATE));
    });
    int failures = 0;
    // Each of the 200 lengths gets a fresh object that plans while the other thread is planning.
    for (int n = 200; n < 400; ++n)
    {
        const auto x = testSignal<double>(n, n);
        vlib::RealFft<double> fft;
        std::vector<std::complex<double>> spectrum(std::size_t(n / 2 + 1));
        std::vector<double> back(static_cast<std::size_t>(n));
        fft.init(n);
        fft.forward(x.data(), spectrum.data());
        fft.inverse(spectrum.data(), back.data());
        for (int i = 0; i < n; ++i)
            failures += std::abs(back[std::size_t(i)] / n - x[std::size_t(i)]) > 1e-12;
    }
    EXPECT_EQ(failures, 0);
    // done is set only after the loop, so the other planner runs for the whole loop.
    done = true;
    otherUser.join();
}

TEST(FourierTransform, StereoRoundTripIsScaledByTheLength)
{
    // Channel 0 holds -3 to 4 and channel 1 twice those values.
    Signal32 x(2, 8);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            x.getWritePointer(c)[i] = float((c + 1) * (i - 3));

    FourierTransform fft;
    const ComplexSignal32 spectrum = fft.forwardReal(x);
    EXPECT_EQ(spectrum.getNumChannels(), 2);
    // 8 samples give 5 bins per channel.
    EXPECT_EQ(spectrum.getNumSamples(), 5);
    EXPECT_EQ(fft.getLength(), 8);

    const Signal32 back = fft.inverseReal(spectrum);
    ASSERT_EQ(back.getNumChannels(), 2);
    ASSERT_EQ(back.getNumSamples(), 8);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(back.getReadPointer(c)[i], 8.0f * x.getReadPointer(c)[i], 1e-4f);
}

TEST(FourierTransform, ImpulseGivesAFlatSpectrum)
{
    Signal32 impulse(1, 16, 0.0f);
    impulse.getWritePointer(0)[0] = 1.0f;
    FourierTransform fft;
    const ComplexSignal32 spectrum = fft.forwardReal(impulse);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(spectrum.getReadPointer(0)[k], std::complex<float>(1.0f, 0.0f));
}

TEST(FourierTransform, ReplansOnlyWhenTheLengthChanges)
{
    FourierTransform fft;
    Signal32 x(1, 32, 1.0f);
    fft.forwardReal(x);
    EXPECT_EQ(fft.getLength(), 32);

    // An inverse of 17 bins uses the length-32 plan.
    ComplexSignal32 spectrum(1, 17, std::complex<float>(0.0f, 0.0f));
    // Only bin 0 is set, so the inverse gives 32 at every sample; 17 bins imply a length of 2 *
    // (17 - 1) = 32, the length already planned.
    spectrum.getWritePointer(0)[0] = 32.0f;
    const Signal32 back = fft.inverseReal(spectrum);
    EXPECT_EQ(fft.getLength(), 32);
    EXPECT_EQ(back.getNumSamples(), 32);
    EXPECT_NEAR(back.getReadPointer(0)[31], 32.0f, 1e-5f);

    Signal32 shorter(1, 16, 2.0f);
    // The new length 16 makes a new plan; 16 samples of 2 sum to 32 in bin 0.
    const ComplexSignal32 shortSpectrum = fft.forwardReal(shorter);
    EXPECT_EQ(fft.getLength(), 16);
    EXPECT_NEAR(shortSpectrum.getReadPointer(0)[0].real(), 32.0f, 1e-5f);

    fft.allocate(64, false); // a complex plan is never run: the next real call plans again
    EXPECT_EQ(fft.forwardReal(shorter).getNumSamples(), 9);
    EXPECT_EQ(fft.getLength(), 16);
}

TEST(FourierTransform, DestinationsSharingStorageAreCopiedFirst)
{
    FourierTransform fft;
    Signal32 x(1, 8, 1.0f);
    ComplexSignal32 destination(1, 5, std::complex<float>(0.0f, 0.0f));
    // other shares storage with destination; writing into destination must leave other unchanged.
    const ComplexSignal32 other = destination;
    fft.forwardReal(x, destination);
    // Eight ones sum to 8 in bin 0.
    EXPECT_EQ(destination.getReadPointer(0)[0], std::complex<float>(8.0f, 0.0f));
    EXPECT_EQ(other.getReadPointer(0)[0], std::complex<float>(0.0f, 0.0f));

    Signal32 output(1, 8, 0.0f);
    const Signal32 outputAlias = output;
    fft.inverseReal(destination, output);
    // Only bin 0 is nonzero, so every output sample is 8.
    EXPECT_NEAR(output.getReadPointer(0)[3], 8.0f, 1e-5f);
    EXPECT_EQ(outputAlias.getReadPointer(0)[3], 0.0f);
    EXPECT_EQ(destination.getReadPointer(0)[0], std::complex<float>(8.0f, 0.0f)) << "the spectrum is kept";
}
