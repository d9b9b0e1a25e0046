/*
 * Tests the processor editor through a test editor over a processor with a fixed name. It covers
 * the properties the editor sets when built, how processor notifications reach its controls on the
 * message thread, sizing and the stored size, and the sample rate. It also covers finding and
 * highlighting controls by parameter, tooltips and preference rows in plug-in mode, the language
 * notice, passing preferences on to the processor, and painting the theme's background. The
 * fixture sets the process-wide language to English, which the language tests compare against.
 */
#include "ui/editors/EditorTestSupport.h"

#include "plugin/TestProcessor.h"
#include "ui/UiTestSupport.h"

#include "foundation/EditingCore.h"
#include "foundation/MemoryStream.h"
#include "foundation/PropertyRepresentation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zolt;
using namespace zolt::testing;
using audio::ProcessorUI;

namespace
{
class NamedProcessor : public TestProcessor
{
public:
    // The fixed name is what the language notice names and what the editor takes as its own name.
    std::string getName() override { return "Test Processor"; }
};

class ProcessorUITest : public UiTest
{
protected:
    ProcessorUITest()
    {
        ignoreXErrors();
        editing::properties::getContainer()->setProperty<editing::UILanguage>(editing::properties::languagePropertyId,
                                                                              editing::English, true);
    }

    std::unique_ptr<TestEditor> makeEditor(int width = 300, int height = 200)
    {
        // Every editor shares the fixture's log, so update counts carry across the editors of one
        // test.
        return std::make_unique<TestEditor>(&processor, log, width, height);
    }

    editing::UILanguage processWideLanguage()
    {
        // English is the fallback when the container holds no language.
        return editing::properties::getContainer()->getProperty<editing::UILanguage>(
            editing::properties::languagePropertyId, editing::English);
    }

    NamedProcessor processor;
    std::shared_ptr<EditorLog> log = std::make_shared<EditorLog>();
};

audio::AudioFormat stereoAt(double sampleRate)
{
    audio::AudioFormat format;
    // Two channels with the default mapping; only the sample rate differs between calls.
    format.createDefaultChannelMapping(2);
    format.sampleRate = sampleRate;
    return format;
}
} // namespace

TEST_F(ProcessorUITest, ConstructionSetsTheUiPropertiesAndListensUntilDestruction)
{
    // Set before the editor exists, so the editor takes German as its starting language.
    editing::properties::getContainer()->setProperty<editing::UILanguage>(editing::properties::languagePropertyId,
                                                                          editing::German, true);
    auto editor = makeEditor(320, 240);

    EXPECT_EQ(editor->getProperty<int>(ProcessorUI::uiWidthPropertyId, -1), 320);
    EXPECT_EQ(editor->getProperty<int>(ProcessorUI::uiHeightPropertyId, -1), 240);
    EXPECT_TRUE(editor->getProperty<bool>(ProcessorUI::showTooltipsPropertyId, false));
    EXPECT_EQ(editor->getProperty<editing::UILanguage>(ProcessorUI::uiLanguagePropertyId, editing::English),
              editing::German);
    EXPECT_EQ(editor->getNotice(), nullptr); // the language is the process-wide one
    EXPECT_FALSE(editor->isPlugIn());
    // The editor registers itself as the processor's only listener when built and removes itself
    // when destroyed.
    EXPECT_EQ(processor.processorListeners.getListeners(),
              std::vector<audio::BaseAudioProcessor::Listener*>{ editor.get() });

    editor.reset();
    EXPECT_TRUE(processor.processorListeners.isEmpty());
}

