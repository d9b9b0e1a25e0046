// The full editor's children, their layout, the refresh from the processor and the edits of its sliders,
// choices and switches.

#include "ui/editors/TamberlynUI.h"

#include "IconSet.h"
#include "engine/ReverberationParameterIds.h"
#include "foundation/ValueMapping.h"
#include "foundation/signals/MathEx.h"
#include "product/TamberlynProcessor.h"
#include "ui/editors/OutputLevelMeter.h"

#include <cmath>

namespace
{
namespace ids = zolt::audio::reverb_parameters;

// Builds a caption label whose text passes through juce::translate, so a loaded translation table
// replaces the English text. It is centred unless told otherwise; the row captions such as
// "Algorithm:" pass centredLeft.
std::unique_ptr<juce::Label> makeLabel(const juce::String& name, const char* text,
                                       juce::Justification justification = juce::Justification::centred)
{
    auto label = std::make_unique<juce::Label>(name, juce::translate(text));
    label->setFont(juce::Font(13.0f, juce::Font::plain).withTypefaceStyle("Regular"));
    label->setJustificationType(justification);
    // Neither a single nor a double click opens an editor on the caption.
    label->setEditable(false, false, false);
    label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    // ARGB with alpha zero, so the background is fully transparent.
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    return label;
}

// Range, step, value and default come from the parameter when the refresh attaches the slider.
std::unique_ptr<ProcessorParameterSlider> makeSlider(const char* name, juce::Slider::SliderStyle style,
                                                     int textBoxWidth, double skewFactor, const char* tooltip)
{
    // The slider gets only its look here. The constructor attaches no parameter;
    // updateParameterControls does that later.
    auto slider = std::make_unique<ProcessorParameterSlider>(name);
    slider->setTooltip(juce::translate(tooltip));
    slider->setSliderStyle(style);
    // The text box sits below the slider and can be typed into (read-only is false). It is as wide
    // as the caller asks and 20 px high.
    slider->setTextBoxStyle(juce::Slider::TextBoxBelow, false, textBoxWidth, 20);
    // noSkew (0.0) leaves the slider's own skew. The knobs pass 0.4 to 0.7, and in JUCE a skew
    // below 1 gives more of the travel to the low end of the range.
    if (skewFactor > 0.0)
        slider->setSkewFactor(skewFactor);
    return slider;
}

// Items get ids 1, 2, 3 … in list order because JUCE keeps id 0 for "nothing selected". The
// refresh and comboBoxChanged both add or subtract that one. For example, "Room" is id 1 and value
// 0, and "Reverse" is id 15 and value 14.
std::unique_ptr<juce::ComboBox> makeChoice(const char* name, const char* tooltip,
                                           std::initializer_list<const char*> items)
{
    auto box = std::make_unique<juce::ComboBox>(name);
    box->setTooltip(juce::translate(tooltip));
    box->setEditableText(false);
    box->setJustificationType(juce::Justification::centredLeft);
    box->setTextWhenNothingSelected({});
    box->setTextWhenNoChoicesAvailable(juce::translate("(no choices)"));
    // The item id is the parameter's value plus one.
    int id = 1;
    for (const char* item : items)
        box->addItem(juce::translate(item), id++);
    return box;
}

// A switch that does not flip itself: it shows what the processor or the editor's property holds.
std::unique_ptr<IconButton> makeSwitch(const char* name, const char* tooltip, const char* text,
                                       int connectedEdges = 0)
{
    // Connected edges are drawn flat, so a row of band switches reads as one strip. Zero rounds
    // every edge.
    auto button = std::make_unique<IconButton>(name, juce::String());
    button->setTooltip(juce::translate(tooltip));
    button->setButtonText(juce::translate(text));
    button->setConnectedEdges(connectedEdges);
    return button;
}

std::unique_ptr<juce::ToggleButton> makeMuteButton(const char* name, const char* tooltip)
{
    // A juce::ToggleButton flips its own state when clicked, unlike the IconButton switches.
    // buttonClicked relies on that difference.
    auto button = std::make_unique<juce::ToggleButton>(name);
    button->setButtonText({});
    button->setTooltip(juce::translate(tooltip));
    return button;
}

std::unique_ptr<juce::Drawable> makeIcon(const char* data, int size)
{
    // JUCE parses the SVG or image bytes and returns an empty pointer if it cannot.
    return juce::Drawable::createFromImageData(data, static_cast<size_t>(size));
}

// Each call makes a new mapping, so every axis holds its own instance.
std::shared_ptr<zolt::BaseValueMapping> logarithmic()
{
    return std::make_shared<zolt::LogarithmicValueMapping>();
}

// Both ends start at 0, so if getParameterRange leaves them untouched the result is the empty
// range 0 to 0.
zolt::types::Range<float> getRange(zolt::audio::BaseAudioProcessor& processor, int id)
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    processor.getParameterRange(id, minimum, maximum);
    return { minimum, maximum };
}

