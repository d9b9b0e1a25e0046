// The editor base's own pieces: the parameter slider in its states and the preferences panel in an editor.

#include "tools/gallery/ControlStates.h"

#include "foundation/PropertyRepresentation.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/ProcessorSettingsManager.h"
#include "processing/TypedProcessorParameter.h"
#include "ui/editors/ProcessorParameterSlider.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/BaseTheme.h"

namespace
{
// A parameter and a preference, as the product processors have them; no preset folders.
class GalleryProcessor : public zolt::audio::BaseAudioProcessor, public zolt::ProcessorSettingsManager
{
public:
    // Mix tops out at 100 %, shows one decimal and is registered as parameter 0, the index the
    // sliders below attach to.
    GalleryProcessor()
    {
        mix.name = "Mix";
        mix.unit = "%";
        mix.maxValue = 100.0f;
        mix.defaultValue = 100.0f;
        mix.value = 50.0f; // a press at the centre of a linear slider keeps it
        mix.decimals = 1;
        registerParameter(0, mix);

        // The latency preference starts at 512, one of the three choices the preferences list
        // offers.
        setProperty(latencyId, 512, false);
    }

    std::string getName() override { return "Tamberlyn Basic 2"; }

    void getPreferencesProperties(std::vector<std::shared_ptr<zolt::BasePropertyRepresentation>>& rows) override
    {
        // A header row, then a choice among 0, 512 and 1024 samples bound to latencyId.
        rows.push_back(std::make_shared<zolt::HeaderRepresentation>("Processing Settings"));
        rows.push_back(std::make_shared<zolt::MultipleChoiceRepresentation<int>>(
            latencyId, "Processing latency (samples)",
            std::vector<std::tuple<int, std::string>>{ { 0, "No latency" }, { 512, "512" }, { 1024, "1024" } }));
    }

    void getPersistentProperties(std::vector<std::tuple<int, std::string>>& keys) override
    {
        // latencyId is persisted under the key Latency.
        keys.emplace_back(latencyId, "Latency");
    }

    static constexpr int latencyId = 8192;
    zolt::audio::TypedProcessorParameter<float> mix;
};

// An editor with a blank header strip above its preferences.
class GalleryEditor : public zolt::audio::ProcessorUI
{
public:
    explicit GalleryEditor(GalleryProcessor& processorToEdit) : ProcessorUI(&processorToEdit) { setSize(512, 456); }

    // Nothing to update, since this editor shows no parameter controls.
    void updateParameterControls() override {}

    void paint(juce::Graphics& g) override
    {
        // Background first, then the theme's header strip over the top headerHeight pixels; themes
        // not derived from BaseTheme get the background only.
        paintBackground(g, getWidth(), getHeight());
        if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
            theme->paintHeaderBackground(g, getWidth(), headerHeight, getWidth(), getName(), {},
                                         juce::Colours::transparentBlack);
    }
};
} // namespace

ZOLT_GALLERY_SECTION(editorParameterSliders)
{
    // Each theme builds a new processor and new sliders, so no slider carries state into the next
    // theme's pictures.
    gallery.forEachTheme([&](const juce::String& suffix) {
        const struct
        {
            const char* name;
            juce::Slider::SliderStyle style;
            juce::Slider::TextEntryBoxPosition box;
            int boxWidth, width, height;
        } sliders[] = {
            { "parameter-slider-knob", juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow, 80, 90, 110 },
            { "parameter-slider-linear", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight, 70, 240, 24 },
        };
        // One processor serves both sliders, so both show Mix at 50 %.
        GalleryProcessor processor;
        for (const auto& s : sliders)
        {
            // Each slider lives for one loop pass, and saveControlStates removes it from its
            // window before the slider is destroyed.
            ProcessorParameterSlider slider("Mix");
            slider.setSliderStyle(s.style);
            slider.setTextBoxStyle(s.box, false, s.boxWidth, 20);
            slider.attach(&processor, 0);
            slider.setSize(s.width, s.height);
            saveControlStates(gallery, s.name, suffix, slider);
        }
    });
}

ZOLT_GALLERY_SECTION(editorPreferences)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        GalleryProcessor processor;
        GalleryEditor editor(processor);
        editor.setupAsPlugIn();
        // The preferences are opened before the save, so the picture holds the panel with the
        // latency row.
        editor.showPreferences();
        gallery.save("editor-preferences" + suffix, editor);
    });
}
