// Every phase a host takes the plug-in through, one row each: the built bundle on an audio thread of its own,
// as a host runs it, makes no heap call there (no allocation and no free, through any of the C library's
// functions or any form of operator new and delete), for the first instance in the process and for a later one.
// The other thread meanwhile is the message thread: it dispatches, makes the edits of rows that have them and,
// in the Open variant, runs the editor with its timers.

#include "plugin/DirectVst3Host.h"
#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"
#include "support/AllocationCounter.h"
#include "tools/hosting/EditorWindow.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace zolt::testing
{
namespace
{
// How the audio thread goes through the blocks: at the pace of real time, as a host playing, or as fast as it
// can, as a host exporting (still in real-time mode: the plug-in is not told it renders offline).
enum class Pace
{
    realTime,
    fast
};

// What the audio thread does before each block: block is its index, time the position in seconds.
using BeforeBlock = std::function<void(int block, double time)>;
// What the message thread does in each round of its loop (about every 10 ms) while the audio runs.
using OnMessageThread = std::function<void(double time)>;

// One instance loaded through the framework's VST 3 hosting, its heap calls counted on the audio thread, and
// the message thread's part around it.
class Session
{
public:
    Session(juce::AudioPluginInstance& plugIn, AllocationCounter& counter, bool withEditor)
        : instance(plugIn), heap(counter), editorWanted(withEditor)
    {
    }

    juce::AudioPluginInstance& instance;
    AllocationCounter& heap;

    juce::AudioProcessorParameter& parameter(const char* name)
    {
        auto* found = findParameter(instance, name);
        if (found == nullptr)
            throw std::runtime_error(std::string("no parameter ") + name);
        return *found;
    }

    // The host's preparation, on the message thread; the editor opens after the first one.
    void prepare(double rate, int maximumBlock)
    {
        instance.releaseResources();
        instance.prepareToPlay(rate, maximumBlock);
        sampleRate = rate;
        maximumBlockSize = maximumBlock;
        if (editorWanted && editor == nullptr)
        {
            editor = std::make_unique<EditorWindow>(instance);
            if (!editor->isOpen() || !dispatchUntil([&] { return !editor->getPlugInWindowBounds().isEmpty(); }))
                throw std::runtime_error("the editor did not open");
        }
    }

    // Plays `seconds` of noise. Block sizes come from blockSize (called with the block's index); with playing,
    // the host's transport plays, so that parameter changes set in beforeBlock reach the plug-in inside the next
    // process call, as host automation does. Heap calls count only inside the process calls.
    void play(double seconds, Pace pace, const std::function<int(int)>& blockSize, bool playing = false,
              const BeforeBlock& beforeBlock = {}, const OnMessageThread& onMessageThread = {})
    {
        PlayingTransport transport(sampleRate);
        instance.setPlayHead(playing ? &transport : nullptr);
        std::atomic<bool> done { false };
        std::atomic<double> position { 0.0 };
        std::thread audio([&] {
            const auto noise = makeTestSignal(TestSignal::noise, 2, maximumBlockSize, sampleRate);
            juce::AudioBuffer<float> buffer(2, maximumBlockSize);
            juce::MidiBuffer midi;
            const auto start = std::chrono::steady_clock::now();
            std::int64_t processed = 0;
            for (int block = 0; processed < std::int64_t(seconds * sampleRate); ++block)
            {
                const double time = double(processed) / sampleRate;
                if (pace == Pace::realTime)
                    std::this_thread::sleep_until(start + std::chrono::duration<double>(time));
                const int n = std::clamp(blockSize(block), 1, maximumBlockSize);
                if (beforeBlock)
                    beforeBlock(block, time);
                buffer.setSize(2, n, false, false, true);
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom(c, 0, noise, c, 0, n);
                {
                    const AllocationCounter::Scope counting(heap);
                    instance.processBlock(buffer, midi);
                }
                if (!isFinite(buffer))
                    finite = false;
                transport.advance(n);
                processed += n;
                position = double(processed) / sampleRate;
                ++calls;
            }
            done = true;
        });
        while (!done.load())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
            if (onMessageThread)
                onMessageThread(position.load());
            if (editor != nullptr && ++rounds % 25 == 0)
                editor->click({ 16 + 120 * ((rounds / 25) % 4) + 60, 70 }); // the program buttons, in turn
        }
        audio.join();
        instance.setPlayHead(nullptr);
    }

    int calls = 0;
    bool finite = true;

private:
    bool editorWanted;
    std::unique_ptr<EditorWindow> editor;
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    int rounds = 0;
};

std::function<int(int)> fixedBlocks(int size)
{
    return [size](int) { return size; };
}

// Uniformly distributed sizes from 1 to the largest, as a host that splits its cycles at automation points and
// loop ends makes them.
std::function<int(int)> randomBlocks(int largest, unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [random, largest](int) { return std::uniform_int_distribution<int>(1, largest)(*random); };
}

float programValue(int program)
{
    return float(program) / 3.0f;
}

// Steps Program through the four programs whenever `interval` seconds of audio have passed since the last step.
class ProgramWalk
{
public:
    ProgramWalk(juce::AudioProcessorParameter& programParameter, double intervalSeconds)
        : program(programParameter), interval(intervalSeconds)
    {
    }

    void operator()(double time)
    {
        if (time < due)
            return;
        program.setValueNotifyingHost(programValue(++next % 4));
        due = time + interval;
    }

private:
    juce::AudioProcessorParameter& program;
    double interval;
    double due = 0.0;
    int next = 0;
};

struct Phase
{
    const char* name;
    std::function<void(Session&)> run;
};

void PrintTo(const Phase& phase, std::ostream* os)
{
    *os << phase.name;
}

const Phase phases[] = {
    { "SteadyPlaying",
      [](Session& s) {
          s.prepare(48000.0, 512);
          s.play(4.0, Pace::fast, fixedBlocks(512));
      } },
    { "FirstBlocksAfterPreparing",
      [](Session& s) {
          for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
              for (const int block : { 32, 64, 128, 256, 512, 1024, 2048, 4096 })
              {
                  s.prepare(rate, block);
                  s.play(0.3, Pace::fast, fixedBlocks(block));
              }
      } },
    { "PreparingAgainForOtherBlockSizesAndRates",
      [](Session& s) {
          const std::pair<double, int> preparations[] = { { 48000.0, 1024 }, { 48000.0, 256 },  { 48000.0, 2048 },
                                                          { 44100.0, 512 },  { 96000.0, 4096 }, { 192000.0, 32 },
                                                          { 44100.0, 64 },   { 48000.0, 1024 } };
          int round = 0;
          for (const auto& [rate, block] : preparations)
          {
              s.prepare(rate, block);
              auto& program = s.parameter("Program");
              const int next = ++round % 4;
              s.play(0.6, Pace::fast, fixedBlocks(block), true, [&program, next](int b, double) {
                  if (b == 2)
                      program.setValueNotifyingHost(programValue(next));
              });
          }
      } },
    { "BlockSizesThatChangeEveryBlock",
      [](Session& s) {
          s.prepare(48000.0, 1024);
          auto& program = s.parameter("Program");
          auto& mix = s.parameter("Mix");
          s.play(4.0, Pace::fast, randomBlocks(1024, 3), true, [&](int b, double) {
              mix.setValueNotifyingHost(float(b % 100) / 100.0f);
              if (b % 40 == 0)
                  program.setValueNotifyingHost(programValue((b / 40) % 4));
          });
      } },
    { "ProgramAndMixAsEdits",
      [](Session& s) {
          for (const int block : { 32, 64, 512 })
          {
              s.prepare(48000.0, block);
              auto& program = s.parameter("Program");
              auto& mix = s.parameter("Mix");
              int edits = 0;
              s.play(2.0, Pace::realTime, fixedBlocks(block), false, {}, [&](double) {
                  mix.setValueNotifyingHost(float(edits % 10) / 10.0f);
                  if (++edits % 15 == 0)
                      program.setValueNotifyingHost(programValue((edits / 15) % 4));
              });
          }
      } },
    { "ProgramAndMixAsHostAutomation",
      [](Session& s) {
          for (const int block : { 32, 64, 512 })
          {
              s.prepare(48000.0, block);
              auto& mix = s.parameter("Mix");
              ProgramWalk programs(s.parameter("Program"), 0.15);
              s.play(2.0, Pace::realTime, fixedBlocks(block), true, [&](int b, double time) {
                  mix.setValueNotifyingHost(float(b % 7) / 7.0f);
                  programs(time);
              });
          }
      } },
    { "ProgramEvery10MillisecondsInRealTime",
      [](Session& s) {
          s.prepare(48000.0, 256);
          ProgramWalk programs(s.parameter("Program"), 0.01);
          s.play(4.0, Pace::realTime, fixedBlocks(256), true, [&](int, double time) { programs(time); });
      } },
    { "ProgramEvery10MillisecondsFasterThanRealTime",
      [](Session& s) {
          for (const int block : { 64, 480 })
          {
              s.prepare(44100.0, block);
              ProgramWalk programs(s.parameter("Program"), 0.01);
              s.play(10.0, Pace::fast, fixedBlocks(block), true, [&](int, double time) { programs(time); });
          }
      } },
    { "BypassSwitchedWhilePlaying",
      [](Session& s) {
          s.prepare(48000.0, 512);
          auto* bypass = s.instance.getBypassParameter();
          ASSERT_NE(bypass, nullptr);
          auto& program = s.parameter("Program");
          s.play(4.0, Pace::realTime, randomBlocks(512, 5), true, [&](int b, double) {
              if (b % 30 == 0)
                  bypass->setValueNotifyingHost((b / 30) % 2 == 0 ? 1.0f : 0.0f);
              if (b % 45 == 0)
                  program.setValueNotifyingHost(programValue((b / 45) % 4));
          });
          bypass->setValueNotifyingHost(0.0f);
      } },
};

class HostedTamberlynBasicAudioThread : public ::testing::TestWithParam<std::tuple<Phase, bool>>
{
};

TEST_P(HostedTamberlynBasicAudioThread, MakesNoHeapCall)
{
    const auto& [phase, withEditor] = GetParam();
    const PrivateUserFolders folders;
    if (withEditor)
    {
        ASSERT_TRUE(EditorWindow::isDisplayAvailable()) << "the editor case needs the suite's X server";
        ignoreXErrors();
    }

    // The first instance in the process, then a second one beside it.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (const char* which : { "first instance", "second instance" })
    {
        SCOPED_TRACE(which);
        juce::String error;
        instances.push_back(loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), 48000.0, 512, error));
        ASSERT_NE(instances.back(), nullptr) << error;

        // What the host's own code does around the call is not the plug-in's doing.
        AllocationCounter heap;
        ASSERT_TRUE(heap.countOnlyFrom(juce::File(ZOLT_TAMBERLYN_BASIC_MODULE).getFileName().toStdString()));
        {
            Session session(*instances.back(), heap, withEditor);
            phase.run(session);
            EXPECT_GT(session.calls, 0);
            EXPECT_TRUE(session.finite);
            EXPECT_EQ(heap.getHeapCalls(), 0) << session.calls << " calls: " << heap.describe();
        }
    }
}

