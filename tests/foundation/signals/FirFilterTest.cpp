#include "foundation/signals/FirFilter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace zolt::audio;

namespace
{
constexpr int numChannels = 2;
constexpr int numIRs = 2;

// Decaying noise, so that a tap convolved twice, or not at all, shows anywhere in the response.
Signal32 makeResponse(int length, unsigned seed, float decay = 2.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    Signal32 ir(numChannels, length);
    for (int c = 0; c < numChannels; ++c)
        for (int m = 0; m < length; ++m)
            ir.getWritePointer(c)[m] = noise(random) * std::exp(-decay * float(m) / float(length));
    return ir;
}

std::vector<Signal32> makeResponses(int length, unsigned seed)
{
    return { makeResponse(length, seed), makeResponse(length, seed + 100) };
}

std::vector<Signal32> copyOf(const std::vector<Signal32>& irs)
{
    std::vector<Signal32> copies;
    for (const auto& ir : irs)
        copies.push_back(ir.extractSection(0, ir.getNumSamples()));
    return copies;
}

// Noise where one sample in `spacing` is non-zero (1 = dense).
Signal32 makeInput(int length, int spacing, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, spacing - 1);
    Signal32 x(numChannels, length, 0.0f);
    for (int c = 0; c < numChannels; ++c)
        for (int t = 0; t < length; ++t)
            if (spacing == 1 || pick(random) == 0)
                x.getWritePointer(c)[t] = noise(random);
    return x;
}

// Direct convolution in double: value[j][c][t] = sum over m of ir_j,c[m] x_c[t - m], and the sum of the
// magnitudes of the same products, the scale of the rounding that a float convolution may show.
struct Reference
{
    std::vector<std::vector<std::vector<double>>> value;
    std::vector<std::vector<std::vector<double>>> magnitude;

    // Norms that bound the rounding of a float FFT convolution: each response row's, and the running
    // sum of squares of each input channel (for norms of any window).
    std::vector<std::vector<double>> responseNorm;
    std::vector<std::vector<double>> inputEnergy;
    int reach = 0;

    Reference(const std::vector<Signal32>& irs, const Signal32& x, int from = 0, int to = -1)
    {
        const int T = x.getNumSamples();
        to = to < 0 ? T : to;
        value.assign(irs.size(), std::vector<std::vector<double>>(numChannels, std::vector<double>(size_t(T), 0.0)));
        magnitude = value;
        responseNorm.assign(irs.size(), std::vector<double>(numChannels, 0.0));
        inputEnergy.assign(numChannels, std::vector<double>(size_t(T) + 1, 0.0));
        for (int c = 0; c < numChannels; ++c)
            for (int t = 0; t < T; ++t)
                inputEnergy[size_t(c)][size_t(t) + 1] =
                    inputEnergy[size_t(c)][size_t(t)] + (t >= from && t < to ? std::pow(x.getReadPointer(c)[t], 2.0) : 0.0);
        for (size_t j = 0; j < irs.size(); ++j)
        {
            reach = std::max(reach, irs[j].getNumSamples());
            for (int c = 0; c < numChannels; ++c)
                for (int m = 0; m < irs[j].getNumSamples(); ++m)
                    responseNorm[j][size_t(c)] += std::pow(irs[j].getReadPointer(c)[m], 2.0);
        }
        for (auto& norms : responseNorm)
            for (double& norm : norms)
                norm = std::sqrt(norm);
        for (size_t j = 0; j < irs.size(); ++j)
        {
            const int L = irs[j].getNumSamples();
            for (int c = 0; c < numChannels; ++c)
            {
                const float* h = irs[j].getReadPointer(c);
                double* y = value[j][size_t(c)].data();
                double* a = magnitude[j][size_t(c)].data();
                for (int t0 = from; t0 < to; ++t0)
                {
                    const double v = x.getReadPointer(c)[t0];
                    if (v == 0.0)
                        continue;
                    const int count = std::min(L, T - t0);
                    for (int m = 0; m < count; ++m)
                    {
                        y[t0 + m] += v * h[m];
                        a[t0 + m] += std::abs(v * h[m]);
                    }
                }
            }
        }
    }