// The axes take double ranges while the processor reports floats.
zolt::types::Range<double> toDouble(const zolt::types::Range<float>& range)
{
    return { static_cast<double>(range.getStart()), static_cast<double>(range.getEnd()) };
}
} // namespace

// The constructor creates every child first, then wires listeners, fixed positions, size, property
// defaults, axes, curve editors and icons. It runs the first refresh last, because
// updateParameterControls and resized dereference every child member.
TamberlynUI::TamberlynUI(zolt::audio::TamberlynProcessor* processorToEdit)
    : ProcessorUI(processorToEdit)
    , reverbProcessor(processorToEdit)
{
    constexpr int left = juce::Button::ConnectedOnLeft;
    constexpr int right = juce::Button::ConnectedOnRight;
    constexpr int bottom = juce::Button::ConnectedOnBottom;
    constexpr auto linear = juce::Slider::LinearVertical;
    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
    // A skew of 0.0 makes makeSlider skip setSkewFactor.
    constexpr double noSkew = 0.0;

    // Created, shown and deleted in the order of their declaration; later ones lie on top.
    const auto add = [this](auto& member, auto made)
    {
        // The member keeps ownership. addAndMakeVisible only registers the component as a child
        // and does not take it over.
        member = std::move(made);
        addAndMakeVisible(*member);
    };
    // This is for components whose constructor takes no name. The make helpers pass the name to
    // the constructor themselves.
    const auto named = [&add](auto& member, auto made, const char* name)
    {
        made->setName(name);
        add(member, std::move(made));
    };

    named(header, std::make_unique<ProcessorHeaderComponent>(), "header");
    // The two panels are added right after the header, so the curve editors and axes added later
    // lie on top of them.
    named(lowerPanel, std::make_unique<juce::Component>(), "lowerPanel");
    named(upperPanel, std::make_unique<juce::Component>(), "upperPanel");
    named(timeAxis, std::make_unique<Axis>(), "timeAxis");
    add(erBoostSlider, makeSlider("ER Boost", linear, 50, noSkew,
                                  "The amount of early reflections relative to the tamberlyn level in dB."));
    add(reverbLevelSlider, makeSlider("Reverb Level", linear, 50, noSkew,
                                      "The amount of reverberation in the output mix in dB."));
    add(reverbLevelLabel, makeLabel("reverbLevelLabel", "Reverb\nlevel (dB)"));
    add(roomSizeSlider, makeSlider("Room Size", rotary, 60, 0.7, "The size of the room"));
    add(roomSizeLabel, makeLabel("roomSizeLabel", "Room size (%)"));
    add(modulationRateSlider, makeSlider("Modulation Rate", rotary, 60, 0.7, "The output modulation rate in Hertz"));
    add(modulationRateLabel, makeLabel("modulationRateLabel", "Modulation\nrate (Hz)"));
    add(modulationDepthSlider,
        makeSlider("Modulation Depth", rotary, 60, 0.7, "The output modulation depth in percent"));
    add(modulationDepthLabel, makeLabel("modulationDepthLabel", "Modulation\ndepth (%)"));
    // Pre-delay gets the strongest skew of the knobs, 0.4, so short delays get most of the travel.
    add(preDelaySlider, makeSlider("Pre-Delay", rotary, 60, 0.4, "The pre-delay in milliseconds"));
    add(preDelayLabel, makeLabel("preDelayLabel", "Pre-delay\n(ms)"));
    // There are fifteen models with ids 1 to 15, which stand for earlyReflectionsType values 0 to
    // 14.
    add(earlyReflectionsTypeBox,
        makeChoice("EarlyReflectionsType", "List of available early reflection models",
                   { "Room", "Hall (near)", "Hall (middle)", "Hall (far)", "Chamber", "Mono plate", "Stereo plate",
                     "Outdoor", "Digital 1 (short)", "Digital 2 (long)", "Tiles", "Wide (short)", "Wide (medium)",
                     "Wide (long)", "Reverse" }));
    add(earlyReflectionsModeLabel,
        makeLabel("earlyReflectionsModeLabel", "Early reflections:", juce::Justification::centredLeft));
    add(stereoSpreadSlider,
        makeSlider("Stereo Spread", rotary, 60, noSkew, "The stereo width in percent (0% = mono)"));
    add(stereoSpreadLabel, makeLabel("stereoSpreadLabel", "Stereo\nspread (%)"));
    add(dryLevelSlider,
        makeSlider("Dry Level", linear, 50, noSkew, "The amount of dry signal in the output mix in dB."));
    add(dryLevelLabel, makeLabel("dryLevelLabel", "Dry level\n(dB)"));
    named(rtFrequencyAxis, std::make_unique<Axis>(), "rtFrequencyAxis");
    named(reverbTimeEditor, std::make_unique<ReverbTimeEditor>(), "reverbTimeEditor");
    named(gainAxis, std::make_unique<Axis>(), "gainAxis");
    named(eqFrequencyAxis, std::make_unique<Axis>(), "eqFrequencyAxis");
    named(equalizerEditor, std::make_unique<EqualizerCurveEditor>(), "equalizerEditor");
    add(reverbTimeEditorLabel,
        makeLabel("reverbTimeEditorLabel", "Decay Editor", juce::Justification::centredLeft));
    add(equalizerLabel, makeLabel("equalizerLabel", "Output Equalizer", juce::Justification::centredLeft));
    add(reverbTimeSlider, makeSlider("Reverb Time", rotary, 60, 0.5, "The reverberation time in seconds"));
    add(reverbTimeLabel, makeLabel("reverbTimeLabel", "Reverb time (s)"));
    add(erLevelLabel, makeLabel("erLevelLabel", "ER\nboost (dB)"));
    add(dryMuteButton, makeMuteButton("Dry Mute", "Enable or disable the dry signal"));
    add(reverbMuteButton, makeMuteButton("Reverb Mute", "Enable or disable the late reverberation"));
    add(erMuteButton, makeMuteButton("ER Mute", "Enable or disable the early reflections"));
    // Both level switches carry the text "L" and get the same lock icon further down.
    add(ignoreLevelsButton,
        makeSwitch("ignoreLevelsButton",
                   "Activate this if you don't want the tamberlyn and dry levels to be affected by the presets", "L"));
    add(lockLevelsButton,
        makeSwitch("lockLevelsButton",
                   "Activate this to lock the relationship between the dry and the tamberlyn level.", "L"));
    // In each row the low cut joins only to its right and the high cut only to its left. The three
    // middle bands join on both sides, and all join at the bottom.
    add(eqLowCutButton, makeSwitch("EQ Low Cut Enable", "Low cut filter", "LC", right | bottom));
    add(eqHighCutButton, makeSwitch("EQ High Cut Enable", "High cut filter", "HC", left | bottom));
    add(eqLowShelfButton, makeSwitch("EQ Low Shelf Enable", "Low shelf filter", "LS", left | right | bottom));
    add(eqHighShelfButton, makeSwitch("EQ High Shelf Enable", "High shelf filter", "HS", left | right | bottom));
    add(eqPeakButton, makeSwitch("EQ Peak Enable", "Peak filter", "P", left | right | bottom));
    add(decayLowCutButton, makeSwitch("Decay Low Cut Enable", "Low cut filter", "LC", right | bottom));
    add(decayHighCutButton, makeSwitch("Decay High Cut Enable", "High cut filter", "HC", left | bottom));
    add(decayLowShelfButton, makeSwitch("Decay Low Shelf Enable", "Low shelf filter", "LS", left | right | bottom));
    add(decayHighShelfButton,
        makeSwitch("Decay High Shelf Enable", "High shelf filter", "HS", left | right | bottom));
    add(decayPeakButton, makeSwitch("Decay Peak Enable", "Peak filter", "P", left | right | bottom));
    add(swirlLabel, makeLabel("swirlLabel", "Swirl\n(%)"));
    add(lateReverbModeLabel, makeLabel("lateReverbModeLabel", "Algorithm:", juce::Justification::centredLeft));
    // Id 1 is algorithm value 0 and id 2 is value 1. These are the two values
    // updateParameterControls tests with lround to choose the visible knobs.
    add(algorithmBox, makeChoice("Algorithm", "List of available reverb algorithms", { "Zoziz Oriz", "Razare Ziva" }));
    add(swirlSlider,
        makeSlider("Swirl", rotary, 60, noSkew,
                   "The swirl effect smooths the frequency spectrum as the reverb tail fades out, thus giving it a "
                   "vintage \"swirley\" or \"cloudy\" effect. You can specify the effect strength in percent. "
                   "Positive Swirl values produce a more modulated reverb tail, whereas negative values calm down "
                   "the fluctuations in the Zoziz Oriz algorithm."));
    // The freeze switch has no text; its snowflake icon is set further down.
    add(freezeButton, makeSwitch("Freeze", "Freeze reverb (infinte reverb time)", ""));
    add(bloomLabel, makeLabel("bloomLabel", "Bloom\n(%)"));
    add(bloomSlider, makeSlider("Bloom", rotary, 60, noSkew,
                                "The bloom parameter changes build-up time of the reverb and is specified in percent "
                                "relative to the room size."));
    add(dispersionLabel, makeLabel("dispersionLabel", "Dispersion\n(%)"));
    add(dispersionSlider,
        makeSlider("Dispersion", rotary, 60, noSkew, "Controls the frequency dispersion effect of real plate reverbs."));
    // The meter and its axis come last, so they lie above everything added before them.
    named(levelMeter, std::make_unique<LevelMeter>(), "levelMeter");
    named(levelAxis, std::make_unique<Axis>(), "levelAxis");

    // These twelve sliders report to sliderValueChanged and sliderDragStarted. The curve editors
    // and combo boxes are wired separately.
    for (auto* slider : { erBoostSlider.get(), reverbLevelSlider.get(), roomSizeSlider.get(),
                          modulationRateSlider.get(), modulationDepthSlider.get(), preDelaySlider.get(),
                          stereoSpreadSlider.get(), dryLevelSlider.get(), reverbTimeSlider.get(), swirlSlider.get(),
                          bloomSlider.get(), dispersionSlider.get() })
        slider->addListener(this);
    earlyReflectionsTypeBox->addListener(this);
    algorithmBox->addListener(this);
    // The explicit element type is needed because the list mixes ToggleButton and IconButton
    // pointers, which a plain braced list cannot deduce to one type.
    for (auto* button : std::initializer_list<juce::Button*> {
             dryMuteButton.get(), reverbMuteButton.get(), erMuteButton.get(), ignoreLevelsButton.get(),
             lockLevelsButton.get(), eqLowCutButton.get(), eqHighCutButton.get(), eqLowShelfButton.get(),
             eqHighShelfButton.get(), eqPeakButton.get(), decayLowCutButton.get(), decayHighCutButton.get(),
             decayLowShelfButton.get(), decayHighShelfButton.get(), decayPeakButton.get(), freezeButton.get() })
        button->addListener(this);

    // Placed once here; the layout keeps them where they are.
    dryLevelLabel->setBounds(20, 48, 72, 32);
    reverbLevelLabel->setBounds(100, 48, 72, 32);
    erLevelLabel->setBounds(180, 48, 72, 32);
    // In the header strip; the layout moves it next to the preset controls.
    ignoreLevelsButton->setBounds(264, 8, 24, 24);

    header->attach(this);
    // resized later reads header->getPresetBoxIndent() to put ignoreLevelsButton 32 px left of the
    // preset box.
    header->enablePresets(true, 20);

    // setSize calls resized() when the size changes, and resized reads every child. That is why it
    // comes only after all children exist.
    setSize(editorWidth, editorHeight);
    setResizeEnabled(false);

    // Only a missing property gets the false default, so a value the editor already holds is not
    // overwritten.
    if (PropertyContainer::properties.count(ignoreLevelsPropertyId) == 0)
        setProperty(ignoreLevelsPropertyId, false, true);
    if (PropertyContainer::properties.count(lockLevelsPropertyId) == 0)
        setProperty(lockLevelsPropertyId, false, true);
    // No level difference has been captured yet.
    levelsOffset = 0.0f;

    ignoreLevelsButton->setIconFromFontAwesome(FontAwesomeIcons::LOCK);
    lockLevelsButton->setIconFromFontAwesome(FontAwesomeIcons::LOCK);

    // The range of the decay bands' low shelf level serves for the decay times of all bands. It
    // feeds the time axis and the decay editor's gain range.
    decayTimeRange = getRange(*processor, ids::decayBands + ids::lowShelfLevel);

    eqFrequencyAxis->setPlacement(axisBottom);
    eqFrequencyAxis->setValueMapping(logarithmic());
    eqFrequencyAxis->setLabelText(juce::translate("Frequency (Hz)"));
    // Set once here so the frequency axis and both editors have a range before the first refresh.
    updateFrequencyRange();

    // The gain axis and equalizerEditor (set further down) take the same parameter's range, so the
    // axis labels match the curve.
    gainAxis->setValueRange(toDouble(getRange(*processor, ids::outputEqualizer + ids::lowShelfLevel)));
    gainAxis->setLabelText(juce::translate("Gain (dB)"));

    // The meter's channel layout follows the processor's current output format; formatChanged
    // updates it later.
    setUpOutputLevelMeter(*levelMeter, *levelAxis, zolt::audio::AudioFormat(reverbProcessor->getOutputFormat()));
    // The destructor undoes this registration through detachOutputLevelMeter.
    reverbProcessor->addLevelAnalyzerOutput(levelMeter.get());

    // One translucent fill is shared by both curve editors.
    const auto fill = juce::Colours::steelblue.withAlpha(0.15f);
    equalizerEditor->addListener(this);
    equalizerEditor->setGainRange(getRange(*processor, ids::outputEqualizer + ids::lowShelfLevel));
    equalizerEditor->triangleHandles = false;
    equalizerEditor->setColour(EqualizerCurveEditor::curveFillColourId, fill);

    reverbTimeEditor->addListener(this);
    // Decay is kept in percent but the editor works in dB, so each end is divided by 100 and
    // converted. For example, a range of 20 to 200 % becomes toDecibel(0.2) to toDecibel(2.0), and
    // 100 % sits at toDecibel(1.0).
    reverbTimeEditor->setGainRange({ zolt::MathEx::toDecibel(decayTimeRange.getStart() / 100.0f),
                                     zolt::MathEx::toDecibel(decayTimeRange.getEnd() / 100.0f) });
    reverbTimeEditor->triangleHandles = false;
    reverbTimeEditor->setColour(EqualizerCurveEditor::curveFillColourId, fill);

    rtFrequencyAxis->setPlacement(axisBottom);
    rtFrequencyAxis->setValueMapping(logarithmic());
    rtFrequencyAxis->setLabelText(juce::translate("Frequency (Hz)"));

    // The time axis shows the same percent range on a logarithmic scale, matching the editor's
    // decibel scale of the same values.
    timeAxis->setValueRange(toDouble(decayTimeRange));
    timeAxis->setValueMapping(logarithmic());
    timeAxis->setLabelText(juce::translate("Decay (% of reverb time)"));

    // The decay row and the equaliser row use the same five icons.
    eqLowCutButton->setIcon(makeIcon(IconSet::Low_cut_svg, IconSet::Low_cut_svgSize));
    eqLowShelfButton->setIcon(makeIcon(IconSet::Low_shelf_svg, IconSet::Low_shelf_svgSize));
    eqPeakButton->setIcon(makeIcon(IconSet::Bell_svg, IconSet::Bell_svgSize));
    eqHighShelfButton->setIcon(makeIcon(IconSet::High_shelf_svg, IconSet::High_shelf_svgSize));
    eqHighCutButton->setIcon(makeIcon(IconSet::High_cut_svg, IconSet::High_cut_svgSize));
    decayLowCutButton->setIcon(makeIcon(IconSet::Low_cut_svg, IconSet::Low_cut_svgSize));
    decayLowShelfButton->setIcon(makeIcon(IconSet::Low_shelf_svg, IconSet::Low_shelf_svgSize));
    decayPeakButton->setIcon(makeIcon(IconSet::Bell_svg, IconSet::Bell_svgSize));
    decayHighShelfButton->setIcon(makeIcon(IconSet::High_shelf_svg, IconSet::High_shelf_svgSize));
    decayHighCutButton->setIcon(makeIcon(IconSet::High_cut_svg, IconSet::High_cut_svgSize));
    freezeButton->setIcon(makeIcon(IconSet::SnowFlake_svg, IconSet::SnowFlake_svgSize));
    freezeButton->setIndent(0.2f);

    // This first refresh attaches the sliders and sets combo boxes, switches and bands. Then the
    // ignore list is handed on and the meter gets the current output format.
    updateParameterControls();
    updateIgnoreList();
    // The call is qualified, so this class's formatChanged runs; only the output format is used.
    TamberlynUI::formatChanged(zolt::audio::AudioFormat(reverbProcessor->getInputFormat()),
                               zolt::audio::AudioFormat(reverbProcessor->getOutputFormat()));
}

