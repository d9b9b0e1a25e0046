#include "processing/ExampleProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace zolt::audio;
using zolt::audio::testing::ExampleProcessor;

namespace
{
// Calls an action from inside a notification.
class ActingListener : public BaseAudioProcessor::Listener
{
public:
    ActingListener(std::vector<int>& log, int tag) : calls(log), number(tag) {}

    void parameterChanged(int, float, void*) override
    {
        calls.push_back(number);
        if (action)
            action();
    }

    std::function<void()> action;

private:
    std::vector<int>& calls;
    int number;
};

// Where a listener of the concurrency test writes; outlives the listener, so that a late call is counted
// instead of touching freed memory unnoticed.
struct Probe
{
    std::atomic<int> calls{ 0 };
    std::atomic<bool> removed{ false };
    std::atomic<int> callsAfterRemoval{ 0 };
};

class ProbeListener : public BaseAudioProcessor::Listener
{
public:
    explicit ProbeListener(Probe& p) : probe(p) {}

    void parameterChanged(int, float, void*) override
    {
        probe.calls.fetch_add(1);
        // Some work, as an editor posting a message does; the call must be over before removal returns.
        for (int i = 0; i < 1000; ++i)
            ownCalls.fetch_add(1, std::memory_order_relaxed);
        if (probe.removed.load())
            probe.callsAfterRemoval.fetch_add(1);
    }

private:
    Probe& probe;
    std::atomic<int> ownCalls{ 0 }; // touched by every call, as an editor touches itself
};
} // namespace

TEST(ListenerListTest, AListenerRemovedWhileAnotherThreadNotifiesIsNeverCalledAfterwards)
{
    ExampleProcessor processor;
    std::atomic<bool> stop{ false };

    // Host automation on the audio thread: every call changes the value and notifies every listener.
    std::thread audio(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
                processor.setParameterValue(ExampleProcessor::mixId, (i % 2) ? 10.0f : 90.0f, nullptr, true);
        });

    // Editors opening and closing on the message thread, some of them beside a long-lived listener so that
    // removals also happen in the middle of the list.
    constexpr int rounds = 2000;
    std::vector<Probe> probes(rounds);
    Probe residentProbe;
    ProbeListener resident(residentProbe);

    for (int round = 0; round < rounds; ++round)
    {
        auto& probe = probes[static_cast<size_t>(round)];
        auto listener = std::make_unique<ProbeListener>(probe);
        processor.addListener(listener.get());
        if (round % 3 == 0)
            processor.addListener(&resident);

        // Removal races with a walk only once the audio thread has seen the listener.
        while (probe.calls.load() == 0)
            std::this_thread::yield();

        processor.removeListener(listener.get());
        probe.removed.store(true);
        listener.reset();
        if (round % 3 == 0)
            processor.removeListener(&resident);
    }

    stop.store(true);
    audio.join();

    int late = 0;
    for (const auto& probe : probes)
        late += probe.callsAfterRemoval.load();
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(processor.processorListeners.isEmpty());
}

TEST(ListenerListTest, ListenersMayRemoveThemselvesAndOthersDuringANotification)
{
    ExampleProcessor processor;
    std::vector<int> log;
    ActingListener first(log, 1), second(log, 2), third(log, 3);
    processor.addListener(&first);
    processor.addListener(&second);
    processor.addListener(&third);

    // The first takes the third out of the running walk; the second leaves by itself.
    first.action = [&] { processor.removeListener(&third); };
    second.action = [&] { processor.removeListener(&second); };

    processor.setParameterValue(ExampleProcessor::mixId, 10.0f, nullptr, true);
    EXPECT_EQ(log, (std::vector<int>{ 1, 2 }));

    first.action = nullptr;
    processor.setParameterValue(ExampleProcessor::mixId, 20.0f, nullptr, true);
    EXPECT_EQ(log, (std::vector<int>{ 1, 2, 1 }));
    processor.removeListener(&first);
}

TEST(ListenerListTest, RegistrationOrderSurvivesManyAdditionsAndRemovals)
{
    ExampleProcessor processor;
    std::vector<int> log;
    std::vector<std::unique_ptr<ActingListener>> listeners;
    for (int i = 0; i < 60; ++i)
        listeners.push_back(std::make_unique<ActingListener>(log, i));

    std::vector<int> expected;
    for (int i = 0; i < 40; ++i)
        processor.addListener(listeners[static_cast<size_t>(i)].get());
    for (int i = 0; i < 40; ++i)
        if (i % 2 == 0)
            processor.removeListener(listeners[static_cast<size_t>(i)].get());
        else
            expected.push_back(i);
    // Added during a walk: not called by that walk, called by the next one.
    listeners[40]->action = [&] { processor.addListener(listeners[41].get()); };
    processor.addListener(listeners[40].get());
    expected.push_back(40);

    processor.setParameterValue(ExampleProcessor::mixId, 10.0f, nullptr, true);
    EXPECT_EQ(log, expected);

    listeners[40]->action = nullptr;
    for (int i = 42; i < 60; ++i)
        processor.addListener(listeners[static_cast<size_t>(i)].get());
    expected.push_back(41);
    for (int i = 42; i < 60; ++i)
        expected.push_back(i);

    log.clear();
    processor.setParameterValue(ExampleProcessor::mixId, 20.0f, nullptr, true);
    EXPECT_EQ(log, expected);

    for (auto& listener : listeners)
        processor.removeListener(listener.get());
    EXPECT_TRUE(processor.processorListeners.isEmpty());
}

TEST(ListenerListTest, AListThatWasEmptiedCallsWhatIsAddedAfterwards)
{
    // An empty list skips its walks; the count behind that must follow every addition and removal.
    ExampleProcessor processor;
    std::vector<int> log;
    ActingListener once(log, 1), twice(log, 2);
    float mix = 0.0f;
    const auto notify = [&] {
        log.clear();
        mix += 10.0f; // a new value each time, so that every set notifies
        processor.setParameterValue(ExampleProcessor::mixId, mix, nullptr, true);
        return log;
    };

    EXPECT_EQ(notify(), std::vector<int>{});
    processor.addListener(&twice);
    processor.addListener(&twice);
    EXPECT_EQ(notify(), (std::vector<int>{ 2, 2 }));
    processor.removeListener(&twice);
    EXPECT_EQ(notify(), std::vector<int>{});
    processor.addListener(&once);
    EXPECT_EQ(notify(), (std::vector<int>{ 1 }));

    // Through a growth of the list, with entries removed before it.
    std::vector<std::unique_ptr<ActingListener>> many;
    for (int i = 0; i < 40; ++i)
    {
        many.push_back(std::make_unique<ActingListener>(log, 10 + i));
        processor.addListener(many.back().get());
    }
    processor.removeListener(&once);
    for (std::size_t i = 0; i + 1 < many.size(); ++i)
        processor.removeListener(many[i].get());
    EXPECT_EQ(notify(), (std::vector<int>{ 49 }));
    processor.removeListener(many.back().get());
    EXPECT_EQ(notify(), std::vector<int>{});
    processor.addListener(&once);
    EXPECT_EQ(notify(), (std::vector<int>{ 1 }));
    processor.removeListener(&once);
}
