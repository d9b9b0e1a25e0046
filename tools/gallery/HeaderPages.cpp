// The header strip on a small editor of the gallery's own: fresh, after edits with B active, with the host's
// track, with the preset search open, and with its preset controls hidden as the basic editor has it.

#include "tools/gallery/Gallery.h"

#include "processing/BaseAudioProcessor.h"
#include "processing/HostProperties.h"
#include "processing/ProcessorSettingsManager.h"
#include "processing/TypedProcessorParameter.h"
#include "ui/editors/ProcessorHeaderComponent.h"
#include "ui/editors/ProcessorUI.h"

#include <memory>
#include <stdexcept>

namespace
{
// A processor with one parameter and a few factory presets in a folder of its own.
class HeaderProcessor : public zolt::audio::BaseAudioProcessor, public zolt::ProcessorSettingsManager
{
public:
    explicit HeaderProcessor(std::string processorName) : name(std::move(processorName))
    {
        level.name = "Level";
        level.unit = "dB";
        level.minValue = -48.0f;
        level.maxValue = 18.0f;
        level.decimals = 1;
        registerParameter(0, level);

        for (const auto* preset : { "Airy Hall", "Cathedral", "Dark Plate", "Hall of Mirrors", "Small Room" })
            presets.getFile().getChildFile(juce::String(preset) + ".xml").replaceWithText("<Preset/>");
        initializePresetHandling(this);
        setFactoryPresetFolder(presets.getFile());
        updatePresetTree();
    }

    ~HeaderProcessor() override { presets.getFile().deleteRecursively(); }

    std::string getName() override { return name; }

    zolt::audio::TypedProcessorParameter<float> level;

private:
    struct Folder
    {
        Folder() { file.createDirectory(); }
        const juce::File& getFile() const { return file; }
        juce::File file = juce::File::createTempFile("gallery-presets");
    } presets;
    std::string name;
};

// An editor that is only its header strip over a plain body.
class HeaderEditor : public zolt::audio::ProcessorUI
{
public:
    HeaderEditor(HeaderProcessor& processorToEdit, int width, bool withPresets)
        : ProcessorUI(&processorToEdit)
    {
        addAndMakeVisible(header);
        header.attach(this);
        header.enablePresets(withPresets, withPresets ? 20 : 0);
        setSize(width, withPresets ? 300 : 64);
        setResizeEnabled(false);
    }

    void updateParameterControls() override {}
    void paint(juce::Graphics& g) override { paintBackground(g, getWidth(), getHeight()); }

    void resized() override
    {
        ProcessorUI::resized();
        header.setBounds(0, 0, getWidth(), 48);
    }

    juce::Button& control(const juce::String& name)
    {
        for (auto* child : header.getChildren())
            if (child->getName() == name)
                return *dynamic_cast<juce::Button*>(child);
        throw std::runtime_error("no control " + name.toStdString());
    }

    ProcessorHeaderComponent header;
};

// Delivers what clicks and typing posted: runs until a message posted now comes back.
void settle()
{
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    while (!*delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}
} // namespace

ZOLT_GALLERY_SECTION(editorHeader)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        {
            HeaderProcessor processor("Tamberlyn 2");
            HeaderEditor editor(processor, 800, true);
            editor.setSize(800, 64);
            gallery.save("header-fresh" + suffix, editor);

            // Two edits, one undone, then B: undo and redo both lit, the copy arrow points from B to A.
            for (const float value : { -6.0f, -12.0f })
            {
                processor.storeUndoState();
                processor.setParameterValue(0, value, nullptr, true);
            }
            processor.undo();
            editor.control("bSettingsButton").triggerClick();
            settle();
            processor.setCurrentPresetName("Hall of Mirrors");
            gallery.save("header-edited-b" + suffix, editor);

            processor.setProperty(zolt::trackNamePropertyId, Variant(std::string("Lead vocal")), false);
            processor.setProperty(zolt::trackColourPropertyId, Variant(0xff4fc3f7u), false);
            gallery.save("header-track" + suffix, editor);

            editor.setSize(800, 300);
            editor.control("searchPresetButton").triggerClick();
            settle();
            for (auto* child : editor.header.getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*>(child))
                    field->setText("hall", true);
            settle();
            if (auto* list = editor.header.getPresetSearchResults())
                list->selectRow(1);
            gallery.save("header-search" + suffix, editor);
        }
        {
            HeaderProcessor processor("Tamberlyn Basic 2");
            HeaderEditor editor(processor, 512, false);
            gallery.save("header-basic" + suffix, editor);
        }
    });
}
