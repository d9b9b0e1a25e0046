// The whole reverb engine with the settings of each of the four programs, 48 kHz stereo.
//
// BM_EngineAgainstJuceReverb: against JUCE's juce::Reverb on the same blocks in the same run. Per program and
// block size, every iteration runs one second of audio through both. Besides the counters of
// JuceReverbReference.h:
//   heap_per_block     global operator new calls per block in the steady state (all threads)
//   system_per_block   the vector library's blocks taken per block (signal storage)
// The main time column is ours (manual time).
//
// BM_EngineEvenLoad: how evenly the work spreads over the blocks, with the machine's own interruptions left
// out. Thread CPU time still counts what the machine does to the thread (interrupts, a virtual machine's
// host taking the processor, caches emptied by other programs), and on a busy or virtual machine that
// decides the slowest blocks. Here the same ten seconds of noise blocks run several times through fresh
// engines that work alike block for block (offline, so that rebuilds land in the same blocks), and each
// block counts with the least of its times:
//   p999_to_mean       the 99.9th percentile of those blocks / their mean
//   worst_to_mean      the slowest of them / their mean
//   raw_p999_to_mean   the 99.9th percentile / the mean of single runs, as BM_EngineAgainstJuceReverb
//                      measures it (median of the runs)
//   machine_p999_to_mean  the same for a fixed arithmetic loop as long as the engine's mean block, run as
//                      often: what the machine makes of a perfectly even load
//
// BM_EnginePreparation: the plug-in's prepareToPlay at 48 kHz for host blocks of 512 samples, on an instance
// made by the plug-in's entry point that holds the program; the main time column is the calling thread's CPU
// time. The first instance of a process also plans the transforms and makes the designs that later ones
// share: it is measured in new processes (this program run again), made and prepared at once:
//   wall_ms            prepareToPlay of an instance in this process, in wall-clock time
//   first_ms           prepareToPlay of the first instance in a new process, in wall-clock time (median of
//                      several processes); what a host waits for
//   first_thread_ms    the same in CPU time of the calling thread
//   first_make_ms      making that first instance, in wall-clock time
//   page_faults        pages an instance's preparation touches for the first time in the process (an
//   first_page_faults  instance here reuses what the previous one freed, the first cannot); a page fault
//                      costs tens of microseconds on some virtual machines
//
// BM_EngineMemory: the memory one engine holds once it has played a second of the program and taken its
// rebuilt early reflections (signal storage in use plus operator new's blocks in use), in MiB, and where it
// goes:
//   engine_mib         the whole engine
//   prepared_mib       the whole engine prepared for host blocks of up to 1024 samples, as the plug-in
//                      prepares it (its convolutions then hold a block partition per power of two)
//   spectral_mib       its "Zoziz Oriz" late reverb, prepared and played alone
//   network_mib        its "Razare Ziva" late reverb, prepared alone
//   early_mib          its early reflections, built alone for the program
//   rest_mib           the rest: dispersion, modulation, pre-delays, queues, parameters

#include "JuceReverbReference.h"
#include "OperatorNewCounter.h"

#include "engine/Reverberation.h"
#include "foundation/signals/VectorLibrary.h"
#include "product/TamberlynBasicPlugIn.h"
#include "product/TamberlynBasicProcessor.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace zolt::audio;