    // The norm of input channel c over the samples that any piece may have transformed with output t.
    double inputNorm(int c, int t) const
    {
        const auto& energy = inputEnergy[size_t(c)];
        const int last = int(energy.size()) - 1;
        const int begin = std::clamp(t - reach - 16384, 0, last), end = std::clamp(t + 16384, 0, last);
        return std::sqrt(std::max(energy[size_t(end)] - energy[size_t(begin)], 0.0));
    }
};

enum class Form
{
    multiple,
    summed
};

// A float convolution by FFT rounds to a few FLT_EPSILON of the norms of the response and of the input
// window it transforms (and the direct head to a few FLT_EPSILON of the products it sums); a
// misplaced or missing tap errs by the size of a tap, orders of magnitude more.
constexpr double tolerance = 4.0 * FLT_EPSILON;

// Compares output rows (numIRs x numChannels for processMultiple, numIRs for processSummed) with the
// reference over [from, to); reports the first failing sample of each row.
void expectMatches(const std::vector<std::vector<float>>& rows, const Reference& reference, Form form, int from,
                   int to, const std::string& context)
{
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const size_t j = form == Form::summed ? row : row / numChannels;
        for (int t = from; t < to; ++t)
        {
            double expected = 0.0, scale = 0.0;
            for (int c = 0; c < numChannels; ++c)
                if (form == Form::summed || size_t(c) == row % numChannels)
                {
                    expected += reference.value[j][size_t(c)][size_t(t)];
                    scale += reference.magnitude[j][size_t(c)][size_t(t)] +
                             reference.responseNorm[j][size_t(c)] * reference.inputNorm(c, t);
                }
            const double actual = rows[row][size_t(t)];
            if (std::abs(actual - expected) > tolerance * scale)
            {
                ADD_FAILURE() << context << ": row " << row << " sample " << t << " is " << actual << ", expected "
                              << expected << " (scale " << scale << ")";
                break;
            }
        }
    }
}

using BlockSequence = std::vector<int>;

// Runs x through the filter in blocks drawn from the sequence (repeated), collecting the output rows.
// reload(filter, position) is called before each block.
template <typename Reload>
std::vector<std::vector<float>> runStream(FirFilter& filter, const Signal32& x, const BlockSequence& blocks, Form form,
                                          Reload&& reload)
{
    const int T = x.getNumSamples();
    const size_t numRows = form == Form::summed ? numIRs : numIRs * numChannels;
    std::vector<std::vector<float>> rows(numRows);
    int position = 0;
    for (size_t b = 0; position < T; ++b)
    {
        const int n = std::min(blocks[b % blocks.size()], T - position);
        reload(filter, position);
        const Signal32 block = x.extractSection(position, n);
        if (form == Form::summed)
        {
            const Signal32 y = filter.processSummed(block);
            EXPECT_EQ(y.getNumChannels(), numIRs);
            EXPECT_EQ(y.getNumSamples(), n);
            for (size_t j = 0; j < numRows; ++j)
                rows[j].insert(rows[j].end(), y.getReadPointer(int(j)), y.getReadPointer(int(j)) + n);
        }
        else
        {
            const std::vector<Signal32> y = filter.processMultiple(block);
            EXPECT_EQ(y.size(), size_t(numIRs));
            for (size_t row = 0; row < numRows; ++row)
            {
                const float* samples = y[row / numChannels].getReadPointer(int(row % numChannels));
                rows[row].insert(rows[row].end(), samples, samples + n);
            }
        }
        position += n;
    }
    return rows;
}

BlockSequence randomBlocks(unsigned seed)
{
    // Powers of two (block partition), other lengths (head), and 0, which drops the block partition.
    const int sizes[] = { 0, 1, 3, 64, 127, 128, 129, 256, 500, 512, 1024, 2048, 4096, 5000, 8192 };
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, int(std::size(sizes)) - 1), repeat(1, 6);
    BlockSequence blocks;
    for (int i = 0; i < 60; ++i)
        blocks.insert(blocks.end(), size_t(repeat(random)), sizes[pick(random)]);
    return blocks;
}