// Member unique_ptrs are destroyed after this body runs, so the meter still exists while it is
// detached from the processor.
TamberlynUI::~TamberlynUI()
{
    detachOutputLevelMeter(*this, *reverbProcessor, *levelMeter);
}

void TamberlynUI::paint(juce::Graphics& g)
{
    paintBackground(g, getWidth(), getHeight());
}

// The left column uses fixed x values and y values counted up from the bottom edge (h minus a
// constant). The right side splits into two panels of height b.
void TamberlynUI::resized()
{
    // The base class lays out first, and its children are then placed over it.
    ProcessorUI::resized();

    const int w = getWidth();
    const int h = getHeight();
    // proportionOfHeight rounds to the nearest int. At 580 px, a is 313 (580 × 0.5397 ≈ 313.03)
    // and b is 261, so the upper panel spans 48 to 309 and the lower one 313 to 574.
    const int a = proportionOfHeight(0.5397f);
    const int b = proportionOfHeight(0.45f);

    header->setBounds(0, 0, w, 48);
    // Only x changes; y stays at the 8 set in the constructor.
    ignoreLevelsButton->setTopLeftPosition(header->getPresetBoxIndent() - 32, ignoreLevelsButton->getY());

    lowerPanel->setBounds(320, a, w - 320, b);
    upperPanel->setBounds(320, 48, w - 320, b);

    // At 580 px each level slider is 160 px high, from y 84 to 244.
    dryLevelSlider->setBounds(20, 84, 72, h - 420);
    reverbLevelSlider->setBounds(100, 84, 72, h - 420);
    erBoostSlider->setBounds(180, 84, 72, h - 420);
    dryMuteButton->setBounds(8, h - 358, 24, 24);
    reverbMuteButton->setBounds(88, h - 358, 24, 24);
    erMuteButton->setBounds(168, h - 358, 24, 24);
    // x 84 to 104 straddles the gap between the dry slider (20 to 92) and the reverb slider (100
    // to 172). At 580 px, y is 160 / 2 + 62 = 142.
    lockLevelsButton->setBounds(84, (h - 420) / 2 + 62, 20, 20);
    // At 580 px the meter runs from y 62 to 238, and its axis from 46 to 254, which is 16 px
    // beyond each end.
    levelMeter->setBounds(286, 62, 24, h - 404);
    levelAxis->setBounds(243, 46, 44, h - 372);

    lateReverbModeLabel->setBounds(16, h - 320, 120, 24);
    algorithmBox->setBounds(136, h - 318, 176, 22);
    earlyReflectionsModeLabel->setBounds(16, h - 292, 120, 24);
    earlyReflectionsTypeBox->setBounds(136, h - 290, 176, 22);

    reverbTimeSlider->setBounds(24, h - 232, 96, 96);
    reverbTimeLabel->setBounds(24, h - 256, 96, 16);
    roomSizeSlider->setBounds(132, h - 232, 96, 96);
    roomSizeLabel->setBounds(132, h - 256, 96, 16);
    preDelaySlider->setBounds(248, h - 208, 72, 72);
    preDelayLabel->setBounds(240, h - 248, 88, 32);
    freezeButton->setBounds(12, h - 158, 24, 24);

    // The character knobs; the modulation knobs share their places with swirl and bloom.
    stereoSpreadSlider->setBounds(8, h - 88, 72, 72);
    stereoSpreadLabel->setBounds(0, h - 120, 88, 32);
    dispersionSlider->setBounds(88, h - 88, 72, 72);
    dispersionLabel->setBounds(80, h - 120, 88, 32);
    // Both knobs of each pair get the same bounds. updateParameterControls shows only the pair of
    // the current algorithm.
    for (auto* slider : { modulationRateSlider.get(), swirlSlider.get() })
        slider->setBounds(168, h - 88, 72, 72);
    for (auto* label : { modulationRateLabel.get(), swirlLabel.get() })
        label->setBounds(160, h - 120, 88, 32);
    for (auto* slider : { modulationDepthSlider.get(), bloomSlider.get() })
        slider->setBounds(248, h - 88, 72, 72);
    for (auto* label : { modulationDepthLabel.get(), bloomLabel.get() })
        label->setBounds(240, h - 120, 88, 32);

    // The decay editor above, the output equaliser below, each with its axes and a row of band switches.
    timeAxis->setBounds(320, 56, 44, b - 32);
    // At 580 px the decay editor's frequency axis sits at y 269, just under the editor (72 to
    // 269).
    rtFrequencyAxis->setBounds(348, b + 8, w - 348, 40);
    reverbTimeEditor->setBounds(364, 72, w - 380, b - 64);
    reverbTimeEditorLabel->setBounds(360, 50, w - 528, 24);
    gainAxis->setBounds(320, a + 4, 44, b - 28);
    // At 580 px this is 313 − 40 + 261 = 534, just under the equaliser (334 to 534).
    eqFrequencyAxis->setBounds(348, a - 40 + b, w - 348, 40);
    equalizerEditor->setBounds(364, a + 21, w - 380, b - 61);
    equalizerLabel->setBounds(360, a - 1, w - 528, 24);

    IconButton* const decayButtons[] = { decayLowCutButton.get(), decayLowShelfButton.get(), decayPeakButton.get(),
                                         decayHighShelfButton.get(), decayHighCutButton.get() };
    IconButton* const eqButtons[] = { eqLowCutButton.get(), eqLowShelfButton.get(), eqPeakButton.get(),
                                      eqHighShelfButton.get(), eqHighCutButton.get() };
    // Five 28 px switches sit side by side. At 800 px the decay row starts at x 643 with y 52, and
    // the equaliser row starts one pixel further left at x 642 with y a, the top of the lower
    // panel.
    for (int i = 0; i < 5; ++i)
    {
        decayButtons[i]->setBounds(w - 157 + 28 * i, 52, 28, 20);
        eqButtons[i]->setBounds(w - 158 + 28 * i, a, 28, 20);
    }
}

