/*
 * Checks the order of effects in PropertyContainer: setProperty stores the value, runs the
 * overridable onPropertyChanged hook, then calls listeners in registration order only when asked.
 * Every call goes into one shared Log as who id=value, so a single vector comparison checks both
 * which calls happened and their order. It also covers getProperty falling back to the default for
 * an absent id or a different held type, and a Variant passed between containers sharing its held
 * value.
 */
#include "foundation/PropertyContainer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using zolt::PropertyContainer;
using Log = std::vector<std::string>;

// A Variant whose impl is null is written as (empty) rather than dereferenced.
std::string describe(const std::string& who, int id, const Variant& value)
{
    return who + " " + std::to_string(id) + "=" + (value.impl ? value.impl->toString() : "(empty)");
}

class RecordingContainer : public PropertyContainer
{
public:
    explicit RecordingContainer(Log& log) : log(log) {}

    // The entry is logged before onHook runs, so a hook that sets a property shows the original
    // call first.
    void onPropertyChanged(int id, const Variant& value) override
    {
        log.push_back(describe("hook", id, value));
        if (onHook)
            onHook(id);
    }

    Log& log;
    // Optional action run with the id after each hook entry; tests use it to change the container
    // from inside its own hook.
    std::function<void(int)> onHook;
};

class RecordingListener : public PropertyContainer::Listener
{
public:
    RecordingListener(std::string name, Log& log) : name(std::move(name)), log(log) {}

    void propertyChanged(int id, const Variant& value) override
    {
        log.push_back(describe(name, id, value));
        if (throwOnChange)
            throw std::runtime_error("listener failed");
    }

    std::string name;
    Log& log;
    // When set, the listener throws after logging, so the log still shows it was reached.
    bool throwOnChange = false;
};

class PropertyContainerTest : public ::testing::Test
{
protected:
    // first is added before second, which fixes their order in every expected log.
    PropertyContainerTest()
    {
        container.addListener(&first);
        container.addListener(&second);
    }

    // log is declared before container and the listeners, so it is constructed before the members
    // that keep a reference to it.
    Log log;
    RecordingContainer container { log };
    RecordingListener first { "first", log };
    RecordingListener second { "second", log };
};

TEST_F(PropertyContainerTest, SetPropertyCallsTheHookAlwaysAndTheListenersOnlyWhenAsked)
{
    // With notify false only the hook runs; an int prints as plain digits.
    container.setProperty(3, 10, false);
    EXPECT_EQ(log, (Log { "hook 3=10" }));

    log.clear();
    container.setProperty(3, 10, true);
    container.setProperty(3, 10, true); // an equal value is announced again
    EXPECT_EQ(log, (Log { "hook 3=10", "first 3=10", "second 3=10", "hook 3=10", "first 3=10", "second 3=10" }));
}

TEST_F(PropertyContainerTest, ListenerRegistrationsCountEachTimeAndAreRemovedTogether)
{
    // Adding first a second time registers it twice, so it hears the change again after second.
    container.addListener(&first);
    container.setProperty(1, true, true);
    EXPECT_EQ(log, (Log { "hook 1=1", "first 1=1", "second 1=1", "first 1=1" }));

    log.clear();
    // A single removeListener drops both registrations of first.
    container.removeListener(&first);
    container.setProperty(1, false, true);
    EXPECT_EQ(log, (Log { "hook 1=0", "second 1=0" }));
}

TEST_F(PropertyContainerTest, AThrowingListenerStopsTheAnnouncementAfterTheValueIsStored)
{
    first.throwOnChange = true;
    // The hook and first run before the throw and second never does, yet getProperty reads 4.0, so
    // the value is stored before any listener is called.
    EXPECT_THROW(container.setProperty(2, 4.0f, true), std::runtime_error);
    EXPECT_EQ(log, (Log { "hook 2=4.000000", "first 2=4.000000" }));
    EXPECT_EQ(container.getProperty(2, 0.0f), 4.0f);
}

TEST_F(PropertyContainerTest, GetPropertyGivesTheDefaultForAnAbsentIdOrAnotherType)
{
    // Ids 1 to 5 hold int, UILanguage, unsigned, float and an empty Variant; only id 1 matches the
    // int default 5, so only it returns its stored 3.
    container.setProperty(1, 3, false);
    container.setProperty(2, zolt::editing::German, false);
    container.setProperty(3, 3u, false);
    container.setProperty(4, 3.0f, false);
    container.setProperty(5, Variant(), false);

    EXPECT_EQ(container.getProperty(0, 5), 5);
    EXPECT_EQ(container.getProperty(1, 5), 3);
    EXPECT_EQ(container.getProperty(2, 5), 5);
    EXPECT_EQ(container.getProperty(3, 5), 5);
    EXPECT_EQ(container.getProperty(4, 5), 5);
    EXPECT_EQ(container.getProperty(5, 5), 5);

    // With a UILanguage default, id 2 returns the stored German, because the type now matches.
    EXPECT_EQ(container.getProperty(2, zolt::editing::English), zolt::editing::German);
    EXPECT_EQ(container.getProperty<std::string>(0, "fallback"), "fallback");
    container.setProperty(6, Variant(std::string("stored")), false);
    EXPECT_EQ(container.getProperty<std::string>(6, "fallback"), "stored");
    EXPECT_EQ(container.getProperty(4, LevelMeterModes::kSystem14), LevelMeterModes::kSystem14);
}

TEST_F(PropertyContainerTest, NotifyPropertyChangeReannouncesAValueChangedInPlace)
{
    container.setProperty(7, 1, false);
    // fromString changes the held value in place through impl, so no hook or listener has run yet.
    container.properties.at(7).impl->fromString("9");
    EXPECT_EQ(container.getProperty(7, 0), 9);

    log.clear();
    container.notifyPropertyChange(7);
    EXPECT_EQ(log, (Log { "hook 7=9", "first 7=9", "second 7=9" }));

    log.clear();
    container.notifyPropertyChange(8); // no entry: nothing happens
    EXPECT_TRUE(log.empty());
}

TEST_F(PropertyContainerTest, NotifyPropertyChangeKeepsTheAnnouncedValueAliveWhenTheHookReplacesIt)
{
    container.setProperty(7, 1, false);
    // The hook clears itself first so the nested setProperty does not run it again, then replaces
    // id 7's value before the listeners are called.
    container.onHook = [this](int id) {
        container.onHook = nullptr;
        container.setProperty(id, 2, false);
    };

    log.clear();
    container.notifyPropertyChange(7);
    // The listeners still see the value that was announced, not freed memory or the replacement.
    EXPECT_EQ(log, (Log { "hook 7=1", "hook 7=2", "first 7=1", "second 7=1" }));
    // The replacement stays stored after the announcement ends.
    EXPECT_EQ(container.getProperty(7, 0), 2);
}

TEST(PropertyContainer, AVariantPassedOnSharesItsHeldValue)
{
    PropertyContainer editor;
    PropertyContainer processor;
    editor.setProperty(8192, 512, false);
    // processor's entry is given the Variant stored in editor, so a change made through
    // processor's impl is read back from editor.
    processor.setProperty(8192, editor.properties.at(8192), false);

    processor.properties.at(8192).impl->fromString("1024");
    EXPECT_EQ(editor.getProperty(8192, 0), 1024);
}
} // namespace
