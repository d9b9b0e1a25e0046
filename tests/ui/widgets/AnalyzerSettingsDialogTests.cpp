/*
 * Drives the level meter's settings dialog through a real modal loop. The fixture builds a
 * two-channel 48 kHz meter, clickWrench opens the dialog and returns it as the current modal
 * component, and type writes text into one row's combo box. Tests then press the dialog's buttons
 * directly. Closing is not immediate, so tests wait with dispatchUntil until no modal component
 * remains before they check the meter. The destructor deletes the meter first and then waits the
 * same way, so no dialog is still modal when the next test starts.
 */
#include "ui/UiTestSupport.h"
#include "ui/widgets/AnalyzerTestSupport.h"
#include "ui/widgets/LevelMeter.h"

namespace
{
using zolt::testing::dispatchUntil;

// The level meter's wrench button and the settings dialog it opens, on the virtual X server's desktop.
class AnalyzerSettingsDialogTest : public zolt::testing::UiTest
{
protected:
    AnalyzerSettingsDialogTest()
    {
        // X errors are set to be ignored before the meter, or any dialog it opens, makes a window.
        zolt::testing::ignoreXErrors();
        meter = std::make_unique<LevelMeter>();
        meter->setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
        meter->setSize(120, 300);
    }

    ~AnalyzerSettingsDialogTest() override
    {
        meter.reset();
        // Waits for a dialog left open by the test to finish closing now that its meter is gone.
        dispatchUntil([] { return juce::Component::getNumCurrentlyModalComponents() == 0; });
    }

    static PropertyEditor* openDialog()
    {
        // The dialog is taken to be whatever is currently modal; the result is null when nothing
        // is modal or the modal component is of another type.
        return dynamic_cast<PropertyEditor*>(juce::Component::getCurrentlyModalComponent());
    }

    PropertyEditor& clickWrench()
    {
        meter->buttonClicked(&meter->getSettingsButton());
        auto* dialog = openDialog();
        if (dialog == nullptr)
            throw std::runtime_error("no settings dialog");
        return *dialog;
    }

    // Types the text into the text row of the setting.
    static void type(PropertyEditor& dialog, int id, const juce::String& text)
    {
        // Rows are matched by property id, and a row whose control is not a combo box is skipped.
        // The text is set without a notification, and OK or Apply reads it later.
        for (const auto& row : dialog.getRows())
            if (row->getKey() == id)
                if (auto* box = dynamic_cast<juce::ComboBox*>(row->getControlComponent()))
                    box->setText(text, juce::dontSendNotification);
    }

    static bool waitUntilClosed()
    {
        // Returns what dispatchUntil reports, and the tests assert that this is true before they
        // check any results.
        return dispatchUntil([] { return juce::Component::getNumCurrentlyModalComponents() == 0; });
    }

    std::unique_ptr<LevelMeter> meter;
};

TEST_F(AnalyzerSettingsDialogTest, TheWrenchSitsInTheBottomLeftCornerOfTheFullView)
{
    auto& button = meter->getSettingsButton();
    EXPECT_TRUE(button.isVisible());
    // The 28 px button sits 4 px from the left and flush with the bottom: 300 - 28 = 272 here, and
    // 200 - 28 = 172 after the resize below.
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(4, 272, 28, 28));
    EXPECT_EQ(button.getName(), "Settings");
    EXPECT_EQ(button.getTooltip(), "Show Analyzer Settings");
    EXPECT_EQ(button.getButtonText(), "Settings");

    // Compact view hides the button, and it shows again on return to full view.
    meter->setViewMode(LevelMeter::compactView);
    EXPECT_FALSE(button.isVisible());
    meter->setViewMode(LevelMeter::fullView);
    meter->setSize(100, 200);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(4, 172, 28, 28));
}

TEST_F(AnalyzerSettingsDialogTest, OkAppliesTheTypedSettingsWithinTheirLimits)
{
    auto& dialog = clickWrench();
    EXPECT_EQ(dialog.getName(), "Analyzer Settings");
    EXPECT_EQ(dialog.getRows().size(), 6u);
    EXPECT_TRUE(dialog.getApplyButton()->isVisible());

    // Each value lies beyond its limit: 90 is held to 60, -120 to -100, and the scale of 2 comes
    // back as 0.5.
    type(dialog, LevelMeter::peakHoldTimePropertyId, "90");
    type(dialog, LevelMeter::midLevelPropertyId, "-120");
    type(dialog, LevelMeter::lowLevelScalePropertyId, "2");
    dialog.buttonClicked(dialog.getOkButton());
    ASSERT_TRUE(waitUntilClosed());

    EXPECT_FLOAT_EQ(meter->getPeakHoldTime(), 60.0f);
    EXPECT_FLOAT_EQ(meter->getScaleMid(), -100.0f);
    EXPECT_FLOAT_EQ(meter->getLowLevelScale(), 0.5f);
    // The stored setting keeps the typed 90 while the meter runs on the limited 60.
    EXPECT_FLOAT_EQ(meter->settings.getProperty(LevelMeter::peakHoldTimePropertyId, 0.0f), 90.0f);
}

TEST_F(AnalyzerSettingsDialogTest, CancelAfterApplyKeepsWhatWasApplied)
{
    auto& dialog = clickWrench();
    type(dialog, LevelMeter::dropRatePropertyId, "24");
    // Apply takes effect at once without closing the dialog.
    dialog.buttonClicked(dialog.getApplyButton());
    EXPECT_FLOAT_EQ(meter->getDropRate(), 24.0f);

    type(dialog, LevelMeter::dropRatePropertyId, "96");
    // Cancel does not undo what Apply already set, and the 96 typed afterwards reaches neither the
    // meter nor its stored settings.
    dialog.buttonClicked(dialog.getCancelButton());
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_FLOAT_EQ(meter->getDropRate(), 24.0f);
    EXPECT_FLOAT_EQ(meter->settings.getProperty(LevelMeter::dropRatePropertyId, 0.0f), 24.0f);
}

TEST_F(AnalyzerSettingsDialogTest, AMeterClosedWhileItsDialogIsOpenIsLeftAlone)
{
    auto& dialog = clickWrench();
    type(dialog, LevelMeter::peakHoldTimePropertyId, "10");
    // Deleting the meter while its dialog is open must also close the dialog; pending messages are
    // then run after the meter is gone.
    meter.reset();
    ASSERT_TRUE(waitUntilClosed());
    zolt::testing::dispatchPendingMessages();
}
} // namespace