// The input format is ignored because only the output is metered.
void TamberlynUI::formatChanged(const zolt::audio::AudioFormat&, const zolt::audio::AudioFormat& output)
{
    levelMeter->setFormat(output);
}

// Every control is set without notification, so no handler runs and no undo snapshot or gesture is
// sent.
void TamberlynUI::updateParameterControls()
{
    const auto value = [this](int id) { return processor->getParameterValue(id); };
    const auto tick = [](juce::Button& button, bool ticked)
    { button.setToggleState(ticked, juce::dontSendNotification); };

    dryLevelSlider->attach(processor, ids::dryLevel);
    reverbLevelSlider->attach(processor, ids::reverbLevel);
    erBoostSlider->attach(processor, ids::earlyReflectionsBoost);
    reverbTimeSlider->attach(processor, ids::reverbTime);
    preDelaySlider->attach(processor, ids::preDelay);
    roomSizeSlider->attach(processor, ids::roomSize);
    stereoSpreadSlider->attach(processor, ids::spread);
    modulationRateSlider->attach(processor, ids::modulationRate);
    modulationDepthSlider->attach(processor, ids::modulationDepth);
    swirlSlider->attach(processor, ids::swirl);
    bloomSlider->attach(processor, ids::bloom);
    dispersionSlider->attach(processor, ids::dispersion);

    // Adding 1.5 and truncating rounds to the nearest value and adds the id offset. For example, a
    // value of 0.98 gives 2.48, which becomes id 2, "Razare Ziva".
    algorithmBox->setSelectedId(static_cast<int>(value(ids::algorithm) + 1.5f), juce::dontSendNotification);
    earlyReflectionsTypeBox->setSelectedId(static_cast<int>(value(ids::earlyReflectionsType) + 1.5f),
                                           juce::dontSendNotification);

    // A ticked mute switch means the signal is on.
    tick(*dryMuteButton, value(ids::dryMute) < 0.5f);
    tick(*reverbMuteButton, value(ids::reverbMute) < 0.5f);
    tick(*erMuteButton, value(ids::earlyReflectionsMute) < 0.5f);

    constexpr int eq = ids::outputEqualizer;
    // An equaliser switch is ticked when its enable parameter is at least 0.5.
    tick(*eqLowCutButton, value(eq + ids::lowCutEnable) >= 0.5f);
    tick(*eqLowShelfButton, value(eq + ids::lowShelfEnable) >= 0.5f);
    tick(*eqPeakButton, value(eq + ids::peakEnable) >= 0.5f);
    tick(*eqHighShelfButton, value(eq + ids::highShelfEnable) >= 0.5f);
    tick(*eqHighCutButton, value(eq + ids::highCutEnable) >= 0.5f);

    // Zoziz Oriz has swirl and bloom, Razare Ziva its modulation.
    const bool zozizOriz = std::lround(value(ids::algorithm)) == 0;
    const bool razareZiva = std::lround(value(ids::algorithm)) == 1;
    for (auto* control : std::initializer_list<juce::Component*> { swirlSlider.get(), swirlLabel.get(),
                                                                   bloomSlider.get(), bloomLabel.get() })
        control->setVisible(zozizOriz);
    for (auto* control : std::initializer_list<juce::Component*> { modulationDepthSlider.get(),
                                                                   modulationDepthLabel.get(),
                                                                   modulationRateSlider.get(),
                                                                   modulationRateLabel.get() })
        control->setVisible(razareZiva);

    // Razare Ziva shapes its decay with the two shelves only.
    constexpr int decay = ids::decayBands;
    // Under Razare Ziva these three switches are disabled and shown unticked, whatever their
    // parameters hold.
    for (const auto& [button, enableId] : std::initializer_list<std::pair<IconButton*, int>> {
             { decayLowCutButton.get(), decay + ids::lowCutEnable },
             { decayPeakButton.get(), decay + ids::peakEnable },
             { decayHighCutButton.get(), decay + ids::highCutEnable } })
    {
        button->setEnabled(zozizOriz);
        tick(*button, zozizOriz && value(enableId) >= 0.5f);
    }
    // The two shelf switches follow their parameters under both algorithms.
    tick(*decayLowShelfButton, value(decay + ids::lowShelfEnable) >= 0.5f);
    tick(*decayHighShelfButton, value(decay + ids::highShelfEnable) >= 0.5f);

    tick(*freezeButton, value(ids::freeze) >= 0.5f);

    // Bands are rebuilt after the switches so the curves match the same parameter values.
    updateEqualizerBands();
    updateReverbTimeBands();

    // This runs on every refresh so a changed sample rate reaches the axes and editors. It also
    // recomputes the decay editor's grid.
    updateFrequencyRange();
}