struct StreamCase
{
    int length;
    std::string blocksName;
};

std::string caseName(const testing::TestParamInfo<StreamCase>& info)
{
    return "Taps" + std::to_string(info.param.length) + "_Blocks" + info.param.blocksName;
}

BlockSequence blocksNamed(const std::string& name)
{
    if (name == "RandomA")
        return randomBlocks(1);
    if (name == "RandomB")
        return randomBlocks(2);
    return { std::stoi(name) };
}

// One stream input and its reference per response length, shared by every block sequence.
struct Material
{
    std::vector<Signal32> irs;
    Signal32 x;
    Reference reference;
};

const Material& materialFor(int length)
{
    static std::map<int, Material> cache;
    auto found = cache.find(length);
    if (found == cache.end())
    {
        // Long responses get a sparse input, so the direct reference stays cheap while every output
        // sample still sums many taps; the input outlasts the response so every tap is exercised.
        const bool longResponse = length > 10000;
        auto irs = makeResponses(length, unsigned(length));
        Signal32 x = makeInput(longResponse ? length + 3 * 8192 : 3 * 8192 + 5000, longResponse ? 97 : 1, 7);
        Reference reference(irs, x);
        found = cache.emplace(length, Material { irs, x, std::move(reference) }).first;
    }
    return found->second;
}
} // namespace

class FirFilterStreamTest : public testing::TestWithParam<StreamCase>
{
};

