// The header strip's preset search: a text field in place of the current preset's box and a list of the
// presets whose names hold the text, below the strip.

#include "ui/editors/ProcessorHeaderComponent.h"

#include "ui/widgets/BaseTheme.h"

void ProcessorHeaderComponent::openPresetSearch()
{
    // The list belongs to the editor, so that it can reach below the strip.
    auto* owner = getParentComponent() != nullptr ? getParentComponent() : this;

    presetSearchResults = std::make_unique<juce::ListBox>("presetSearchResults", this);
    presetSearchResults->setColour(juce::ListBox::backgroundColourId, findColour(BaseTheme::backgroundColourId));
    presetSearchResults->setMouseMoveSelectsRows(true);
    owner->addAndMakeVisible(*presetSearchResults);
    updateLayout();

    // The list first shows what the last search found.
    searchPresetButton->setToggleState(true, juce::dontSendNotification);
    presetSearchField->clear();
    presetSearchField->setVisible(true);
    presetSearchField->addListener(this);
    currentPresetButton->setVisible(false);
    presetSearchField->grabKeyboardFocus();
}

void ProcessorHeaderComponent::closePresetSearch()
{
    presetSearchResults.reset();
    searchPresetButton->setToggleState(false, juce::dontSendNotification);
    presetSearchField->setVisible(false);
    presetSearchField->removeListener(this);
    currentPresetButton->setVisible(presetsEnabled);
}

void ProcessorHeaderComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (settingsManager != nullptr)
        settingsManager->searchForPresets(editor.getText(), searchResults);
    if (presetSearchResults != nullptr)
        presetSearchResults->updateContent();
}

int ProcessorHeaderComponent::getNumRows()
{
    return (int)searchResults.size();
}

void ProcessorHeaderComponent::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto fill = findColour(selected ? BaseTheme::accentColourId : BaseTheme::backgroundColourId);
    g.fillAll(fill);

    if (row < 0 || row >= getNumRows())
        return;

    // Black on the accent, white on the dark theme's background: whichever reads on the fill.
    g.setColour(fill.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
    g.drawText(std::get<0>(searchResults[(size_t)row]), 4, 0, std::max(0, width - 8), std::max(0, height),
               juce::Justification::centredLeft, true);
}

void ProcessorHeaderComponent::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    // The "Reset" entry has no file; a file that is no preset of this processor changes nothing.
    if (row >= 0 && row < getNumRows() && settingsManager != nullptr)
        if (const auto& path = std::get<1>(searchResults[(size_t)row]); juce::File::isAbsolutePath(path))
            settingsManager->importFromPresetFile(juce::File(path), {}, true);

    closePresetSearch();
}