TEST_F(ProcessorUITest, NotificationsReachTheControlsOnTheMessageThreadInOrder)
{
    auto editor = makeEditor();

    // Its own change comes back as nothing; a change without source as one message and one refresh.
    processor.setParameterValue(TestProcessor::mixId, 20.0f, editor.get(), true);
    processor.setParameterValue(TestProcessor::mixId, 30.0f, nullptr, true);
    dispatchPendingMessages();
    // Index 0 is the mix parameter's index, as getControlParameterIndex reports for the mix slider
    // below.
    EXPECT_EQ(log->parameterUpdates, (std::vector<std::pair<int, float>>{ { 0, 30.0f } }));
    EXPECT_EQ(log->fullUpdates, 1);
    EXPECT_NEAR(editor->sliderFor(TestProcessor::mixId)->getValue(), 30.0, 1e-4);

    // From another thread, as host automation (the audio thread, where nothing may allocate or lock): three
    // changes and a state load ask for one refresh of every control, which the editor's timer makes on the
    // message thread, none of them there.
    std::thread automation(
        [this]
        {
            processor.setParameterValue(TestProcessor::mixId, 40.0f, nullptr, true);
            processor.setParameterValue(TestProcessor::freezeId, 1.0f, nullptr, true);
            processor.setParameterValue(TestProcessor::mixId, 60.0f, nullptr, true);
            processor.loadState(std::make_shared<files::MemoryStream>(16));
        });
    // Joined before dispatching, so every notification is queued before the message thread handles
    // any.
    automation.join();
    dispatchPendingMessages();
    // Still the one message from above: changes off the message thread add no per-parameter
    // message.
    EXPECT_EQ(log->parameterUpdates.size(), 1u);
    ASSERT_TRUE(dispatchUntil([&] { return log->fullUpdates == 2; }));
    EXPECT_NEAR(editor->sliderFor(TestProcessor::mixId)->getValue(), 60.0, 1e-4);
    // Several ticks of the timer later, still the one refresh.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(4 * 1000 / ProcessorUI::refreshRateHz);
    EXPECT_EQ(log->fullUpdates, 2);

    // Both made on the message thread: the format change and the state load add two refreshes, 2
    // to 4, and still no parameter message.
    processor.setFormat(stereoAt(44100.0), stereoAt(44100.0));
    processor.loadState(std::make_shared<files::MemoryStream>(16));
    dispatchPendingMessages();
    EXPECT_EQ(log->fullUpdates, 4);
    EXPECT_EQ(log->parameterUpdates.size(), 1u);
    EXPECT_FALSE(log->calledOffTheMessageThread);
}

TEST_F(ProcessorUITest, NothingReachesAnEditorThatWasClosed)
{
    auto editor = makeEditor();
    std::atomic<bool> stop{ false };
    std::atomic<int> notifications{ 0 };
    std::atomic<int> seen{ 0 };

    // Host automation keeps notifying while the editor opens, refreshes and closes; it stays a few hundred
    // notifications ahead of the message thread.
    std::thread automation(
        [&]
        {
            // Alternates between 10 and 90 so consecutive values always differ.
            for (int i = 0; !stop.load(); ++i)
            {
                processor.setParameterValue(TestProcessor::mixId, (i % 2) ? 10.0f : 90.0f, nullptr, true);
                notifications.fetch_add(1);
                // Waits while more than 500 notifications are unseen, so the queue cannot grow
                // without bound; stop ends the wait when the test finishes.
                while (!stop.load() && notifications.load() - seen.load() > 500)
                    std::this_thread::yield();
            }
        });
    // Called from each dispatch predicate, marking all notifications so far as seen so the
    // automation keeps going.
    const auto keepUp = [&] { seen.store(notifications.load()); };

    // More than three refreshes show the editor is receiving the automation before it is closed.
    ASSERT_TRUE(dispatchUntil([&] { keepUp(); return log->fullUpdates > 3; }));
    editor.reset();
    const auto updatesWhenClosed = log->fullUpdates;
    const auto notificationsWhenClosed = notifications.load();

    // Refreshes asked for before the close, and notifications after it, come to nothing.
    ASSERT_TRUE(dispatchUntil([&] { keepUp(); return notifications.load() > notificationsWhenClosed + 1000; }));
    stop.store(true);
    automation.join();
    dispatchPendingMessages();
    EXPECT_EQ(log->fullUpdates, updatesWhenClosed);
}

