// Preset documents of the settings manager: writing, reading, files and the reset to defaults.

#include "processing/ProcessorSettingsManager.h"

#include "foundation/FileReplacement.h"
#include "foundation/TextDecoding.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/ProcessorDataElement.h"
#include "processing/UntrustedXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zolt
{
namespace
{
const char* const presetTag = "Preset";
const char* const parameterSettingsTag = "ParameterSettings";
const char* const parameterTag = "Parameter";
const char* const customDataTag = "CustomData";

// Reads the whole attribute text (blanks around it and a leading '+' allowed) as a number; false when it
// is not one. Locale-independent, unlike strtod, and free of allocation: a program change may load a
// preset on the audio thread.
template <typename Number> bool parseNumber(const juce::String& attribute, Number& result)
{
    const char* begin = attribute.toRawUTF8();
    const char* end = begin + std::strlen(begin);

    while (begin < end && juce::CharacterFunctions::isWhitespace(*begin))
        ++begin;

    while (end > begin && juce::CharacterFunctions::isWhitespace(end[-1]))
        --end;

    if (begin < end && *begin == '+')
        ++begin;

    if (begin == end)
        return false;

    const auto [stop, error] = std::from_chars(begin, end, result);
    return error == std::errc() && stop == end;
}

// A finite double narrowed to float; values beyond the float range become its limits, which the
// parameter then clamps, instead of the undefined conversion.
float narrowToFloat(double value)
{
    constexpr auto limit = (double)std::numeric_limits<float>::max();
    return (float)juce::jlimit(-limit, limit, value);
}

// One "Parameter" entry of a preset. False when the entry is malformed: an "id" or "value" that is
// present but not a number. usable is false for an entry to leave out: no id, a negative id, or a value
// that is NaN or infinite. A missing value reads as 0.
bool readPresetValue(const juce::XmlElement& entry, int& id, float& value, bool& usable)
{
    id = -1;
    double number = 0.0;

    if (entry.hasAttribute("id") && !parseNumber(entry.getStringAttribute("id"), id))
        return false;

    if (entry.hasAttribute("value") && !parseNumber(entry.getStringAttribute("value"), number))
        return false;

    usable = id >= 0 && std::isfinite(number);
    value = usable ? narrowToFloat(number) : 0.0f;
    return true;
}

// Whether every entry reads (readPresetValue); with wholeOnly also every value present is a finite number.
bool isWellFormed(const juce::XmlElement& settings, bool wholeOnly)
{
    int id;
    float value;
    bool usable;

    for (auto* entry : settings.getChildIterator())
    {
        if (!readPresetValue(*entry, id, value, usable))
            return false;

        if (wholeOnly && id >= 0 && entry->hasAttribute("value") && !usable)
            return false;
    }

    return true;
}

// Clears the processor's ready flag for the lifetime of a preset load, whatever way the load ends.
class NotReadyScope
{
public:
    explicit NotReadyScope(audio::BaseAudioProcessor& p) : processor(p) { processor.ready = false; }
    ~NotReadyScope() { processor.ready = true; }

private:
    audio::BaseAudioProcessor& processor;
};
} // namespace

std::unique_ptr<juce::XmlElement> ProcessorSettingsManager::createPresetXml(const juce::String& presetName) const
{
    auto preset = std::make_unique<juce::XmlElement>(presetTag);
    auto settings = std::make_unique<juce::XmlElement>(parameterSettingsTag);

    for (int id = 0; id < managedProcessor->getNumOfParameters(); ++id)
    {
        if (!managedProcessor->hasParameter(id))
            continue;

        const auto description = managedProcessor->getParameterDescription(id);
        auto* parameter = settings->createNewChildElement(parameterTag);
        parameter->setAttribute("id", id);
        parameter->setAttribute("unit", juce::String(description.unit));
        parameter->setAttribute("value", (double)managedProcessor->getParameterValue(id));
        parameter->setAttribute("name", juce::String(description.name));
    }

    settings->setAttribute("processor-id", juce::String(managedProcessor->getUniqueIdentifier().to_string()));

    if (presetName.isNotEmpty())
        settings->setAttribute("preset-name", presetName);

    preset->addChildElement(settings.release());
    preset->addChildElement(createCustomDataElements().release());
    return preset;
}

std::unique_ptr<juce::XmlElement> ProcessorSettingsManager::createCustomDataElements() const
{
    auto customData = std::make_unique<juce::XmlElement>(customDataTag);
    auto* source = dynamic_cast<audio::BaseCustomData*>(managedProcessor);
    std::vector<audio::ProcessorDataElement> elements;

    if (source == nullptr || !source->getCustomData(elements))
        return customData;

    for (const auto& element : elements)
    {
        auto* child = customData->createNewChildElement(juce::String(element.name));
        const juce::MemoryBlock bytes(element.data->getDataPtr(), (size_t)element.data->getLength());
        child->setAttribute("binaryData", bytes.toBase64Encoding());
    }

    return customData;
}

bool ProcessorSettingsManager::loadPresetXml(juce::XmlElement* preset)
{
    if (preset == nullptr)
        return false;

    // Everything that can refuse the document is checked before the first value changes.
    if (!canLoadPresetXml(*preset, false))
        return false;

    auto* settings = preset->getChildByName(parameterSettingsTag);

    {
        const NotReadyScope notReady(*managedProcessor);
        resetToDefaultSettings();

        if (checkForLegacyPreset(preset))
        {
            notifySettingsChanged();
            return true;
        }

        const auto presetName = settings->getStringAttribute("preset-name");

        if (presetName.isNotEmpty())
            setCurrentPresetName(presetName);

        for (auto* entry : settings->getChildIterator())
        {
            int id;
            float value;
            bool usable;
            readPresetValue(*entry, id, value, usable);

            if (usable && presetParametersToIgnore.count(id) == 0 && managedProcessor->hasParameter(id))
                managedProcessor->setParameterValueAndNotifyAsGesture(id, value);
        }

        notifySettingsChanged();
    }

    if (auto* customData = preset->getChildByName(customDataTag))
        loadCustomDataElements(customData);

    return true;
}

bool ProcessorSettingsManager::readPresetValues(const juce::XmlElement& preset, PresetValues& values)
{
    values.clear();
    auto* settings = preset.getChildByName(parameterSettingsTag);
    auto* customData = preset.getChildByName(customDataTag);

    if (!canLoadPresetXml(preset, false) || settings->getStringAttribute("preset-name").isNotEmpty()
        || (customData != nullptr && customData->getNumChildElements() > 0))
        return false;

    for (auto* entry : settings->getChildIterator())
    {
        int id;
        float value;
        bool usable;
        readPresetValue(*entry, id, value, usable);

        if (usable && managedProcessor->hasParameter(id))
            values.emplace_back(id, value);
    }

    return true;
}

void ProcessorSettingsManager::loadPresetValues(const PresetValues& values)
{
    resetToDefaultSettings(values);

    for (const auto& [id, value] : values)
        if (presetParametersToIgnore.count(id) == 0)
            managedProcessor->setParameterValueAndNotifyAsGesture(id, value);

    notifySettingsChanged();
}

bool ProcessorSettingsManager::canLoadPresetXml(const juce::XmlElement& preset, bool wholeOnly)
{
    auto* settings = preset.getChildByName(parameterSettingsTag);

    if (settings == nullptr)
        return false;

    const auto processorId = settings->getStringAttribute("processor-id");

    if (processorId.isNotEmpty() && !isAcceptedProcessorId(processorId))
        return false;

    return isWellFormed(*settings, wholeOnly) && acceptsPreset(preset);
}

bool ProcessorSettingsManager::loadPresetText(const juce::String& text)
{
    const auto document = parseUntrustedXml(text);
    return document != nullptr && canLoadPresetXml(*document, true) && loadPresetXml(document.get());
}

bool ProcessorSettingsManager::loadCustomDataElements(juce::XmlElement* customData)
{
    auto* target = dynamic_cast<audio::BaseCustomData*>(managedProcessor);

    if (target == nullptr || customData == nullptr)
        return false;

    std::vector<audio::ProcessorDataElement> elements;

    for (auto* child : customData->getChildIterator())
    {
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding(child->getStringAttribute("binaryData"));
        elements.emplace_back(child->getTagName().toStdString(), bytes.getData(), (int)bytes.getSize());
    }

    return target->setCustomData(elements);
}

void ProcessorSettingsManager::resetToDefaultSettings(const PresetValues& setNext)
{
    const auto isSetNext = [&setNext](int id) {
        return std::any_of(setNext.begin(), setNext.end(), [id](const auto& entry) { return entry.first == id; });
    };
    for (int id = 0; id < managedProcessor->getNumOfParameters(); ++id)
        if (managedProcessor->hasParameter(id) && presetParametersToIgnore.count(id) == 0 && !isSetNext(id))
            managedProcessor->resetParameterValue(id);

    if (auto* target = dynamic_cast<audio::BaseCustomData*>(managedProcessor))
        target->setCustomData({});
}

bool ProcessorSettingsManager::exportToPresetFile(const juce::File& file, bool withName)
{
    const auto preset = createPresetXml(withName ? currentPresetName : juce::String());

    // The framework's own writer takes a write cut short (a full disk) for a whole file.
    std::string error;
    if (!files::replaceFile(file.getFullPathName().toStdString(), text::getBytes(preset->toString()), error))
        return false;

    currentPresetName = file.getFileNameWithoutExtension();
    return true;
}

bool ProcessorSettingsManager::importFromPresetFile(const juce::File& file, const juce::String& presetName,
                                                    bool setName)
{
    try
    {
        // Read as text, without touching the working directory, which the plug-in shares with its host.
        const auto document = parseUntrustedXml(file);

        if (document == nullptr)
            return false;

        const auto ok = loadPresetXml(document.get());

        if (ok && setName)
            setCurrentPresetName(presetName.isNotEmpty() ? presetName : file.getFileNameWithoutExtension());

        return ok;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ProcessorSettingsManager::isAcceptedProcessorId(const juce::String& text) const
{
    try
    {
        const UUID id(text.toStdString());
        return std::find(acceptedProcessorIds.begin(), acceptedProcessorIds.end(), id) != acceptedProcessorIds.end();
    }
    catch (const std::invalid_argument&)
    {
        return false;
    }
    catch (const std::out_of_range&)
    {
        return false;
    }
}
} // namespace zolt
