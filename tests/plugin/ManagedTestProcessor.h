#pragma once

#include "plugin/TestHost.h"
#include "plugin/TestProcessor.h"

#include "foundation/TestEnvironment.h"
#include "processing/ProcessorSettingsManager.h"

#include <map>
#include <string>
#include <vector>

namespace zolt::testing
{
// The test processor with presets and two persistent properties: 8192 "Latency" (int) and 8193 "Lock"
// (bool). It counts the announcements of each property.
class ManagedTestProcessor : public TestProcessor, public ProcessorSettingsManager
{
public:
    static constexpr int latencyId = 8192;
    static constexpr int lockId = 8193;

    explicit ManagedTestProcessor(std::string processorName = "Managed Test") : name(std::move(processorName))
    {
        setProperty(latencyId, 0, false);
        setProperty(lockId, false, false);
        announcements.clear();
        initializePresetHandling(this);
    }

    std::string getName() override { return name; }
    UUID getUniqueIdentifier() override { return UUID("0badcafe-0002-0003-0001020304050607"); }

    void getPersistentProperties(std::vector<std::tuple<int, std::string>>& list) override
    {
        list.emplace_back(latencyId, "Latency");
        list.emplace_back(lockId, "Lock");
    }

    void onPropertyChanged(int id, const Variant&) override { ++announcements[id]; }

    std::map<int, int> announcements;

private:
    std::string name;
};

// The managed test processor as the state tests use it: settable values, read back in id order.
class StateTestProcessor : public ManagedTestProcessor
{
public:
    using ManagedTestProcessor::ManagedTestProcessor;

    std::vector<float> values()
    {
        return { getParameterValue(mixId), getParameterValue(frequencyId), getParameterValue(programId),
                 getParameterValue(freezeId) };
    }

    void setValues(float mixValue, float frequencyValue, float programValue, float freezeValue)
    {
        setParameterValue(mixId, mixValue, nullptr, false);
        setParameterValue(frequencyId, frequencyValue, nullptr, false);
        setParameterValue(programId, programValue, nullptr, false);
        setParameterValue(freezeId, freezeValue, nullptr, false);
    }
};

// A wrapper with a name of the test's choosing, and access to what the tests look at.
class NamedTestWrapper : public ProcessorWrapper
{
public:
    NamedTestWrapper(std::shared_ptr<audio::BaseAudioProcessor> processorToWrap,
                     const juce::String& pluginName = "Test Reverb 2", const juce::String& versionText = "2.2.1",
                     int majorVersionNumber = -1, std::uint32_t code = 0x54515258)
        : ProcessorWrapper(std::move(processorToWrap), pluginName, pluginName, code, versionText,
                           majorVersionNumber, stereoBuses())
    {
        maxChannels = 2;
    }

    using ProcessorWrapper::lastStateRestoreTime;
    using ProcessorWrapper::majorVersion;
    using ProcessorWrapper::propertiesFile;
};

// The user's folders point into a fresh temporary folder for the lifetime of the object, and JUCE's
// message manager exists.
class PrivateUserFolders
{
public:
    PrivateUserFolders()
    {
        environment.set("HOME", temporary.path);
        environment.set("XDG_CONFIG_HOME", temporary.path + "/config");
        environment.set("XDG_DATA_HOME", temporary.path + "/data");
        environment.set("XDG_CACHE_HOME", temporary.path + "/cache");
    }

    juce::File propertiesFile(const juce::String& applicationName) const
    {
        return juce::File(temporary.path + "/config/Zolt Digital").getChildFile(applicationName + ".prop");
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder temporary;
    ScopedEnvironment environment;
};
} // namespace zolt::testing