// Every output sample against direct convolution, in both output forms, with and without load
// distribution, with the same response reloaded mid-stream (which must not disturb the output), and
// prepared for the longest block or not.
TEST_P(FirFilterStreamTest, MatchesDirectConvolution)
{
    const Material& material = materialFor(GetParam().length);
    const BlockSequence blocks = blocksNamed(GetParam().blocksName);
    const int T = material.x.getNumSamples();

    struct Run
    {
        Form form;
        bool loadDistribution;
        bool reload;
        int prepared;
        const char* name;
    };
    const Run runs[] = { { Form::multiple, false, false, 0, "multiple" },
                         { Form::summed, false, true, 0, "summed, reloaded" },
                         { Form::multiple, true, true, 0, "multiple, load distribution, reloaded" },
                         { Form::summed, true, false, 0, "summed, load distribution" },
                         { Form::multiple, false, false, 8192, "multiple, prepared" },
                         { Form::summed, true, true, 8192, "summed, load distribution, reloaded, prepared" } };

    for (const Run& run : runs)
    {
        FirFilter filter;
        filter.setLoadDistribution(run.loadDistribution, 4);
        filter.prepare(run.prepared);
        filter.setMultipleIRs(material.irs);

        int reloads = 0;
        const auto rows = runStream(filter, material.x, blocks, run.form, [&](FirFilter& f, int position) {
            if (run.reload && reloads < 2 && position >= (reloads + 1) * T / 3)
            {
                f.setMultipleIRs(copyOf(material.irs));
                ++reloads;
            }
        });
        expectMatches(rows, material.reference, run.form, 0, T, run.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FirFilterStreamTest,
                         testing::ValuesIn([] {
                             std::vector<StreamCase> cases;
                             for (const int length : { 1, 129, 600, 4410, 50000 })
                                 for (const char* blocks :
                                      { "1", "32", "64", "127", "128", "500", "512", "4096", "8192", "RandomA", "RandomB" })
                                     cases.push_back({ length, blocks });
                             return cases;
                         }()),
                         caseName);

// A different response of the same number and channel count, loaded mid-stream (here also longer,
// while the block partition is active): the output follows the old response before the load and the
// new one, with every tap covered once, as soon as output computed ahead of time has drained.
TEST(FirFilterTests, NewResponseMidStreamTakesOverCleanly)
{
    const auto before = makeResponses(600, 11);
    const auto after = makeResponses(4410, 12);
    const Signal32 x = makeInput(40000, 1, 13);
    const Reference oldReference(before, x), newReference(after, x);

    for (const auto& blocks : { BlockSequence { 512 }, BlockSequence { 8192 }, randomBlocks(3) })
        for (const Form form : { Form::multiple, Form::summed })
        {
            FirFilter filter;
            filter.setLoadDistribution(true, 4);
            filter.setMultipleIRs(before);
            int loadedAt = -1;
            const auto rows = runStream(filter, x, blocks, form, [&](FirFilter& f, int position) {
                if (loadedAt < 0 && position >= 10000)
                {
                    f.setMultipleIRs(after);
                    loadedAt = position;
                }
            });
            expectMatches(rows, oldReference, form, 0, loadedAt, "before the load");
            const int settled = loadedAt + 8192 + filter.getCoveredLength();
            expectMatches(rows, newReference, form, settled, x.getNumSamples(), "after the load");
        }
}

TEST(FirFilterTests, PartitionPlans)
{
    struct Plan
    {
        int length;
        bool loadDistribution;
        std::vector<std::pair<int, int>> partitions; // (size, offset)
        int coveredLength;
    };
    const Plan plans[] = {
        { 100, false, {}, 128 },
        { 129, false, { { 2, 128 } }, 129 },
        { 320, false, { { 128, 128 }, { 128, 256 } }, 320 },
        { 384, false, { { 128, 128 }, { 256, 256 } }, 384 },
        { 600, false, { { 128, 128 }, { 256, 256 }, { 128, 512 } }, 600 },
        { 4410, false, { { 128, 128 }, { 256, 256 }, { 512, 512 }, { 1024, 1024 }, { 2048, 2048 }, { 512, 4096 } }, 4410 },
        { 4410, true, { { 128, 128 }, { 256, 256 }, { 512, 512 }, { 1024, 1024 }, { 2048, 2048 }, { 1024, 4096 } }, 5120 },
        { 44100,
          false,
          { { 128, 128 },
            { 256, 256 },
            { 512, 512 },
            { 1024, 1024 },
            { 2048, 2048 },
            { 4096, 4096 },
            { 8192, 8192 },
            { 16384, 16384 },
            { 16384, 32768 } },
          44100 },
        { 44100,
          true,
          { { 128, 128 },
            { 256, 256 },
            { 512, 512 },
            { 1024, 1024 },
            { 2048, 2048 },
            { 1024, 4096 },
            { 4096, 5120 },
            { 8192, 9216 },
            { 16384, 17408 },
            { 16384, 33792 } },
          44100 },
    };

    for (const Plan& plan : plans)
    {
        SCOPED_TRACE("length " + std::to_string(plan.length) + (plan.loadDistribution ? ", distributed" : ""));
        FirFilter filter;
        filter.setLoadDistribution(plan.loadDistribution, 4);
        filter.setImpulseResponse(Signal32(1, plan.length, 0.5f));

        std::vector<std::pair<int, int>> planned;
        for (int i = 0; i < filter.getNumPartitions(); ++i)
            planned.emplace_back(filter.getPartition(i).getSize(), filter.getPartition(i).getOffset());
        EXPECT_EQ(planned, plan.partitions);
        EXPECT_EQ(filter.getCoveredLength(), plan.coveredLength);
    }
}

TEST(FirFilterTests, ResetSilencesHistoryAndOutputComputedAhead)
{
    const auto irs = makeResponses(4410, 21);
    const Signal32 loud = makeInput(6000, 1, 22);
    const Signal32 fresh = makeInput(12000, 1, 23);
    const Reference reference(irs, fresh);
    const auto ignore = [](FirFilter&, int) {};

    for (const auto& blocks : { BlockSequence { 500 }, BlockSequence { 1024 } })
    {
        FirFilter filter;
        filter.setMultipleIRs(irs);
        runStream(filter, loud, blocks, Form::summed, ignore);
        filter.reset();

        for (const auto& row : runStream(filter, Signal32(numChannels, 3000, 0.0f), blocks, Form::summed, ignore))
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](float v) { return v == 0.0f; }));

        // Nothing of the loud past remains: new input is convolved as if it came after silence.
        expectMatches(runStream(filter, fresh, blocks, Form::summed, ignore), reference, Form::summed, 0,
                      fresh.getNumSamples(), "after reset");
    }
}

