#include "product/TamberlynProcessor.h"

#include "foundation/PropertyRepresentation.h"
#include "ui/editors/TamberlynUI.h"

#include <juce_core/juce_core.h>

namespace zolt::audio
{
const zolt::UUID TamberlynProcessor::m_uuid{ 0xf7b6dc38, 0x01f9, 0x4cf9,
                                             { 0x90, 0xd4, 0x3e, 0x47, 0xb3, 0x91, 0x3e, 0x80 } };

TamberlynProcessor::TamberlynProcessor() : Reverberation(false)
{
    initializePresetHandling(this);

    // The engine starts with a block size of 0, so this only creates the property.
    setProperty(latencyPropertyId, 0, true);
}

TamberlynProcessor::~TamberlynProcessor() = default;

void TamberlynProcessor::onPropertyChanged(int id, const Variant& value)
{
    if (id != latencyPropertyId)
        return;

    // The engine makes its one-thread pool on the first positive size and keeps it; with a format set it
    // drops the work queued for the old size, which would come out with the wrong delay.
    setProcessingBlockSize(value.get<int>());
}

void TamberlynProcessor::getPreferencesProperties(
    std::vector<std::shared_ptr<BasePropertyRepresentation>>& properties)
{
    properties.push_back(
        std::make_shared<HeaderRepresentation>(juce::translate("Processing Settings").toStdString()));

    const std::vector<std::tuple<int, std::string>> choices{ { 0, juce::translate("No latency").toStdString() },
                                                             { 512, "512" },
                                                             { 1024, "1024" },
                                                             { 2048, "2048" } };
    properties.push_back(std::make_shared<MultipleChoiceRepresentation<int>>(
        latencyPropertyId, juce::translate("Processing latency (samples)").toStdString(), choices));
}

void TamberlynProcessor::getPersistentProperties(std::vector<std::tuple<int, std::string>>& properties)
{
    properties.emplace_back(latencyPropertyId, "Latency");
}

zolt::UUID TamberlynProcessor::getUniqueIdentifier()
{
    return m_uuid;
}

bool TamberlynProcessor::hasUserInterface()
{
    return true;
}

ProcessorUI* TamberlynProcessor::createUserInterface()
{
    return new TamberlynUI(this);
}
} // namespace zolt::audio