TEST_F(ProcessorUITest, TheFirstSizeIsTheMinimumAndTheSizePropertiesFollowIt)
{
    auto editor = makeEditor(800, 580);
    // The size given at construction becomes the minimum.
    EXPECT_EQ(editor->constrainer.getMinimumWidth(), 800);
    EXPECT_EQ(editor->constrainer.getMinimumHeight(), 580);

    // Stored sizes, as the host bridge reloads them: never below the minimum.
    struct Case
    {
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    };
    // Below the minimum in both sizes gives 800 by 580; above it in both is kept as stored; 900 by
    // 500 keeps the width and raises the height to 580.
    for (const auto& c : { Case{ 600, 400, 800, 580 }, Case{ 1000, 700, 1000, 700 }, Case{ 900, 500, 900, 580 } })
    {
        editor->setProperty(ProcessorUI::uiWidthPropertyId, c.width, true);
        editor->setProperty(ProcessorUI::uiHeightPropertyId, c.height, true);
        EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, c.expectedWidth, c.expectedHeight)) << c.width;
    }

    // A host that makes the window smaller gets the minimum back; the corner sits in the corner.
    editor->setSize(700, 500);
    // Asked for 700 by 500, the editor keeps 800 by 580, and the width property stays 800.
    EXPECT_EQ(editor->getWidth(), 800);
    EXPECT_EQ(editor->getHeight(), 580);
    EXPECT_EQ(editor->getProperty<int>(ProcessorUI::uiWidthPropertyId, -1), 800);
    auto* corner = editor->getChildComponent(0);
    // The resize corner is 16 pixels square at the bottom right: 800 - 16 = 784 and 580 - 16 =
    // 564.
    EXPECT_EQ(corner->getBounds(), juce::Rectangle<int>(784, 564, 16, 16));
    EXPECT_TRUE(corner->isVisible());

    // A fixed-size editor ignores stored sizes, hides its corner and keeps no size.
    editor->setResizeEnabled(false);
    // 1200 is above the minimum, yet it is ignored because resizing is off.
    editor->setProperty(ProcessorUI::uiWidthPropertyId, 1200, true);
    EXPECT_EQ(editor->getWidth(), 800);
    EXPECT_FALSE(corner->isVisible());
    std::vector<std::tuple<int, std::string>> keys;
    editor->getPersistentProperties(keys);
    // Without resizing, only the tooltip setting is kept; width and height join it again once
    // resizing is back on.
    EXPECT_EQ(keys, (std::vector<std::tuple<int, std::string>>{ { ProcessorUI::showTooltipsPropertyId, "EnableTooltips" } }));

    editor->setResizeEnabled(true);
    keys.clear();
    editor->getPersistentProperties(keys);
    EXPECT_EQ(keys, (std::vector<std::tuple<int, std::string>>{ { ProcessorUI::uiWidthPropertyId, "Width" },
                                                                { ProcessorUI::uiHeightPropertyId, "Height" },
                                                                { ProcessorUI::showTooltipsPropertyId, "EnableTooltips" } }));
}

TEST_F(ProcessorUITest, SampleRateFromTheInputFormat)
{
    auto editor = makeEditor();
    EXPECT_EQ(editor->getCurrentSampleRate(), 48000.0); // not prepared yet: rate 0
    processor.setFormat(stereoAt(44100.0), stereoAt(44100.0));
    EXPECT_EQ(editor->getCurrentSampleRate(), 44100.0);
}