TEST(FirFilterTests, RestartMakesTheOutputThatOfAFreshFilterBitForBit)
{
    const auto irs = makeResponses(20000, 31); // tail partitions far behind their input
    const Signal32 loud = makeInput(7777, 1, 32);
    const Signal32 next = makeInput(30000, 1, 33);
    const auto ignore = [](FirFilter&, int) {};

    for (const auto& blocks : { BlockSequence { 500 }, BlockSequence { 1024 }, BlockSequence { 64, 1000, 7 } })
    {
        FirFilter fresh;
        fresh.setMultipleIRs(irs);
        fresh.prepare(1024, FirFilter::Form::summed);
        const auto expected = runStream(fresh, next, blocks, Form::summed, ignore);

        FirFilter used;
        used.setMultipleIRs(irs);
        used.prepare(1024, FirFilter::Form::summed);
        runStream(used, loud, blocks, Form::summed, ignore);
        used.restart();
        EXPECT_EQ(runStream(used, next, blocks, Form::summed, ignore), expected);
    }
}

TEST(FirFilterTests, DelayLineActsAsPastInput)
{
    const Signal32 h = makeInput(300, 1, 31);
    for (const int tap : { 0, 5, 127, 200 })
    {
        Signal32 ir(numChannels, tap + 1, 0.0f);
        ir.getWritePointer(0)[tap] = 1.0f;
        ir.getWritePointer(1)[tap] = 1.0f;

        FirFilter filter(ir);
        filter.setDelayLine(h);
        const Signal32 y = filter.process(Signal32(numChannels, 256, 0.0f));
        for (int c = 0; c < numChannels; ++c)
            for (int k = 0; k < 256; ++k)
            {
                const float expected = k < tap ? h.getReadPointer(c)[300 - tap + k] : 0.0f;
                ASSERT_NEAR(y.getReadPointer(c)[k], expected, 1e-6f) << "tap " << tap << " sample " << k;
            }
    }
}

// A filter that has been running takes a delay line as a fresh one does: from `settling` samples on, its output is
// the convolution of the delay line followed by the new input, in every partition (the work spread over the calls
// before that), whatever the filter had processed, computed ahead or left under way.
TEST(FirFilterTests, DelayLineReplacesWhatARunningFilterHadProcessed)
{
    const auto irs = makeResponses(9000, 41);
    const int pastLength = 9000;
    const Signal32 earlier = makeInput(7000, 1, 42);
    const Signal32 x = makeInput(pastLength + 12000, 1, 43);
    const Signal32 past = x.extractSection(0, pastLength);
    const Signal32 fresh = x.extractSection(pastLength, x.getNumSamples() - pastLength);
    const Reference reference(irs, x);
    const auto ignore = [](FirFilter&, int) {};

    for (const auto& blocks : { BlockSequence{ 64 }, BlockSequence{ 256 }, BlockSequence{ 500 }, randomBlocks(3) })
        for (const int settling : { 0, 960, 4000 })
            for (const Form form : { Form::summed, Form::multiple })
            {
                FirFilter filter;
                filter.setLoadDistribution(true, 4);
                filter.setMultipleIRs(irs);
                runStream(filter, earlier, blocks, form, ignore);
                filter.setDelayLine(past, settling);

                auto rows = runStream(filter, fresh, blocks, form, ignore);
                // The rows as output for x from pastLength on.
                for (auto& row : rows)
                    row.insert(row.begin(), size_t(pastLength), 0.0f);
                expectMatches(rows, reference, form, pastLength + settling, x.getNumSamples(),
                              "settling " + std::to_string(settling) + ", first block " + std::to_string(blocks[0])
                                  + (form == Form::summed ? ", summed" : ", multiple"));
            }
}