// Values of ids 0 to 55 in the four programs.
const char* const programNames[] = { "Plate", "Room", "Hall", "Lush hall" };
const std::array<std::array<float, 56>, 4> programs = { {
    { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 6.0f, 1.700000047683716f, 0.0f, 0.0f, 0.0f, 100.0f,
      53.60000228881836f, -100.0f, 33.0f, 1.0f, 0.0f,
      0.0f, 31.08413505554199f, 62.30946731567383f, 1.0f, 93.49336242675781f, 80.68404388427734f,
      34.73284912109375f, 1.0f, 3510.814208984375f, 121.3511505126953f, 1.642577886581421f, 75.0f, 1.0f,
      16144.8359375f, 53.645263671875f, 69.51940155029297f, 0.0f, 20000.0f, 71.35214233398438f,
      1.0f, 49.30664443969727f, 6.793837547302246f, 0.0f, 165.7302551269531f, 2.804597854614258f, 12.0f, 0.0f,
      1800.073974609375f, 3.908045768737793f, 1.703125f, 12.0f, 0.0f, 13259.69140625f, -8.039999008178711f,
      6.622283935546875f, 1.0f, 2487.611328125f, 4.132030487060547f },
    { 0.0f, 1.0f, 0.0f, 0.0f, 0.00000071525573730469f, 0.0f, 0.0f, 0.0f, 0.80000001192092895508f, 0.0f, 10.0f,
      0.0f, 100.0f, 0.0f, 0.0f, 90.0f, 1.0f, 0.0f,
      0.0f, 20.0f, 50.0f, 1.0f, 121.68106842041015625f, 117.15564727783203125f, 85.0f, 0.0f, 2000.0f, 100.0f,
      1.0f, 75.0f, 0.0f, 5000.0f, 75.0f, 50.0f, 1.0f, 2820.329345703125f, 50.0f,
      0.0f, 20.0f, 24.0f, 1.0f, 119.66358184814453125f, 4.31999969482421875f, 8.5911808013916015625f, 0.0f,
      2000.0f, 0.0f, 1.0f, 12.0f, 1.0f, 2194.745849609375f, -1.799999237060546875f, 12.84226512908935546875f,
      1.0f, 7073.875f, 12.0f },
    { 0.0f, 1.0f, 7.152557373046875e-7f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.400000095367432f, 0.0f, 56.0f, 0.0f,
      100.0f, 0.0f, -100.0f, 120.0f, 1.0f, 0.0f,
      0.0f, 20.0f, 50.0f, 1.0f, 66.24538421630859f, 123.9402389526367f, 35.94981002807617f, 0.0f, 2000.0f,
      100.0f, 1.0f, 75.0f, 0.0f, 5000.0f, 75.0f, 87.41075134277344f, 1.0f, 2291.69775390625f,
      43.44532012939453f,
      0.0f, 20.0f, 24.0f, 0.0f, 200.0f, 0.0f, 12.0f, 0.0f, 2000.0f, 0.0f, 1.0f, 12.0f, 0.0f, 2000.0f, 0.0f,
      12.0f, 1.0f, 3675.7490234375f, 7.171607494354248f },
    { 0.0f, 1.0f, 0.0f, 0.0f, 7.152557373046875e-7f, 0.0f, 0.0f, 13.0f, 2.700000047683716f, 0.0f, 71.0f, 0.0f,
      100.0f, 0.0f, 35.00000381469727f, 76.19999694824219f, 1.0f, 0.0f,
      0.0f, 20.0f, 50.0f, 0.0f, 200.0f, 100.0f, 50.0f, 1.0f, 1567.700439453125f, 170.6255035400391f,
      3.109375f, 75.0f, 0.0f, 5000.0f, 75.0f, 50.0f, 1.0f, 3500.0f, 45.57793045043945f,
      1.0f, 48.58570098876953f, 6.55593729019165f, 0.0f, 200.0f, 0.0f, 12.0f, 1.0f, 1188.666748046875f,
      2.845361709594727f, 1.8203125f, 12.0f, 0.0f, 2000.0f, 0.0f, 12.0f, 1.0f, 3207.2490234375f,
      4.947069644927979f },
} };

void setProgram(BaseAudioProcessor& processor, int program)
{
    for (int id = 0; id < 56; ++id)
        if (processor.hasParameter(id))
            processor.setParameterValue(id, programs[std::size_t(program)][std::size_t(id)], nullptr, false);
}

