// The hosted plug-in on a host's audio thread makes no heap call, neither allocation nor free, in any phase:
// the first blocks after preparing at 44.1, 48 and 96 kHz; blocks of any size up to the prepared maximum; Mix
// changed before every block and Program every quarter of a second by host automation, which a playing VST 3
// host delivers inside the process call; Program clicked in the open editor meanwhile; the editor opened and
// closed while audio runs (its level meter then receives every output block). The audio thread is a thread
// of its own, as in a host; the test's main thread is the message thread.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"
#include "support/AllocationCounter.h"
#include "tools/hosting/EditorWindow.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace zolt::testing
{
namespace
{
juce::Rectangle<int> programButton(int program)
{
    return { 16 + 120 * program, 56, 120, 28 };
}

class HostedTamberlynBasicRealTime : public ::testing::TestWithParam<bool>
{
};

TEST_P(HostedTamberlynBasicRealTime, NoHeapCallOnTheAudioThreadWhateverTheHostAndTheUserDo)
{
    const bool withEditor = GetParam();
    const PrivateUserFolders folders;
    constexpr int maximumBlockSize = 1024;
    juce::String error;
    auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), 48000.0, maximumBlockSize, error);
    ASSERT_NE(instance, nullptr) << error;
    auto* program = findParameter(*instance, "Program");
    auto* mix = findParameter(*instance, "Mix");
    ASSERT_TRUE(program != nullptr && mix != nullptr);

    // What the host's own code does around the call is not the plug-in's doing.
    AllocationCounter heap;
    ASSERT_TRUE(heap.countOnlyFrom(juce::File(ZOLT_TAMBERLYN_BASIC_MODULE).getFileName().toStdString()));

    std::unique_ptr<EditorWindow> editor;
    const auto openEditor = [&] {
        editor = std::make_unique<EditorWindow>(*instance);
        ASSERT_TRUE(editor->isOpen());
        ASSERT_TRUE(dispatchUntil([&] { return !editor->getPlugInWindowBounds().isEmpty(); }));
    };
    if (withEditor)
    {
        ASSERT_TRUE(EditorWindow::isDisplayAvailable()) << "the editor case needs the suite's X server";
        ignoreXErrors();
        openEditor();
    }

    int calls = 0;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE(rate);
        instance->releaseResources();
        PlayingTransport transport(rate);
        instance->setPlayHead(&transport);
        instance->prepareToPlay(rate, maximumBlockSize);

        // The audio thread, from the first block after preparing.
        std::atomic<bool> done{ false };
        std::atomic<bool> finite{ true };
        std::thread audio([&] {
            std::mt19937 random(11);
            std::uniform_int_distribution<int> blockSize(1, maximumBlockSize);
            std::uniform_real_distribution<float> value(0.0f, 1.0f);
            const auto noise = makeTestSignal(TestSignal::noise, 2, maximumBlockSize, rate);
            juce::AudioBuffer<float> buffer(2, maximumBlockSize);
            juce::MidiBuffer midi;
            const int programInterval = int(rate / 4);
            int untilProgramChange = 0;
            // At most four times as fast as real time, so that the editor's meter keeps up with the blocks.
            const auto start = std::chrono::steady_clock::now();
            for (int processed = 0; processed < int(6 * rate);)
            {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(processed / rate / 4.0));
                const int n = blockSize(random);
                mix->setValueNotifyingHost(value(random));
                if (untilProgramChange <= 0)
                {
                    program->setValueNotifyingHost(float(random() % 4) / 3.0f);
                    untilProgramChange = programInterval;
                }
                buffer.setSize(2, n, false, false, true);
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom(c, 0, noise, c, 0, n);
                {
                    const AllocationCounter::Scope counting(heap);
                    instance->processBlock(buffer, midi);
                }
                transport.advance(n);
                ++calls;
                if (!isFinite(buffer))
                    finite = false;
                processed += n;
                untilProgramChange -= n;
            }
            done = true;
        });

        // The message thread: the editor's timers, its meter's among them, and the user's clicks on the program
        // buttons; halfway through, the editor is closed and opened again.
        int round = 0;
        while (!done.load())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            if (editor != nullptr && ++round % 10 == 0)
                editor->click(programButton((round / 10) % 4).getCentre());
            if (editor != nullptr && round == 40)
            {
                editor.reset();
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
                openEditor();
            }
        }
        audio.join();
        EXPECT_TRUE(finite.load());
        instance->setPlayHead(nullptr);
    }
    EXPECT_GT(calls, 0);
    EXPECT_EQ(heap.getHeapCalls(), 0) << calls << " calls: " << heap.describe();
}

INSTANTIATE_TEST_SUITE_P(Editor, HostedTamberlynBasicRealTime, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Open" : "Closed"; });
} // namespace
} // namespace zolt::testing