void TamberlynUI::updateFrequencyRange()
{
    // For example, 48000 Hz gives 20 to 24000 Hz and 44100 Hz gives 20 to 22050 Hz.
    const zolt::types::Range<float> range(20.0f, static_cast<float>(getCurrentSampleRate() / 2.0));
    // The curve editors recompute every curve for a new range: only a new sample rate gives one.
    if (range != frequencyRange)
    {
        frequencyRange = range;
        eqFrequencyAxis->setValueRange(toDouble(frequencyRange));
        rtFrequencyAxis->setValueRange(toDouble(frequencyRange));
        reverbTimeEditor->setFrequencyRange(frequencyRange);
        equalizerEditor->setFrequencyRange(frequencyRange);
    }
    // The grid is recomputed even when the range did not change.
    updateReverbTimeHandles();
}

void TamberlynUI::comboBoxChanged(juce::ComboBox* comboBox)
{
    // The snapshot is taken before the new value is sent, so undo returns to the previous choice.
    reverbProcessor->storeUndoState();

    if (comboBox == earlyReflectionsTypeBox.get())
    {
        // The id minus one is the parameter value; for example, "Hall (near)" (id 2) sends 1.
        processor->setParameterValueAndNotifyAsGesture(ids::earlyReflectionsType,
                                                       static_cast<float>(comboBox->getSelectedId() - 1));
    }
    else if (comboBox == algorithmBox.get())
    {
        processor->setParameterValueAndNotifyAsGesture(ids::algorithm,
                                                       static_cast<float>(comboBox->getSelectedId() - 1));
        // The algorithm's knobs and decay bands switch at once, not when the change comes back.
        updateParameterControls();
    }
}

// A click on any listened button lands here, including the two editor switches.
void TamberlynUI::buttonClicked(juce::Button* button)
{
    // The snapshot comes before any branch, so the two editor switches store an undo state too.
    reverbProcessor->storeUndoState();

    if (button == ignoreLevelsButton.get())
    {
        // The IconButton has not flipped, so its current state is the old value and its negation
        // is the new one.
        setProperty(ignoreLevelsPropertyId, !button->getToggleState(), true);
        return;
    }
    if (button == lockLevelsButton.get())
    {
        setProperty(lockLevelsPropertyId, !button->getToggleState(), true);
        return;
    }

    // The switches of parameters carry their names. A mute switch has flipped itself and is ticked when the
    // signal is on; the others show the state until the change comes back. Either way a ticked switch sends 0.
    const int id = getControlParameterIndex(button);
    if (id >= 0)
        processor->setParameterValueAndNotifyAsGesture(id, button->getToggleState() ? 0.0f : 1.0f);
}
