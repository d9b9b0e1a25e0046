// The memory the plug-in holds levels off: program changes every 10 ms, rendered faster than real time as a
// host exporting a busy automation lane renders them, leave the process holding after a minute of them what
// it held after ten seconds. Each change makes the engine's update worker build and retire early reflections,
// a dispersion filter and the late reverb's curves; what the audio thread lets go of goes through the deferred
// release; none of it may pile up.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zolt::testing
{
namespace
{
// What the C library's allocator has handed out and not taken back, in bytes: every module's heap, the signal
// library's blocks among them.
std::int64_t heapInUse()
{
    const auto info = mallinfo2();
    return std::int64_t(info.uordblks) + std::int64_t(info.hblkhd);
}

TEST(HostedTamberlynBasicMemory, LevelsOffUnderProgramChangesEvery10Milliseconds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine and reports none of it";
#endif
    const PrivateUserFolders folders;
    constexpr double rate = 44100.0;
    constexpr int blockSize = 64;
    juce::String error;
    auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, blockSize, error);
    ASSERT_NE(instance, nullptr) << error;
    auto* program = findParameter(*instance, "Program");
    ASSERT_NE(program, nullptr);
    instance->prepareToPlay(rate, blockSize);
    PlayingTransport transport(rate);
    instance->setPlayHead(&transport);

    // Seconds of audio at which the memory is read.
    const double readings[] = { 10.0, 20.0, 30.0, 40.0, 50.0, 60.0 };
    std::int64_t inUse[std::size(readings)] = {};
    std::atomic<bool> done { false };
    std::thread audio([&] {
        const auto noise = makeTestSignal(TestSignal::noise, 2, blockSize, rate);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        std::int64_t processed = 0;
        double due = 0.0;
        int next = 0;
        for (std::size_t reading = 0; reading < std::size(readings);)
        {
            const double time = double(processed) / rate;
            if (time >= due)
            {
                program->setValueNotifyingHost(float(++next % 4) / 3.0f);
                due += 0.01;
            }
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, noise, c, 0, blockSize);
            instance->processBlock(buffer, midi);
            transport.advance(blockSize);
            processed += blockSize;
            if (double(processed) / rate >= readings[reading])
            {
                // Read once the last change has settled: half a second without a change at the pace of real
                // time, in which the worker finishes and the engine swaps in what it made, then time for the
                // deferred release to drop what the swap retired.
                const auto start = std::chrono::steady_clock::now();
                for (int b = 0; b < int(0.5 * rate) / blockSize; ++b)
                {
                    std::this_thread::sleep_until(start + std::chrono::duration<double>(b * blockSize / rate));
                    instance->processBlock(buffer, midi);
                    transport.advance(blockSize);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                inUse[reading++] = heapInUse();
            }
        }
        done = true;
    });
    while (!done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    audio.join();
    instance->setPlayHead(nullptr);

    for (std::size_t i = 0; i < std::size(readings); ++i)
        std::cout << readings[i] << " s: " << inUse[i] << " bytes in use\n";
    // Within the usual flutter of a heap whose threads come and go: no growth with the number of changes.
    EXPECT_LT(inUse[std::size(readings) - 1] - inUse[0], 256 * 1024)
        << "after 10 s " << inUse[0] << " bytes, after 60 s " << inUse[std::size(readings) - 1];
}
} // namespace
} // namespace zolt::testing
