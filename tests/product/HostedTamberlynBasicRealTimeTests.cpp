// The hosted plug-in on the host's audio thread: no heap allocation, whatever block sizes the host uses
// up to the prepared maximum, while the host changes Mix every block and Program every half second, with
// and without the editor open (its level meter then receives every output block).
//
// One allocation per call is JUCE 7.0.5's own: its VST 3 wrapper copies the input bus's channel map (a
// vector of two ints) in every process call, in a header the plug-in shares with JUCE's hosting code.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"
#include "support/AllocationCounter.h"
#include "tools/hosting/EditorWindow.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace zolt::testing
{
namespace
{
class HostedTamberlynBasicRealTime : public ::testing::TestWithParam<bool>
{
};

TEST_P(HostedTamberlynBasicRealTime, AllocatesOnlyJucesChannelMapWithAnyBlockSizeMixAndProgramChanges)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the signal library's pools are off under AddressSanitizer, so every signal block would count";
#endif
    const bool withEditor = GetParam();
    const PrivateUserFolders folders;
    constexpr double rate = 48000.0;
    constexpr int maximumBlockSize = 1024;
    juce::String error;
    auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, maximumBlockSize, error);
    ASSERT_NE(instance, nullptr) << error;
    instance->prepareToPlay(rate, maximumBlockSize);
    auto* program = findParameter(*instance, "Program");
    auto* mix = findParameter(*instance, "Mix");
    ASSERT_TRUE(program != nullptr && mix != nullptr);

    std::unique_ptr<EditorWindow> editor;
    if (withEditor)
    {
        ASSERT_TRUE(EditorWindow::isDisplayAvailable()) << "the editor case needs the suite's X server";
        editor = std::make_unique<EditorWindow>(*instance);
        ASSERT_TRUE(editor->isOpen());
        ASSERT_TRUE(dispatchUntil([&] { return !editor->getPlugInWindowBounds().isEmpty(); }));
    }

    std::mt19937 random(11);
    std::uniform_int_distribution<int> blockSize(1, maximumBlockSize);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const auto noise = makeTestSignal(TestSignal::noise, 2, maximumBlockSize, rate);
    juce::AudioBuffer<float> buffer(2, maximumBlockSize);
    juce::MidiBuffer midi;

    // What the host's own code allocates around the call is not the plug-in's doing.
    AllocationCounter allocations;
    ASSERT_TRUE(allocations.countOnlyFrom(juce::File(ZOLT_TAMBERLYN_BASIC_MODULE).getFileName().toStdString()));
    const int programInterval = int(rate / 2);
    int untilProgramChange = 0;
    int calls = 0;
    for (int processed = 0; processed < int(30 * rate);)
    {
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
            const AllocationCounter::Scope counting(allocations);
            instance->processBlock(buffer, midi);
        }
        ++calls;
        ASSERT_TRUE(isFinite(buffer));
        processed += n;
        untilProgramChange -= n;
        if (editor != nullptr && calls % 16 == 0)
            dispatchPendingMessages(); // the editor's timers, its meter's among them, run between blocks
    }
    constexpr int channelMapBytes = 2 * sizeof(int);
    EXPECT_EQ(allocations.getCount(), calls) << allocations.describe();
    EXPECT_EQ(allocations.getBytes(), std::int64_t(calls) * channelMapBytes) << allocations.describe();
}

INSTANTIATE_TEST_SUITE_P(Editor, HostedTamberlynBasicRealTime, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Open" : "Closed"; });
} // namespace
} // namespace zolt::testing