// A delay line is past input, not a block: a long one, from a signal or straight from another ring, leaves a
// prepared filter's history as long as it was and allocates nothing, and both forms give the same output.
TEST(FirFilterTests, LongDelayLineNeitherGrowsThePreparedHistoryNorAllocates)
{
    const int pastLength = 40000;
    const Signal32 past = makeInput(pastLength, 1, 32);
    CircularBuffer<Signal32> ring;
    ring.reserve(numChannels, pastLength);
    ring.add(past);
    ring.advance(pastLength);
    const Signal32 probe = makeInput(256, 1, 34);

    Signal32 outputs[2];
    for (const bool fromRing : { false, true })
    {
        FirFilter filter(makeResponse(3000, 33));
        filter.prepare(256);
        const int length = filter.getHistory().getLength();
        ASSERT_LT(length, pastLength);

        zolt::testing::AllocationCounter allocations;
        {
            const zolt::testing::AllocationCounter::Scope counting(allocations);
            if (fromRing)
                filter.setDelayLine(ring, -pastLength, pastLength);
            else
                filter.setDelayLine(past);
        }
        EXPECT_EQ(allocations.getCount(), 0) << allocations.describe();
        EXPECT_EQ(filter.getHistory().getLength(), length);
        outputs[fromRing] = filter.process(probe);
    }
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < probe.getNumSamples(); ++k)
            ASSERT_EQ(outputs[1].getReadPointer(c)[k], outputs[0].getReadPointer(c)[k]) << c << " " << k;
}

TEST(FirFilterTests, ApplyDirectlyIsCentred)
{
    // A symmetric 5-tap smoother of unit sum: zero phase, and with extended edges a constant stays constant.
    Signal32 ir(1, 5);
    const float taps[] = { 0.1f, 0.2f, 0.4f, 0.2f, 0.1f };
    std::copy(std::begin(taps), std::end(taps), ir.getWritePointer(0));
    FirFilter filter(ir);

    Signal32 x(1, 50, 0.0f);
    x.getWritePointer(0)[20] = 1.0f;
    const Signal32 y = filter.applyDirectly(x, false);
    ASSERT_EQ(y.getNumSamples(), 50);
    for (int t = 0; t < 50; ++t)
        EXPECT_NEAR(y.getReadPointer(0)[t], std::abs(t - 20) <= 2 ? taps[t - 18] : 0.0f, 1e-6f) << t;

    const Signal32 constant(1, 50, 3.0f);
    const Signal32 extended = filter.applyDirectly(constant, true);
    const Signal32 padded = filter.applyDirectly(constant, false);
    for (int t = 0; t < 50; ++t)
        EXPECT_NEAR(extended.getReadPointer(0)[t], 3.0f, 1e-5f) << t;
    EXPECT_NEAR(padded.getReadPointer(0)[0], 3.0f * 0.7f, 1e-5f); // two taps fall on the silent padding
}

// Prepared for a maximum block size, the filter processes blocks of any length up to it without
// allocating (so without planning a transform), in both forms and where block partitions take taps from
// load-distributed tail partitions; preparing again for a longer maximum keeps that, and a load of
// responses with another channel count keeps the preparation.
TEST(FirFilterTests, PreparedFilterProcessesAnyBlockUpToTheMaximumWithoutAllocating)
{
    const auto irs = makeResponses(50000, 61);
    const Signal32 x = makeInput(200000, 1, 62);
    const Signal32 mono = makeResponse(3000, 63).extractChannels(0, 1);

    // The multiple form's preparation serves summed calls too.
    struct Case
    {
        Form form;
        int maximum;
        bool reloadMono;
        FirFilter::Form preparedForm;
    };
    for (const Case& test : { Case { Form::summed, 4096, false, FirFilter::Form::summed },
                              Case { Form::multiple, 1000, false, FirFilter::Form::multiple },
                              Case { Form::summed, 8192, true, FirFilter::Form::multiple } })
    {
        FirFilter filter;
        filter.setLoadDistribution(true, 4);
        filter.setMultipleIRs(irs);
        filter.prepare(test.maximum / 2, test.preparedForm);
        filter.prepare(test.maximum, test.preparedForm);
        Signal32 input = x;
        if (test.reloadMono)
        {
            filter.setImpulseResponse(mono);
            input = x.extractChannels(0, 1);
        }

        // Every power of two up to the maximum (each block partition), and random lengths in between.
        std::mt19937 random(64);
        std::uniform_int_distribution<int> length(1, test.maximum);
        std::vector<Signal32> blocks;
        for (int position = 0, b = 0; position + test.maximum <= input.getNumSamples(); ++b)
        {
            const int power = 1 << (b % 16);
            const int n = b % 3 == 0 && power <= test.maximum ? power : length(random);
            blocks.push_back(input.extractSection(position, n));
            position += n;
        }

        zolt::testing::AllocationCounter allocations;
        for (const Signal32& block : blocks)
        {
            const zolt::testing::AllocationCounter::Scope counting(allocations);
            const Signal32 y = test.form == Form::summed ? filter.processSummed(block) : filter.process(block);
        }
        EXPECT_EQ(allocations.getCount(), 0) << "maximum " << test.maximum << ": " << allocations.describe();
    }
}