void BM_EngineAgainstJuceReverb(benchmark::State& state)
{
    const int program = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    bench::JuceReverbReference reference(blockSize);
    const int blocksPerSecond = reference.getBlocksPerSecond();
    state.SetLabel(programNames[program]);

    // As the host bridge does around every processing call.
    const juce::ScopedNoDenormals noDenormals;

    Reverberation engine(false);
    engine.getRandomReverb().setNoiseSeed(1);
    setProgram(engine, program);
    engine.setFormat(bench::stereo(), bench::stereo());

    // Warm up: caches, transform plans, the first state update and the rebuild it starts.
    auto runSecond = [&] {
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            Signal32 block(2, blockSize, 0.01f);
            benchmark::DoNotOptimize(engine.process(block, false));
        }
    };
    runSecond();
    while (engine.isRebuildPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runSecond();

    std::int64_t heapCalls = 0;
    long systemCalls = 0, timedBlocks = 0;
    std::vector<Signal32> inputs(static_cast<std::size_t>(blocksPerSecond));
    for (auto _ : state)
    {
        // The host bridge hands the engine a new signal per block; make them before the clock runs.
        for (auto& input : inputs)
        {
            input = Signal32(2, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    input.getWritePointer(c)[i] = reference.nextNoiseSample();
        }

        double ourSecond = 0.0;
        for (const Signal32& input : inputs)
        {
            reference.copyToReference(input);

            const auto heapBefore = bench::countOperatorNewCalls();
            const auto systemBefore = zolt::vlib::getSystemAllocationCount();
            const auto start = bench::Clock::now();
            {
                const Signal32 output = engine.process(input, false);
                benchmark::DoNotOptimize(output.getReadPointer(0));
            }
            const double ours = bench::secondsSince(start);
            heapCalls += bench::countOperatorNewCalls() - heapBefore;
            systemCalls += long(zolt::vlib::getSystemAllocationCount() - systemBefore);
            ++timedBlocks;

            reference.processReference();
            reference.addOurBlock(ours);
            ourSecond += ours;
        }
        state.SetIterationTime(ourSecond);
    }
    reference.report(state);
    state.counters["heap_per_block"] = double(heapCalls) / double(timedBlocks);
    state.counters["system_per_block"] = double(systemCalls) / double(timedBlocks);
}

BENCHMARK(BM_EngineAgainstJuceReverb)
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 64, 256, 1024 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The 99.9th percentile over the mean.
double p999ToMean(std::vector<double> times)
{
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    std::sort(times.begin(), times.end());
    return times[times.size() - 1 - times.size() / 1000] / mean;
}

void BM_EngineEvenLoad(benchmark::State& state)
{
    const int program = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    constexpr int runs = 5;
    const int warmUpBlocks = int(2 * bench::sampleRate) / blockSize;
    const int blocks = int(10 * bench::sampleRate) / blockSize;
    state.SetLabel(programNames[program]);
    const juce::ScopedNoDenormals noDenormals;

    std::vector<Signal32> inputs(static_cast<std::size_t>(warmUpBlocks + blocks));
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    for (auto& input : inputs)
    {
        input = Signal32(2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.getWritePointer(c)[i] = noise(random);
    }

    std::vector<double> least(static_cast<std::size_t>(blocks), 1.0), rawRatios;
    for (auto _ : state)
    {
        for (int run = 0; run < runs; ++run)
        {
            Reverberation engine(false);
            engine.setNonRealtime(true);
            engine.getRandomReverb().setNoiseSeed(1);
            setProgram(engine, program);
            engine.setFormat(bench::stereo(), bench::stereo());
            for (int b = 0; b < warmUpBlocks; ++b)
                benchmark::DoNotOptimize(engine.process(inputs[std::size_t(b)], false));

            std::vector<double> times(static_cast<std::size_t>(blocks));
            for (int b = 0; b < blocks; ++b)
            {
                const auto start = bench::Clock::now();
                {
                    const Signal32 output = engine.process(inputs[std::size_t(warmUpBlocks + b)], false);
                    benchmark::DoNotOptimize(output.getReadPointer(0));
                }
                times[std::size_t(b)] = bench::secondsSince(start);
                least[std::size_t(b)] = std::min(least[std::size_t(b)], times[std::size_t(b)]);
            }
            rawRatios.push_back(p999ToMean(times));
        }
        state.SetIterationTime(std::accumulate(least.begin(), least.end(), 0.0));
    }

    const double mean = std::accumulate(least.begin(), least.end(), 0.0) / double(blocks);
    state.counters["p999_to_mean"] = p999ToMean(least);
    state.counters["worst_to_mean"] = *std::max_element(least.begin(), least.end()) / mean;
    std::sort(rawRatios.begin(), rawRatios.end());
    state.counters["raw_p999_to_mean"] = rawRatios[rawRatios.size() / 2];

    // A loop of dependent multiplications as long as the mean block, timed the same way.
    auto timeLoop = [](long count) {
        const auto start = bench::Clock::now();
        float x = 1.0f;
        for (long i = 0; i < count; ++i)
            x = x * 0.999999f + 1e-7f;
        benchmark::DoNotOptimize(x);
        return bench::secondsSince(start);
    };
    constexpr long calibration = 1L << 20;
    const long count = std::max(1L, long(double(calibration) * mean / std::max(timeLoop(calibration), 1e-9)));
    std::vector<double> machine(static_cast<std::size_t>(blocks));
    for (auto& time : machine)
        time = timeLoop(count);
    state.counters["machine_p999_to_mean"] = p999ToMean(machine);
}

BENCHMARK(BM_EngineEvenLoad)
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 64, 256 } })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double wallSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