TEST_F(ProcessorUITest, ControlsAreFoundAndHighlightedByTheirParameterName)
{
    auto editor = makeEditor();

    struct Case
    {
        juce::Component* control;
        int id;
    };
    // Each control maps to its parameter's index; a control without a parameter, the editor itself
    // and null give -1.
    const Case cases[] = {
        { editor->sliderFor(TestProcessor::mixId), 0 },
        { &editor->programOne, 3 },
        { &editor->programTwo, 3 },
        { &editor->freeze, 4 },
        { &editor->nestedSlider, 0 }, // found when the host passes it itself
        { &editor->group, -1 },
        { editor.get(), -1 }, // the editor is named after the processor
        { nullptr, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor->getControlParameterIndex(c.control), c.id)
            << (c.control != nullptr ? c.control->getName() : "null");

    // Both program buttons and the program slider light up; the slider inside the group does not.
    const auto red = juce::Colours::red;
    // The program parameter lights both buttons and its slider; mix lights its slider but not the
    // slider nested in the group.
    editor->setAutomationHighlight(TestProcessor::programId, true, red);
    editor->setAutomationHighlight(TestProcessor::mixId, true, red);
    for (auto* button : { &editor->programOne, &editor->programTwo })
    {
        EXPECT_EQ(button->findColour(juce::TextButton::textColourOnId), red);
        EXPECT_EQ(button->findColour(juce::TextButton::textColourOffId), red);
    }
    EXPECT_EQ(editor->sliderFor(TestProcessor::programId)->findColour(juce::Slider::rotarySliderFillColourId), red);
    EXPECT_EQ(editor->sliderFor(TestProcessor::mixId)->findColour(juce::Slider::rotarySliderFillColourId), red);
    EXPECT_NE(editor->nestedSlider.findColour(juce::Slider::rotarySliderFillColourId), red);
    // Freeze stays unlit until its own parameter is highlighted.
    EXPECT_NE(editor->freeze.findColour(juce::ToggleButton::textColourId), red);

    editor->setAutomationHighlight(TestProcessor::freezeId, true, red);
    EXPECT_EQ(editor->freeze.findColour(juce::ToggleButton::textColourId), red);

    // Off gives the theme's colours back.
    editor->setAutomationHighlight(TestProcessor::programId, false, red);
    // Turning program off restores the theme's colours there, while mix, still on, stays red.
    EXPECT_EQ(editor->programOne.findColour(juce::TextButton::textColourOffId),
              theme.findColour(juce::TextButton::textColourOffId));
    EXPECT_EQ(editor->sliderFor(TestProcessor::programId)->findColour(juce::Slider::rotarySliderFillColourId),
              theme.findColour(juce::Slider::rotarySliderFillColourId));
    EXPECT_EQ(editor->sliderFor(TestProcessor::mixId)->findColour(juce::Slider::rotarySliderFillColourId), red);
}

TEST_F(ProcessorUITest, PlugInSetUpMakesTheTooltipWindowAsTheSettingSays)
{
    // Outside plug-in mode there is never a tooltip window.
    auto editor = makeEditor();
    EXPECT_EQ(editor->tooltipWindow, nullptr);
    // Setting tooltips on before plug-in set-up still makes no window.
    editor->setProperty(ProcessorUI::showTooltipsPropertyId, true, true);
    EXPECT_EQ(editor->tooltipWindow, nullptr);

    editor->setupAsPlugIn();
    EXPECT_TRUE(editor->isPlugIn());
    ASSERT_NE(editor->tooltipWindow, nullptr);
    // Plug-in set-up causes one full refresh.
    EXPECT_EQ(log->fullUpdates, 1);

    // In plug-in mode the window follows the setting each time it changes.
    editor->setProperty(ProcessorUI::showTooltipsPropertyId, false, true);
    EXPECT_EQ(editor->tooltipWindow, nullptr);
    editor->setProperty(ProcessorUI::showTooltipsPropertyId, true, true);
    EXPECT_NE(editor->tooltipWindow, nullptr);

    // A stored "no" before the set-up: no window at all.
    auto quiet = makeEditor();
    quiet->setProperty(ProcessorUI::showTooltipsPropertyId, false, true);
    quiet->setupAsPlugIn();
    EXPECT_EQ(quiet->tooltipWindow, nullptr);
}

TEST_F(ProcessorUITest, PreferenceRowsInPlugInMode)
{
    auto editor = makeEditor();
    std::vector<std::shared_ptr<BasePropertyRepresentation>> rows;
    editor->getPreferencesProperties(rows);
    // Outside plug-in mode the editor adds no rows.
    EXPECT_TRUE(rows.empty());

    editor->setupAsPlugIn();
    editor->getPreferencesProperties(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->getType(), BasePropertyRepresentation::header);
    EXPECT_EQ(rows[0]->name, "User Interface Settings");
    EXPECT_EQ(rows[1]->id, ProcessorUI::uiLanguagePropertyId);
    EXPECT_EQ(rows[1]->name, "UI language");
    EXPECT_EQ(rows[2]->id, ProcessorUI::showTooltipsPropertyId);
    EXPECT_EQ(rows[2]->name, "Show tooltips");

    const auto* languageRow = dynamic_cast<MultipleChoiceBase*>(rows[1].get());
    ASSERT_NE(languageRow, nullptr);
    // The language row offers English and German, in that order.
    EXPECT_EQ(languageRow->choices, (std::vector<std::pair<int, std::string>>{ { editing::English, "English (US)" },
                                                                             { editing::German, "German (DE)" } }));
    const auto* tooltipRow = dynamic_cast<MultipleChoiceBase*>(rows[2].get());
    ASSERT_NE(tooltipRow, nullptr);
    EXPECT_EQ(tooltipRow->choices, (std::vector<std::pair<int, std::string>>{ { 0, "No" }, { 1, "Yes" } }));
}

TEST_F(ProcessorUITest, ALanguageChangeTakesEffectOnceTheNoticeIsClosed)
{
    auto editor = makeEditor();
    editor->setupAsPlugIn();

    // Setting the language already in use raises no notice.
    editor->setProperty(ProcessorUI::uiLanguagePropertyId, editing::English, true);
    EXPECT_EQ(editor->getNotice(), nullptr);

    editor->setProperty(ProcessorUI::uiLanguagePropertyId, editing::German, true);
    auto* notice = editor->getNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getName(), "Language changed");
    EXPECT_EQ(notice->getDescription(),
              "Language changed. The language will be changed when you restart Test Processor.");
    // The process-wide language keeps its old value while the notice is open.
    EXPECT_EQ(processWideLanguage(), editing::English);

    // Closing the notice applies the language, which takes effect after dispatching.
    notice->exitModalState(0);
    EXPECT_TRUE(dispatchUntil([&] { return processWideLanguage() == editing::German; }));
    EXPECT_TRUE(dispatchUntil([&] { return editor->getNotice() == nullptr; }));
}