// Prepared for the summed form only, the output queues hold a row per response rather than one per response
// and channel: with two stereo responses, each tail partition's queue (room for a block and the output
// computed ahead, at least its offset) keeps two rows fewer.
TEST(FirFilterTests, PreparationForTheSummedFormHoldsFewerQueueRows)
{
    const auto irs = makeResponses(50000, 61);
    const int maximum = 1024;
    std::int64_t held[2] = {};
    std::int64_t twoRows = 0;
    for (const FirFilter::Form form : { FirFilter::Form::multiple, FirFilter::Form::summed })
    {
        const auto before = zolt::vlib::getBytesInUse();
        FirFilter filter;
        filter.setLoadDistribution(true, 4);
        filter.setMultipleIRs(irs);
        filter.prepare(maximum, form);
        held[form == FirFilter::Form::summed] = zolt::vlib::getBytesInUse() - before;
        twoRows = 0;
        for (int i = 0; i < filter.getNumPartitions(); ++i)
            twoRows += 2 * std::int64_t(sizeof(float)) * (maximum + filter.getPartition(i).getOffset());
    }
    EXPECT_GE(held[0] - held[1], twoRows) << held[0] << " " << held[1];
}

// A tail partition may leave its transforms to later calls: one whose offset exceeds its size by its time
// to spare, one whose offset equals its size (128 at 128 up to 2048 at 2048, whose segments all end
// together every 2048 samples) by working in halves. So in calls shorter than the partitions no call runs
// much more than a mean call's transforms: at most one step (a transform, or in the multiple form one
// back per channel) of the largest partition beyond them. The output stays that of direct convolution (the
// stream tests above run the same plans).
TEST(FirFilterTests, TailPartitionsSpreadTheirTransformsOverLaterCalls)
{
    struct Case
    {
        int length;
        int blockSize;
        Form form;
    };
    for (const Case& test : { Case { 12000, 64, Form::summed }, Case { 12000, 32, Form::summed },
                              Case { 4800, 64, Form::multiple } })
    {
        const std::string context = std::to_string(test.length) + " taps, calls of " + std::to_string(test.blockSize);
        FirFilter filter;
        filter.setLoadDistribution(true, 4); // also 1024 at 4096, 4096 at 5120 and 9216
        filter.setMultipleIRs(makeResponses(test.length, 71));
        const Signal32 x = makeInput(6 * 8192, 1, 72);

        const auto count = static_cast<size_t>(filter.getNumPartitions());
        int longestStep = 0;
        for (size_t i = 0; i < count; ++i)
            longestStep = std::max(longestStep, 2 * filter.getPartition(int(i)).getSegmentSize());
        if (test.form == Form::multiple)
            longestStep *= numChannels;

        // Per call, the length transformed by all partitions (from the second 8192 samples on, when every
        // queue is full).
        long long transformedBefore = 0, mostInACall = 0, total = 0;
        int calls = 0;
        for (int position = 0; position + test.blockSize <= x.getNumSamples(); position += test.blockSize)
        {
            const Signal32 block = x.extractSection(position, test.blockSize);
            const Signal32 y = test.form == Form::summed ? filter.processSummed(block) : filter.process(block);
            long long transformed = 0;
            for (size_t i = 0; i < count; ++i)
                transformed += filter.getPartition(int(i)).getTransformedLength();
            if (position >= 8192)
            {
                mostInACall = std::max(mostInACall, transformed - transformedBefore);
                total += transformed - transformedBefore;
                ++calls;
            }
            transformedBefore = transformed;
        }

        EXPECT_LE(mostInACall, total / calls + longestStep) << context << ": mean " << total / calls;
    }
}