juce::AudioProcessor* makePlugIn(int program)
{
    auto* plugIn = createPluginFilter();
    if (auto* wrapper = dynamic_cast<zolt::ProcessorWrapper*>(plugIn))
        wrapper->getBaseAudioProcessor()->setParameterValue(TamberlynBasicProcessor::programParameterId,
                                                            float(program), nullptr, true);
    plugIn->setPlayConfigDetails(2, 2, bench::sampleRate, 512);
    return plugIn;
}

// Pages the process touched for the first time: each is a page fault, costly on virtual machines.
long pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct PreparationTimes
{
    double make = 0.0, wall = 0.0, thread = 0.0, faults = 0.0;
};

PreparationTimes prepareNewPlugIn(int program, std::unique_ptr<juce::AudioProcessor>& plugIn)
{
    PreparationTimes times;
    const double madeFrom = wallSeconds();
    plugIn.reset(makePlugIn(program));
    times.make = wallSeconds() - madeFrom;
    const double wallStart = wallSeconds();
    const auto threadStart = bench::Clock::now();
    const long faultsBefore = pageFaults();
    plugIn->prepareToPlay(bench::sampleRate, 512);
    times.faults = double(pageFaults() - faultsBefore);
    times.thread = bench::secondsSince(threadStart);
    times.wall = wallSeconds() - wallStart;
    return times;
}

// This program, run again with this variable set, prepares one instance first thing and prints its times.
constexpr const char* firstPreparationVariable = "ZOLT_BENCH_FIRST_PREPARATION";
constexpr const char* firstPreparationMarker = "first-preparation";

void BM_FirstPreparationOfProcess(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> plugIn;
    PreparationTimes times;
    for (auto _ : state)
        times = prepareNewPlugIn(std::atoi(std::getenv(firstPreparationVariable)), plugIn);
    std::printf("%s %.6f %.6f %.6f %.0f\n", firstPreparationMarker, times.make, times.wall, times.thread, times.faults);
}

// Registered only in the processes that BM_EnginePreparation starts, so that it runs before anything else.
const bool firstPreparationRegistered = std::getenv(firstPreparationVariable) != nullptr
                                        && benchmark::RegisterBenchmark("BM_FirstPreparationOfProcess",
                                                                        BM_FirstPreparationOfProcess)
                                               ->Iterations(1) != nullptr;

