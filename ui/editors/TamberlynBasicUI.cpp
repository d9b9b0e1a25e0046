/*
 * The editor of a reverb processor with a fixed layout: a header strip, four program buttons
 * joined into one bar, a mix knob with its labels, an output level meter with its scale and a
 * picture button that opens the full version's page. The constructor builds every child, fixes the
 * size and makes the level meter one of the processor's output writers; the destructor takes it
 * out again. A program button click stores an undo state and sets the Program parameter inside a
 * gesture, and updateParameterControls lights the button matching the processor's value and binds
 * the knob to the mix parameter.
 */
#include "ui/editors/TamberlynBasicUI.h"

#include "processing/PresetFolders.h"
#include "processing/ProcessorSettingsManager.h"
#include "product/TamberlynBasicProcessor.h"
#include "ui/editors/DocumentOpener.h"
#include "ui/editors/OutputLevelMeter.h"
#include "ui/editors/ParameterGesture.h"

#include <cmath>

namespace
{
using Program = zolt::audio::TamberlynBasicProcessor::ReverbProgram;

constexpr int programParameterId = zolt::audio::TamberlynBasicProcessor::programParameterId;
constexpr int mixParameterId = zolt::audio::TamberlynBasicProcessor::mixParameterId;

// Builds a bold label with translated text and sets its bounds, so the caller only has to add it;
// an empty name is allowed.
std::unique_ptr<juce::Label> makeLabel(const juce::String& name, const char* text, float fontHeight,
                                       juce::Justification justification, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<juce::Label>(name, juce::translate(text));
    label->setFont(juce::Font(fontHeight, juce::Font::bold));
    label->setJustificationType(justification);
    label->setEditable(false, false, false);
    label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    label->setBounds(bounds);
    return label;
}
} // namespace

TamberlynBasicUI::TamberlynBasicUI(zolt::audio::TamberlynBasicProcessor* processorToEdit)
    : ProcessorUI(processorToEdit)
    , basicProcessor(processorToEdit)
{
    header = std::make_unique<ProcessorHeaderComponent>();
    header->setName("header");
    addAndMakeVisible(*header);

    // The bar reads left to right Plate (x 16, joined on its right), Room (136, both sides), Hall
    // (256, both sides), Lush hall (376, joined on its left), so only the two outer edges are
    // rounded, although the buttons are created in another order.
    constexpr int left = juce::Button::ConnectedOnLeft;
    constexpr int right = juce::Button::ConnectedOnRight;
    const auto addProgramButton = [this](const char* text, const char* tooltip, int connectedEdges,
                                         juce::Rectangle<int> bounds)
    {
        // All four carry the name of the Program parameter, so that the host finds and highlights them as one.
        auto button = std::make_unique<juce::TextButton>("Program");
        button->setButtonText(juce::translate(text));
        button->setTooltip(juce::translate(tooltip));
        button->setConnectedEdges(connectedEdges);
        button->setBounds(bounds);
        addAndMakeVisible(*button);
        // Every program button reports to buttonClicked, which tells them apart by pointer.
        button->addListener(this);
        return button;
    };

    hallButton = addProgramButton("Hall", "Click to use a concert hall reverb simulation", left | right,
                                  { 256, 56, 120, 28 });
    plateButton = addProgramButton("Plate", "Click to use a mechanical plate reverb simulation", right,
                                   { 16, 56, 120, 28 });
    roomButton = addProgramButton("Room", "Click to use a room reverb simulation", left | right,
                                  { 136, 56, 120, 28 });

    mixSlider = std::make_unique<ProcessorParameterSlider>("Mix");
    addAndMakeVisible(*mixSlider);
    mixSlider->setTooltip(juce::translate("The reverb mix in percent from dry at 0% to all wet at 100%"));
    // From 0 to 100 in steps of 0.1, as the tooltip's percent.
    mixSlider->setRange(0.0, 100.0, 0.1);
    mixSlider->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    mixSlider->setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 20);
    mixSlider->addListener(this);
    mixSlider->setBounds(88, 136, 332, 304);

    mixLabel = makeLabel({}, "Reverb mix (%)", 20.0f, juce::Justification::centred, { 88, 104, 332, 24 });
    addAndMakeVisible(*mixLabel);

    levelMeter = std::make_unique<LevelMeter>();
    levelMeter->setName("levelMeter");
    addAndMakeVisible(*levelMeter);

    levelAxis = std::make_unique<Axis>();
    levelAxis->setName("levelAxis");
    addAndMakeVisible(*levelAxis);

    dryLabel = makeLabel("dryLabel", "Dry", 15.0f, juce::Justification::centredRight, { 96, 392, 72, 24 });
    addAndMakeVisible(*dryLabel);

    wetLabel = makeLabel({}, "Wet", 15.0f, juce::Justification::centredLeft, { 344, 392, 72, 24 });
    addAndMakeVisible(*wetLabel);

    lushHallButton = addProgramButton("Lush hall", "Click to use a dreamy phantasy hall reverb simulation", left,
                                      { 376, 56, 120, 28 });

    awardButton = std::make_unique<juce::ImageButton>("awardButton");
    awardButton->setButtonText(juce::translate("new button"));
    awardButton->addListener(this);
    // Drawn at 192 pixels, twice the 96 x 96 button, and scaled down into it with its proportions
    // kept; hover lays a faint white over it and pressing a faint black.
    const auto picture = createUpgradePicture(2 * 96);
    awardButton->setImages(false, true, true, picture, 1.0f, juce::Colour(0x00000000), picture, 1.0f,
                           juce::Colour(0x20ffffff), picture, 1.0f, juce::Colour(0x20000000));
    awardButton->setTooltip(
        juce::translate("Click here to learn more about the full version of Tamberlyn 2 and how to upgrade"));
    addAndMakeVisible(*awardButton);
    awardButton->setBounds(400, 336, 96, 96);

    header->attach(this);
    header->enablePresets(true, 20);

    // Sets the fixed 512 x 456 window, which also lays out the header, meter and axis through
    // resized.
    setSize(editorWidth, editorHeight);

    setUpOutputLevelMeter(*levelMeter, *levelAxis, zolt::audio::AudioFormat(basicProcessor->getOutputFormat()));

    // One program button chooses the sound here: the strip keeps undo, A/B and its menu, not preset navigation.
    header->enablePresets(false, 0);

    // From here on the meter receives the processor's output; the destructor removes it. The
    // qualified formatChanged call runs this class's version inside the constructor and gives the
    // meter the current output format before any change is reported.
    basicProcessor->addLevelAnalyzerOutput(levelMeter.get());
    TamberlynBasicUI::formatChanged(zolt::audio::AudioFormat(basicProcessor->getInputFormat()),
                                    zolt::audio::AudioFormat(basicProcessor->getOutputFormat()));

    // With resizing off, the base keeps no Width or Height in its persistent settings and ignores
    // size property changes.
    setResizeEnabled(false);
}