// Work another processor does in a call beyond its mean counts as spent: in such calls the filter runs only the
// steps that fall due and leaves those it could run ahead of time to the other calls. Below its mean, the
// difference is room: such calls run more ahead of time. The steps are the same, so the output is too, bit for
// bit.
TEST(FirFilterTests, WorkDoneElsewhereMovesTheStepsAheadOfTime)
{
    const auto irs = makeResponses(12000, 73);
    const Signal32 x = makeInput(6 * 8192, 1, 74);
    const int blockSize = 64;
    struct Case
    {
        long long done, mean;
        bool hintedCallsDoMore;
    };
    for (const Case& c : { Case { 1 << 20, 0, false }, Case { 1 << 20, 1 << 19, false }, Case { 0, 1 << 14, true } })
    {
        SCOPED_TRACE(::testing::Message() << "done " << c.done << ", mean " << c.mean);
        FirFilter plain, hinted;
        for (FirFilter* filter : { &plain, &hinted })
        {
            filter->setLoadDistribution(true, 4);
            filter->setMultipleIRs(irs);
        }

        long long transformedBefore = 0, inHintedCalls = 0, inOtherCalls = 0;
        int hintedCalls = 0, otherCalls = 0;
        for (int position = 0, call = 0; position + blockSize <= x.getNumSamples(); position += blockSize, ++call)
        {
            const Signal32 block = x.extractSection(position, blockSize);
            const bool hint = call % 4 == 0;
            if (hint)
                hinted.setWorkDoneElsewhere(c.done, c.mean);
            const Signal32 expected = plain.processSummed(block);
            const Signal32 y = hinted.processSummed(block);
            for (int j = 0; j < y.getNumChannels(); ++j)
                ASSERT_EQ(0, std::memcmp(y.getReadPointer(j), expected.getReadPointer(j), sizeof(float) * blockSize))
                    << "call " << call;

            long long transformed = 0;
            for (int i = 0; i < hinted.getNumPartitions(); ++i)
                transformed += hinted.getPartition(i).getTransformedLength();
            if (position >= 8192)
            {
                (hint ? inHintedCalls : inOtherCalls) += transformed - transformedBefore;
                ++(hint ? hintedCalls : otherCalls);
            }
            transformedBefore = transformed;
        }
        const long long perHintedCall = inHintedCalls / hintedCalls, perOtherCall = inOtherCalls / otherCalls;
        if (c.hintedCallsDoMore)
            EXPECT_GT(perHintedCall, 2 * perOtherCall) << perHintedCall << " vs " << perOtherCall;
        else
            EXPECT_LT(2 * perHintedCall, perOtherCall) << perHintedCall << " vs " << perOtherCall;
    }
}

TEST(FirFilterTests, LongBlocksGrowTheHistory)
{
    FirFilter filter(makeResponse(600, 41));
    filter.process(Signal32(numChannels, 5000, 0.0f));
    EXPECT_EQ(filter.getHistory().getMaxBlockSize(), 8192);
    filter.process(Signal32(numChannels, 20000, 0.0f));
    EXPECT_EQ(filter.getHistory().getMaxBlockSize(), 20000);
}

TEST(FirFilterTests, EmptyBlockGivesEmptyOutputAndDropsTheBlockPartition)
{
    FirFilter filter(makeResponse(600, 51));
    filter.process(Signal32(numChannels, 512, 0.0f));
    EXPECT_EQ(filter.getBlockPartitionSize(), 512);

    const Signal32 y = filter.process(Signal32(numChannels, 0));
    EXPECT_EQ(y.getNumSamples(), 0);
    EXPECT_EQ(filter.getBlockPartitionSize(), -1);
}
