#pragma once

#include "foundation/MemoryStream.h"
#include "foundation/TestEnvironment.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/ProcessorDataElement.h"
#include "processing/ProcessorSettingsManager.h"
#include "processing/TypedProcessorParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace zolt::testing
{

// A processor with presets: 0 "Level" (dB, -48 to 18, default 0, 1 decimal), 1 "Mode" (int 0 to 3,
// default 1), 3 "Size" (%, 0 to 100, default 40, 1 decimal); no parameter has id 2. Each test names its
// own processor, so each gets its own user preset folder, and tests running in parallel do not meet.
class SettingsTestProcessor : public audio::BaseAudioProcessor, public ProcessorSettingsManager
{
public:
    static UUID identifier() { return UUID("0badcafe-0001-0002-0001020304050607"); }

    explicit SettingsTestProcessor(std::string processorName, bool bind = true) : name(std::move(processorName))
    {
        setUpFloat(level, "Level", "dB", -48.0f, 18.0f, 0.0f);
        registerParameter(0, level);

        mode.name = "Mode";
        mode.minValue = 0;
        mode.maxValue = 3;
        mode.defaultValue = 1;
        mode.value = 1;
        registerParameter(1, mode);

        setUpFloat(size, "Size", "%", 0.0f, 100.0f, 40.0f);
        registerParameter(3, size);

        if (bind)
            initializePresetHandling(this);
    }

    ~SettingsTestProcessor() override
    {
        // The folder named after this processor, which holds its user presets.
        const auto processorFolder = getUserPresetDirectory().getParentDirectory();

        if (processorFolder.getParentDirectory().getFileName() == "Zolt Digital")
            processorFolder.deleteRecursively();
    }

    std::string getName() override { return name; }
    UUID getUniqueIdentifier() override { return identifier(); }

    bool checkForLegacyPreset(juce::XmlElement* preset) override
    {
        return legacy && preset->getChildByName("ParameterSettings")->getChildByName("Old") != nullptr;
    }

    std::vector<float> values() { return { getParameterValue(0), getParameterValue(1), getParameterValue(3) }; }

    void setValues(float levelValue, float modeValue, float sizeValue)
    {
        setParameterValue(0, levelValue, nullptr, false);
        setParameterValue(1, modeValue, nullptr, false);
        setParameterValue(3, sizeValue, nullptr, false);
    }

    // True makes a preset with an "Old" element a legacy preset that the override applies itself.
    bool legacy = false;

    audio::TypedProcessorParameter<float> level;
    audio::TypedProcessorParameter<int> mode;
    audio::TypedProcessorParameter<float> size;

private:
    static void setUpFloat(audio::TypedProcessorParameter<float>& parameter, const char* parameterName,
                           const char* unit, float minimum, float maximum, float defaultValue)
    {
        parameter.name = parameterName;
        parameter.unit = unit;
        parameter.minValue = minimum;
        parameter.maxValue = maximum;
        parameter.defaultValue = defaultValue;
        parameter.value = defaultValue;
        parameter.decimals = 1;
    }

    std::string name;
};

// The same processor with named blobs beside its values.
class CustomDataTestProcessor : public SettingsTestProcessor, public audio::BaseCustomData
{
public:
    explicit CustomDataTestProcessor(std::string processorName,
                                     std::vector<std::pair<std::string, std::string>> initial = {})
        : SettingsTestProcessor(std::move(processorName), false), blobs(std::move(initial))
    {
        initializePresetHandling(this);
    }

    bool getCustomData(std::vector<audio::ProcessorDataElement>& elements) override
    {
        for (const auto& [blobName, bytes] : blobs)
            elements.emplace_back(blobName, bytes.data(), (int)bytes.size());

        return !blobs.empty();
    }

    bool setCustomData(const std::vector<audio::ProcessorDataElement>& elements) override
    {
        blobs.clear();

        for (const auto& element : elements)
        {
            const auto* data = element.data->getDataPtr();
            blobs.emplace_back(element.name, std::string(data, data + element.data->getLength()));
        }

        return true;
    }

    std::vector<std::pair<std::string, std::string>> blobs;
};

// Records what a processor and its settings manager tell their listeners, in order.
class SettingsRecorder : public audio::BaseAudioProcessor::Listener, public ProcessorSettingsManager::Listener
{
public:
    explicit SettingsRecorder(SettingsTestProcessor& p) : processor(p)
    {
        processor.audio::BaseAudioProcessor::addListener(this);
        processor.ProcessorSettingsManager::addListener(this);
    }

    ~SettingsRecorder() override
    {
        processor.audio::BaseAudioProcessor::removeListener(this);
        processor.ProcessorSettingsManager::removeListener(this);
    }

    void parameterChanged(int id, float value, void*) override
    {
        log.push_back("changed " + std::to_string(id) + (processor.ready ? "" : " while loading"));
    }
    void settingsChanged() override { log.push_back("settings"); }
    void presetNameChanged(const juce::String& newName) override { log.push_back("name " + newName.toStdString()); }

    std::vector<std::string> log;

private:
    SettingsTestProcessor& processor;
};

// A preset document of the test processor with the given parameter entries, e.g.
// presetText ("<Parameter id=\"0\" value=\"-6\"/>"); attributes go on "ParameterSettings".
inline juce::String presetText(const juce::String& parameters,
                               const juce::String& attributes = "processor-id=\"0badcafe-0001-0002-0001020304050607\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset><ParameterSettings " + attributes + ">" + parameters +
           "</ParameterSettings><CustomData/></Preset>\n";
}

inline juce::String presetWithValues(float level, float mode, float size)
{
    return presetText("<Parameter id=\"0\" value=\"" + juce::String(level) + "\"/><Parameter id=\"1\" value=\"" +
                      juce::String(mode) + "\"/><Parameter id=\"3\" value=\"" + juce::String(size) + "\"/>");
}

// A unique processor name for the running test, with a ":" that the preset folders turn into a blank.
inline std::string processorNameForTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("Settings:") + info->test_suite_name() + " " + info->name() + " " + std::to_string(::getpid());
}

} // namespace zolt::testing