TEST_F(ProcessorUITest, ALanguageChangeNoticedAfterTheEditorClosedIsDropped)
{
    auto editor = makeEditor();
    editor->setupAsPlugIn();
    editor->setProperty(ProcessorUI::uiLanguagePropertyId, editing::German, true);
    // A SafePointer becomes null when its component is deleted, which lets the test see the notice
    // go with the editor.
    const juce::Component::SafePointer<juce::AlertWindow> notice(editor->getNotice());
    ASSERT_NE(notice, nullptr);

    editor.reset();
    EXPECT_EQ(notice, nullptr); // the notice closes with the editor
    dispatchPendingMessages();
    // The change never reaches the process-wide setting, because the editor closed before the
    // notice did.
    EXPECT_EQ(processWideLanguage(), editing::English);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(ProcessorUITest, ProcessorPreferencesArePassedOnAndOthersStayWithTheEditor)
{
    auto editor = makeEditor();
    // The editor passes 8192 on to the processor but keeps 100 to itself.
    editor->setProperty(8192, 1024, true);
    EXPECT_EQ(processor.getProperty<int>(8192, -1), 1024);
    editor->setProperty(100, 5, true);
    EXPECT_EQ(processor.getProperty<int>(100, -1), -1);

    // A value of the wrong type reaches whoever set it.
    editor->setupAsPlugIn();
    // An int for the tooltip flag and a string for the language are refused with an exception that
    // reaches the caller.
    EXPECT_THROW(editor->setProperty(ProcessorUI::showTooltipsPropertyId, 1, true), std::runtime_error);
    EXPECT_THROW(editor->setProperty(ProcessorUI::uiLanguagePropertyId, std::string("de"), true), std::runtime_error);
}

TEST_F(ProcessorUITest, TheBackgroundIsTheThemes)
{
    struct PaintingTheme : DarkTheme
    {
        void paintBackground(juce::Graphics& g, int width, int height) override
        {
            // Teal fills the whole area, so any pixel tells whose background was painted.
            g.setColour(juce::Colours::teal);
            g.fillRect(0, 0, width, height);
        }
    } paintingTheme;
    juce::LookAndFeel_V4 otherLook;

    auto editor = makeEditor(64, 48);
    editor->setLookAndFeel(&paintingTheme);
    // Magenta is the backdrop given to paintComponent; the pixel at 60, 44 inside the 64 by 48
    // editor is teal when the theme paints.
    EXPECT_EQ(argbAt(paintComponent(*editor, juce::Colours::magenta), 60, 44), juce::Colours::teal.getARGB());

    editor->setLookAndFeel(&otherLook);
    // A look that is not the theme paints no background, so the backdrop shows through.
    EXPECT_EQ(argbAt(paintComponent(*editor, juce::Colours::magenta), 60, 44), juce::Colours::magenta.getARGB());
    editor->setLookAndFeel(nullptr);
}