// The median times of the first preparation in `processes` new processes.
PreparationTimes firstPreparationInNewProcesses(int program, int processes)
{
    std::vector<PreparationTimes> runs;
    const std::string self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
    const std::string command = std::string(firstPreparationVariable) + "=" + std::to_string(program) + " '" + self
                                + "' --benchmark_filter=BM_FirstPreparationOfProcess 2>/dev/null";
    for (int p = 0; p < processes; ++p)
    {
        FILE* output = popen(command.c_str(), "r");
        if (output == nullptr)
            continue;
        char line[256];
        PreparationTimes times;
        while (std::fgets(line, sizeof(line), output) != nullptr)
            if (std::sscanf(line, "first-preparation %lf %lf %lf %lf", &times.make, &times.wall, &times.thread,
                            &times.faults)
                == 4)
                runs.push_back(times);
        pclose(output);
    }
    if (runs.empty())
        return {};
    const auto median = [&runs](double PreparationTimes::*field) {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back(run.*field);
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    return { median(&PreparationTimes::make), median(&PreparationTimes::wall), median(&PreparationTimes::thread),
             median(&PreparationTimes::faults) };
}

void BM_EnginePreparation(benchmark::State& state)
{
    const int program = static_cast<int>(state.range(0));
    state.SetLabel(programNames[program]);
    const juce::ScopedJuceInitialiser_GUI juce;

    const PreparationTimes first = firstPreparationInNewProcesses(program, 5);

    std::unique_ptr<juce::AudioProcessor> plugIn;
    double wall = 0.0, faults = 0.0;
    for (auto _ : state)
    {
        const PreparationTimes times = prepareNewPlugIn(program, plugIn);
        wall += times.wall;
        faults += times.faults;
        state.SetIterationTime(times.thread);
    }
    state.counters["wall_ms"] = 1e3 * wall / double(state.iterations());
    state.counters["page_faults"] = faults / double(state.iterations());
    state.counters["first_ms"] = 1e3 * first.wall;
    state.counters["first_thread_ms"] = 1e3 * first.thread;
    state.counters["first_make_ms"] = 1e3 * first.make;
    state.counters["first_page_faults"] = first.faults;
}

BENCHMARK(BM_EnginePreparation)->DenseRange(0, 3)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

std::int64_t bytesInUse()
{
    return zolt::vlib::getBytesInUse() + bench::countOperatorNewBytes();
}

// What making and keeping one more object costs, in MiB; the objects live until the benchmark ends.
template <typename Make>
double mebibytesOf(Make&& make, std::vector<std::shared_ptr<void>>& keep)
{
    const auto before = bytesInUse();
    keep.push_back(make());
    return double(bytesInUse() - before) / double(1 << 20);
}

void playOneSecond(BaseAudioProcessor& processor)
{
    const juce::ScopedNoDenormals noDenormals;
    bench::JuceReverbReference source(256);
    Signal32 block(2, 256);
    for (int b = 0; b < source.getBlocksPerSecond(); ++b)
    {
        source.fillWithNoise(block);
        benchmark::DoNotOptimize(processor.process(block, false));
    }
}

std::shared_ptr<Reverberation> makePlayingEngine(int program, int maximumBlockSize = 0)
{
    auto engine = std::make_shared<Reverberation>(false);
    setProgram(*engine, program);
    if (maximumBlockSize > 0)
        engine->setMaximumBlockSize(maximumBlockSize); // before the format, as the plug-in's prepareToPlay does
    engine->setFormat(bench::stereo(), bench::stereo());
    playOneSecond(*engine);
    while (engine->isRebuildPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the worker finishes the rebuild
    playOneSecond(*engine);                                     // and the engine takes it over
    return engine;
}

void BM_EngineMemory(benchmark::State& state)
{
    const int program = static_cast<int>(state.range(0));
    state.SetLabel(programNames[program]);

    std::vector<std::shared_ptr<void>> keep;
    double engine = 0.0, prepared = 0.0, spectral = 0.0, network = 0.0, early = 0.0;
    for (auto _ : state)
    {
        engine = mebibytesOf([&] { return makePlayingEngine(program); }, keep);
        prepared = mebibytesOf([&] { return makePlayingEngine(program, 1024); }, keep);
        spectral = mebibytesOf(
            [&] {
                auto reverb = std::make_shared<RandomReverb>();
                setProgram(*reverb, program);
                reverb->setFormat(bench::stereo(), bench::stereo());
                playOneSecond(*reverb);
                return reverb;
            },
            keep);
        network = mebibytesOf(
            [&] {
                auto reverb = std::make_shared<FdnReverb>();
                setProgram(*reverb, program);
                reverb->setFormat(bench::stereo(), bench::stereo());
                return reverb;
            },
            keep);
        auto lateReverb = std::make_shared<RandomReverb>();
        setProgram(*lateReverb, program);
        lateReverb->setFormat(bench::stereo(), bench::stereo());
        keep.push_back(lateReverb);
        early = mebibytesOf(
            [&] {
                auto reflections = std::make_shared<EarlyReflections>();
                reflections->setLateReverb(lateReverb.get());
                setProgram(*reflections, program);
                reflections->setFormat(bench::stereo(), bench::stereo());
                playOneSecond(*reflections);
                return reflections;
            },
            keep);
    }
    state.counters["engine_mib"] = engine;
    state.counters["prepared_mib"] = prepared;
    state.counters["spectral_mib"] = spectral;
    state.counters["network_mib"] = network;
    state.counters["early_mib"] = early;
    state.counters["rest_mib"] = engine - spectral - network - early;
}

// One iteration: the objects stay alive, so a second one would only add more of the same.
BENCHMARK(BM_EngineMemory)->DenseRange(0, 3)->Iterations(1);

} // namespace