TamberlynBasicUI::~TamberlynBasicUI()
{
    // Taken out of the processor's output writers while the meter still exists, before the members
    // are destroyed.
    detachOutputLevelMeter(*this, *basicProcessor, *levelMeter);
}

void TamberlynBasicUI::paint(juce::Graphics& g)
{
    paintBackground(g, getWidth(), getHeight());
}

void TamberlynBasicUI::resized()
{
    ProcessorUI::resized();

    // With the height of 456 the meter spans y 111 to 416 and the axis y 95 to 432, so the scale
    // reaches 16 pixels past the meter at each end.
    header->setBounds(0, 0, getWidth(), 48);
    levelMeter->setBounds(57, 111, 24, getHeight() - 151);
    levelAxis->setBounds(14, 95, 44, getHeight() - 119);
}

void TamberlynBasicUI::formatChanged(const zolt::audio::AudioFormat&, const zolt::audio::AudioFormat& output)
{
    // Only the output format matters to the meter; the input format is ignored.
    levelMeter->setFormat(output);
}

juce::File TamberlynBasicUI::getUpgradePage(const juce::File& bundle)
{
    // Without a bundle there is no page; the empty file does not exist, so a click opens nothing.
    if (bundle == juce::File())
        return {};
    return bundle.getChildFile("Contents/Resources/Help/FullVersion.html");
}

juce::TextButton& TamberlynBasicUI::getProgramButton(int program)
{
    // Hall and any value outside the four programs both give the Hall button.
    switch (static_cast<Program>(program))
    {
        case Program::plate: return *plateButton;
        case Program::room: return *roomButton;
        case Program::lushHall: return *lushHallButton;
        case Program::hall: break;
    }
    return *hallButton;
}

void TamberlynBasicUI::updateParameterControls()
{
    // The parameter is rounded to the nearest whole number, e.g. 1.6 gives 2, and only the button
    // whose program has that value is lit; a value outside the programs lights none.
    const auto program = static_cast<int>(std::lround(processor->getParameterValue(programParameterId)));
    roomButton->setToggleState(program == static_cast<int>(Program::room), juce::dontSendNotification);
    plateButton->setToggleState(program == static_cast<int>(Program::plate), juce::dontSendNotification);
    hallButton->setToggleState(program == static_cast<int>(Program::hall), juce::dontSendNotification);
    lushHallButton->setToggleState(program == static_cast<int>(Program::lushHall), juce::dontSendNotification);

    // Binds the knob to the mix parameter again on each update, so it shows the current value.
    mixSlider->attach(processor, mixParameterId);
}

void TamberlynBasicUI::buttonClicked(juce::Button* button)
{
    // The undo state is stored before the button is known, so a click on the upgrade button stores
    // one as well.
    if (auto* settingsManager = getSettingsManager())
        settingsManager->storeUndoState();

    if (button == awardButton.get())
    {
        // The page is the plug-in's own, installed in its bundle; a test program outside a bundle has none.
        const auto page = getUpgradePage(zolt::presets::getPlugInBundle());
        if (page.existsAsFile())
            zolt::openWithSystemOpener(page.getFullPathName());
        return;
    }

    // Hall unless the button is another program button; a button that is none of the four is
    // ignored.
    Program program = Program::hall;
    if (button == plateButton.get())
        program = Program::plate;
    else if (button == roomButton.get())
        program = Program::room;
    else if (button == lushHallButton.get())
        program = Program::lushHall;
    else if (button != hallButton.get())
        return;

    // A user edit like a knob drag: inside a gesture, so that the host bridge passes it on to the host,
    // whose display, automation and parameter cache would otherwise keep the old program. The buttons light
    // when the processor's notification comes back, not here.
    zolt::audio::beginParameterGesture(*processor, programParameterId);
    processor->setParameterValue(programParameterId, static_cast<float>(program), nullptr, true);
    zolt::audio::endParameterGesture(*processor, programParameterId);
}

// Left empty: the knob's undo step is stored once at the start of each drag rather than for every
// value.
void TamberlynBasicUI::sliderValueChanged(juce::Slider*) {}

void TamberlynBasicUI::sliderDragStarted(juce::Slider*)
{
    if (auto* settingsManager = getSettingsManager())
        settingsManager->storeUndoState();
}
