// The full editor's two switches of its own: levels that preset loads keep, and the two level sliders locked
// together.

#include "ui/editors/TamberlynUI.h"

#include "engine/ReverberationParameterIds.h"
#include "product/TamberlynProcessor.h"

#include <set>

namespace ids = zolt::audio::reverb_parameters;

void TamberlynUI::getPersistentProperties(std::vector<std::tuple<int, std::string>>& properties)
{
    ProcessorUI::getPersistentProperties(properties);
    properties.emplace_back(lockLevelsPropertyId, "LockLevels");
    properties.emplace_back(ignoreLevelsPropertyId, "IgnoreLevels");
}

void TamberlynUI::onPropertyChanged(int id, const Variant& value)
{
    ProcessorUI::onPropertyChanged(id, value);

    if (id == lockLevelsPropertyId)
    {
        lockLevelsButton->setToggleState(getProperty<bool>(lockLevelsPropertyId, false), juce::dontSendNotification);
        levelsOffset = static_cast<float>(dryLevelSlider->getValue() - reverbLevelSlider->getValue());
    }
    else if (id == ignoreLevelsPropertyId)
    {
        ignoreLevelsButton->setToggleState(getProperty<bool>(ignoreLevelsPropertyId, false),
                                           juce::dontSendNotification);
        updateIgnoreList();
    }
}

void TamberlynUI::updateIgnoreList()
{
    std::set<int> ignored;
    if (ignoreLevelsButton->getToggleState())
        ignored = { ids::dryLevel, ids::reverbLevel, ids::dryMute };
    reverbProcessor->setPresetParametersToIgnore(ignored);
}

void TamberlynUI::sliderDragStarted(juce::Slider* slider)
{
    if (slider == dryLevelSlider.get() || slider == reverbLevelSlider.get())
        levelsOffset = static_cast<float>(dryLevelSlider->getValue() - reverbLevelSlider->getValue());
    reverbProcessor->storeUndoState();
}

void TamberlynUI::sliderValueChanged(juce::Slider* slider)
{
    // Every slider sends its own value; here the locked levels follow each other.
    if (couplingLevels || !lockLevelsButton->getToggleState())
        return;

    juce::Slider* companion = nullptr;
    double target = 0.0;
    if (slider == reverbLevelSlider.get())
    {
        companion = dryLevelSlider.get();
        target = reverbLevelSlider->getValue() + levelsOffset;
    }
    else if (slider == dryLevelSlider.get())
    {
        companion = reverbLevelSlider.get();
        target = dryLevelSlider->getValue() - levelsOffset;
    }
    else
    {
        return;
    }

    // The companion stops at the end of its range and sends its new value to its parameter. Its own notification
    // must not move the first slider back: where the companion stopped short, that would pull the slider the user
    // holds away from the mouse.
    const juce::ScopedValueSetter<bool> coupling(couplingLevels, true);
    companion->setValue(target, juce::sendNotificationSync);
}