// A DAW's automation reaches the plug-in as points inside the process call: several per parameter and block, at
// their sample offsets, in blocks of any size. Driven through the plug-in's own VST 3 interfaces, as a DAW does.
TEST(HostedTamberlynBasicAudioThreadPoints, ProgramAndMixAsVst3PointsInsideProcessMakeNoHeapCall)
{
    const PrivateUserFolders folders;
    constexpr double rate = 48000.0;
    constexpr int maximumBlockSize = 1024;
    const auto bundle = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE);
    std::vector<std::unique_ptr<DirectVst3Instance>> instances;
    for (const char* which : { "first instance", "second instance" })
    {
        SCOPED_TRACE(which);
        instances.push_back(std::make_unique<DirectVst3Instance>(bundle, rate, maximumBlockSize));
        auto& plugIn = *instances.back();
        ASSERT_TRUE(plugIn.ok());
        const auto program = plugIn.findParameter("Program");
        const auto mix = plugIn.findParameter("Mix");
        ASSERT_NE(program, Steinberg::Vst::kNoParamId);
        ASSERT_NE(mix, Steinberg::Vst::kNoParamId);

        AllocationCounter heap;
        ASSERT_TRUE(heap.countOnlyFrom(juce::File(ZOLT_TAMBERLYN_BASIC_MODULE).getFileName().toStdString()));
        std::atomic<bool> done { false };
        int calls = 0;
        std::thread audio([&] {
            std::mt19937 random(17);
            std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
            const auto start = std::chrono::steady_clock::now();
            std::int64_t processed = 0;
            for (int block = 0; processed < std::int64_t(4.0 * rate); ++block)
            {
                const int n = std::uniform_int_distribution<int>(1, maximumBlockSize)(random);
                std::this_thread::sleep_until(start + std::chrono::duration<double>(double(processed) / rate));
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < n; ++k)
                        plugIn.getChannel(c)[k] = sample(random);
                // Mix ramps through three points in every block; Program changes twice in every tenth block.
                std::vector<DirectVst3Instance::Point> points { { mix, 0, double(block % 10) / 10.0 },
                                                                { mix, n / 2, double(block % 10) / 10.0 + 0.05 },
                                                                { mix, n - 1, double(block % 10) / 10.0 + 0.1 } };
                if (block % 10 == 0)
                {
                    points.push_back({ program, 0, double(block / 10 % 4) / 3.0 });
                    points.push_back({ program, n - 1, double((block / 10 + 1) % 4) / 3.0 });
                }
                {
                    const AllocationCounter::Scope counting(heap);
                    plugIn.process(n, points);
                }
                processed += n;
                ++calls;
            }
            done = true;
        });
        while (!done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        audio.join();
        EXPECT_GT(calls, 0);
        EXPECT_EQ(heap.getHeapCalls(), 0) << calls << " calls: " << heap.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, HostedTamberlynBasicAudioThread,
                         ::testing::Combine(::testing::ValuesIn(phases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Phase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_EditorOpen" : "_EditorClosed");
                         });
} // namespace
} // namespace zolt::testing
