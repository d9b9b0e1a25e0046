/*
 * Checks how PropertyEditor lays out its rows, sizes itself, applies edits to a PropertyContainer
 * and closes in each usage mode. The fixture container holds 10 under id 1 and 20 under id 2. It
 * reports every stored change to an EventLog, which also records the editor's onApply, so a test
 * can check both the values and the order of the notices. fieldOf reaches a row's control by
 * walking getRows() to an index and casting it to a text editor. Tests of inlinePanel and
 * embeddedPage need no window, while PropertyDialogTest opens the modal dialog and pumps messages
 * until its result callback has run.
 */
#include "ui/widgets/PropertyEditor.h"

#include "ui/UiTestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace
{
using zolt::testing::dispatchUntil;
using Representations = PropertyEditor::Representations;

// One log of what the container and the editor tell, in order.
struct EventLog : zolt::PropertyContainer::Listener, PropertyEditor::Listener
{
    // Both callbacks append to one vector, so a test sees the container's stores and the editor's
    // apply notice interleaved in the order they happened.
    void propertyChanged(int id, const Variant&) override { events.push_back("stored " + std::to_string(id)); }
    void onApply(PropertyEditor*, zolt::PropertyContainer*) override { events.push_back("applied"); }

    std::vector<std::string> events;
};

// With no presets, the tests expect this row's control to be a juce::TextEditor.
std::shared_ptr<zolt::TextEditorRepresentation> textRow(int id, const std::string& name)
{
    return std::make_shared<zolt::TextEditorRepresentation>(id, name);
}

// A bool choice row offering No for false and Yes for true.
std::shared_ptr<zolt::MultipleChoiceRepresentation<bool>> choiceRow(int id, const std::string& name)
{
    return std::make_shared<zolt::MultipleChoiceRepresentation<bool>>(
        id, name, std::vector<std::tuple<bool, std::string>>{ { false, "No" }, { true, "Yes" } });
}

// The callback does nothing; the tests that use this row only check where its button is placed.
std::shared_ptr<zolt::ButtonRepresentation> buttonRow(int id)
{
    return std::make_shared<zolt::ButtonRepresentation>(id, FontAwesomeIcons::REFRESH.getAddress(), [] {});
}

// The reference dynamic_cast throws std::bad_cast when the row's control is not a
// juce::TextEditor, so this is only called on text rows without presets.
juce::TextEditor& fieldOf(PropertyEditor& editor, int row)
{
    auto it = editor.getRows().begin();
    std::advance(it, row);
    return dynamic_cast<juce::TextEditor&>(*(*it)->getControlComponent());
}

class PropertyEditorTest : public zolt::testing::UiTest
{
protected:
    // Values are stored without notification and before the log is attached, so every test starts
    // with an empty log; the destructor detaches the log before either member is destroyed.
    PropertyEditorTest()
    {
        container.setProperty(1, 10, false);
        container.setProperty(2, 20, false);
        container.addListener(&log);
    }

    ~PropertyEditorTest() override { container.removeListener(&log); }

    zolt::PropertyContainer container;
    EventLog log;
};

TEST_F(PropertyEditorTest, LaysRowsOutInALabelAndAControlColumn)
{
    // Auto resize is off so the width stays 600: a 16 margin gives a label column from 16 to 240
    // and a control column from 240 to 584.
    PropertyEditor editor("Preferences", &container, PropertyEditor::inlinePanel);
    editor.setAutoResize(false);
    editor.setSize(600, 400);
    editor.addRepresentations({ buttonRow(9), std::make_shared<zolt::HeaderRepresentation>("Section"),
                                textRow(1, "Width"), choiceRow(3, "Tooltips"), buttonRow(10), buttonRow(11),
                                textRow(2, "Height") });
    // Rows keep the order they were given in, so index 0 is the leading button and index 6 the
    // Height row.
    std::vector<juce::Component*> controls, labels;
    for (const auto& row : editor.getRows())
    {
        controls.push_back(row->getControlComponent());
        labels.push_back(row->getLabelComponent());
    }

    // A button before any labelled row sits at the right, without moving down.
    EXPECT_EQ(controls[0]->getBounds(), juce::Rectangle<int>(552, 16, 32, 24));
    // The header line is 32 high, so the first labelled line starts at 16 + 32 + 8 = 56.
    EXPECT_EQ(labels[1]->getBounds(), juce::Rectangle<int>(16, 16, 600, 32));
    EXPECT_EQ(labels[2]->getBounds(), juce::Rectangle<int>(16, 56, 224, 24));
    EXPECT_EQ(controls[2]->getBounds(), juce::Rectangle<int>(240, 56, 344, 24));
    // Each 24 high line plus an 8 gap moves the next one down by 32: 56 + 32 = 88.
    EXPECT_EQ(labels[3]->getBounds(), juce::Rectangle<int>(16, 88, 224, 24));
    // Buttons after a labelled row stack leftwards at the end of its line, which gives up their room.
    EXPECT_EQ(controls[4]->getBounds(), juce::Rectangle<int>(552, 88, 32, 24));
    EXPECT_EQ(controls[5]->getBounds(), juce::Rectangle<int>(512, 88, 32, 24));
    // The two buttons take 32 each with 8 gaps, so the choice control ends at 512 - 8 = 504 and is
    // only 264 wide.
    EXPECT_EQ(controls[3]->getBounds(), juce::Rectangle<int>(240, 88, 264, 24));
    // Height gets a line of its own at 88 + 32 and the full 344 width again.
    EXPECT_EQ(controls[6]->getBounds(), juce::Rectangle<int>(240, 120, 344, 24));

    // A taller control takes its height plus the gap; a shorter one still 24.
    controls[2]->setSize(344, 30);
    controls[3]->setSize(344, 10);
    editor.updateLayout();
    // The Width control is now 30 high, so the next line starts 30 + 8 = 38 lower; the choice
    // control, set to 10, still advances by 24 + 8 = 32.
    EXPECT_EQ(controls[3]->getY(), 56 + 38);
    EXPECT_EQ(controls[6]->getY(), 56 + 38 + 32);
    // Without automatic size the layout leaves the editor's size alone.
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
}

TEST_F(PropertyEditorTest, SizesItselfToItsRowsAndPlacesTheButtonStrip)
{
    // No size is set here: the inline panel sizes itself to 600 wide and 16 margin + two 32 lines
    // + 48 for the button strip = 128 high.
    PropertyEditor panel("Settings", &container, PropertyEditor::inlinePanel);
    panel.addRepresentations({ textRow(1, "Width"), textRow(2, "Height") });
    EXPECT_EQ(panel.getWidth(), 600);
    EXPECT_EQ(panel.getHeight(), 16 + 32 + 32 + 48);
    // Each button is 96 by 28 and sits 44 above the bottom edge, with 8 between buttons: x is 16,
    // 120 and 224.
    const int buttonsY = panel.getHeight() - 44;
    EXPECT_EQ(panel.getOkButton()->getBounds(), juce::Rectangle<int>(16, buttonsY, 96, 28));
    EXPECT_EQ(panel.getCancelButton()->getBounds(), juce::Rectangle<int>(120, buttonsY, 96, 28));
    EXPECT_EQ(panel.getApplyButton()->getBounds(), juce::Rectangle<int>(224, buttonsY, 96, 28));
    EXPECT_TRUE(panel.getOkButton()->isVisible());
    // The Apply button exists, but it stays hidden in this panel.
    EXPECT_FALSE(panel.getApplyButton()->isVisible());
    EXPECT_EQ(panel.getOkButton()->getButtonText(), "OK");
    EXPECT_EQ(panel.getCancelButton()->getTooltip(), "Closes window without applying any changes");
    EXPECT_TRUE(panel.isOpaque());

    // An embedded page keeps the size it was given until auto resize is switched on; it has no
    // button strip, so it ends up 16 + 32 + 32 = 80 high.
    PropertyEditor page("Settings", &container, PropertyEditor::embeddedPage);
    page.setSize(300, 50);
    page.addRepresentations({ textRow(1, "Width"), textRow(2, "Height") });
    EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 300, 50));
    page.setAutoResize(true);
    EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 600, 16 + 32 + 32));
    EXPECT_EQ(page.getOkButton(), nullptr);
    EXPECT_FALSE(page.isOpaque());

    // Clearing the representations removes every row and each row's child components, leaving the
    // page without children.
    page.clearRepresentations();
    EXPECT_TRUE(page.getRows().empty());
    EXPECT_EQ(page.getNumChildComponents(), 0);
}

TEST_F(PropertyEditorTest, ApplyWritesEveryRowBeforeTellingTheListeners)
{
    PropertyEditor editor("Settings", &container, PropertyEditor::embeddedPage);
    // The log also listens to the editor, so it hears both the container's stores and onApply.
    editor.addListener(&log);
    editor.addRepresentations({ textRow(1, "First"), textRow(2, "Second") });
    fieldOf(editor, 0).setText("11");
    fieldOf(editor, 1).setText("21");
    editor.apply();
    // The rows are written in order, each store is announced by the container, and onApply comes
    // only after all of them.
    EXPECT_EQ(log.events, (std::vector<std::string>{ "stored 1", "stored 2", "applied" }));
    EXPECT_EQ(container.getProperty(1, 0), 11);
    EXPECT_EQ(container.getProperty(2, 0), 21);
}

TEST_F(PropertyEditorTest, RowsOfOneIdShowTheValueTheFirstOfThemApplied)
{
    PropertyEditor editor("Settings", &container, PropertyEditor::embeddedPage);
    // Both rows edit id 1. Afterwards the container holds the first row's 5 and the second field
    // shows 5 too, so the 7 typed into the second row is lost.
    editor.addRepresentations({ textRow(1, "Width"), textRow(1, "Width again") });
    fieldOf(editor, 0).setText("5");
    fieldOf(editor, 1).setText("7");
    editor.apply();
    EXPECT_EQ(container.getProperty(1, 0), 5);
    EXPECT_EQ(fieldOf(editor, 1).getText(), "5");
}

TEST_F(PropertyEditorTest, ButtonsAndKeysApplyCloseOrDropTheEdits)
{
    // Each case names a way to confirm or leave the editor, whether 12 should then be stored, and
    // whether the editor is still visible.
    const struct
    {
        const char* what;
        PropertyEditor::UsageMode mode;
        std::function<bool(PropertyEditor&)> act; // whether the editor reported a key as used
        bool applied;
        bool visible;
    } cases[] = {
        { "OK", PropertyEditor::inlinePanel, [](PropertyEditor& e) { e.buttonClicked(e.getOkButton()); return true; },
          true, false },
        { "Cancel", PropertyEditor::inlinePanel,
          [](PropertyEditor& e) { e.buttonClicked(e.getCancelButton()); return true; }, false, false },
        { "Apply", PropertyEditor::inlinePanel,
          [](PropertyEditor& e) { e.buttonClicked(e.getApplyButton()); return true; }, true, true },
        { "Return", PropertyEditor::inlinePanel,
          [](PropertyEditor& e) { return e.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), nullptr); }, true,
          false },
        { "Escape", PropertyEditor::inlinePanel,
          [](PropertyEditor& e) { return e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), nullptr); }, false,
          false },
        { "close button", PropertyEditor::inlinePanel, [](PropertyEditor& e) { e.userTriedToCloseWindow(); return true; },
          false, false },
        { "Return on a page", PropertyEditor::embeddedPage,
          [](PropertyEditor& e) { return e.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), nullptr); }, true,
          true },
        { "Escape on a page", PropertyEditor::embeddedPage,
          [](PropertyEditor& e) { return e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), nullptr); }, false,
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reset to 10 without notification, because the previous case may have stored 12.
        container.setProperty(1, 10, false);
        // The owner lets the test check that closing only hides the editor and never takes it out
        // of its parent.
        juce::Component owner;
        PropertyEditor editor("Settings", &container, c.mode);
        owner.addAndMakeVisible(editor);
        editor.addRepresentation(textRow(1, "Width"));
        fieldOf(editor, 0).setText("12");

        // Every action must report itself as handled; the button cases return true themselves.
        EXPECT_TRUE(c.act(editor));
        EXPECT_EQ(container.getProperty(1, 0), c.applied ? 12 : 10);
        EXPECT_EQ(editor.isVisible(), c.visible);
        EXPECT_EQ(editor.getParentComponent(), &owner);
    }
}

TEST_F(PropertyEditorTest, OtherKeysAreLeftToTheFocusedControl)
{
    PropertyEditor editor("Settings", &container, PropertyEditor::inlinePanel);
    editor.addRepresentation(textRow(1, "Width"));
    // An ordinary character is not used by the editor, so keyPressed returns false and the key is
    // left to the focused field.
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('a'), &fieldOf(editor, 0)));
}

// Paints a colour of its own as the editor background.
struct PaintingTheme : DarkTheme
{
    // Fills the whole area red, so one pixel shows whether the editor asked the theme to paint its
    // background.
    void paintBackground(juce::Graphics& g, int width, int height) override
    {
        g.setColour(juce::Colours::red);
        g.fillRect(0, 0, width, height);
    }
};

TEST_F(PropertyEditorTest, PaintsTheThemesBackgroundUnlessEmbedded)
{
    PaintingTheme painting;
    juce::LookAndFeel_V3 plain;
    // Red is expected only from an inline panel with the painting theme. An embedded page paints
    // no background, and a look and feel that is not a DarkTheme leaves the pixel unpainted even
    // in a modal dialog.
    const struct
    {
        juce::LookAndFeel* lookAndFeel;
        PropertyEditor::UsageMode mode;
        bool painted;
    } cases[] = {
        { &painting, PropertyEditor::inlinePanel, true },
        { &painting, PropertyEditor::embeddedPage, false },
        { &plain, PropertyEditor::modalDialog, false },
    };
    for (const auto& c : cases)
    {
        PropertyEditor editor("Settings", &container, c.mode);
        editor.setLookAndFeel(c.lookAndFeel);
        editor.setSize(100, 100);
        // The image starts cleared, so the pixel is red only if paint drew it.
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        editor.paint(g);
        EXPECT_EQ(image.getPixelAt(50, 50) == juce::Colours::red, c.painted);
        // The look and feel is detached before the local objects are destroyed, because JUCE
        // asserts when a look and feel still in use is deleted.
        editor.setLookAndFeel(nullptr);
    }
}

TEST_F(PropertyEditorTest, ForgetsTheContainerWhenDestroyed)
{
    {
        PropertyEditor editor("Settings", &container, PropertyEditor::inlinePanel);
        // There are two listeners: the fixture's log and the editor, which registers on the
        // container it edits.
        EXPECT_EQ(container.listeners.size(), 2u);
    }
    // Destroying the editor removes its registration and leaves only the log.
    EXPECT_EQ(container.listeners, (std::list<zolt::PropertyContainer::Listener*>{ &log }));

    // Without a container rows show nothing and apply stores nothing.
    PropertyEditor loose("Settings", nullptr, PropertyEditor::embeddedPage);
    loose.addRepresentations({ textRow(1, "Width"), choiceRow(2, "Tooltips") });
    fieldOf(loose, 0).setText("3");
    loose.apply();
    // With no container, the field ends up empty even after 3 was typed and apply ran.
    EXPECT_EQ(fieldOf(loose, 0).getText(), "");
}

// The dialog is a real window: it needs the display the tests run on.
class PropertyDialogTest : public PropertyEditorTest
{
protected:
    PropertyDialogTest() { zolt::testing::ignoreXErrors(); }

    static PropertyEditor* openDialog()
    {
        // showModalDialog creates the editor itself, so the tests find it as the current modal
        // component.
        return dynamic_cast<PropertyEditor*>(juce::Component::getCurrentlyModalComponent());
    }

    void open(const Representations& rows, PropertyEditor::Listener* listener, juce::Component* parent = nullptr)
    {
        // The callback records the close code: 1 for OK or Return, and 2 for Cancel, Escape or the
        // close button, as the tests below expect.
        PropertyEditor::showModalDialog("Analyzer Settings", &container, parent, rows, listener,
                                        [this](int r) { result = r; });
        ASSERT_NE(openDialog(), nullptr);
    }

    bool waitForResult()
    {
        // A test checks the aftermath only after both the result and the end of modal state have
        // been seen.
        return dispatchUntil([this] { return result.has_value() && juce::Component::getNumCurrentlyModalComponents() == 0; });
    }

    std::optional<int> result;
};

TEST_F(PropertyDialogTest, AnEmptyListShowsANoticeAndTheDialogButtons)
{
    open({}, nullptr);
    auto* dialog = openDialog();
    EXPECT_TRUE(dialog->isOnDesktop());
    EXPECT_EQ(dialog->getName(), "Analyzer Settings");
    // With no rows, the dialog adds one row of its own: a bold notice label.
    ASSERT_EQ(dialog->getRows().size(), 1u);
    auto* notice = dynamic_cast<juce::Label*>(dialog->getRows().front()->getLabelComponent());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), "No properties to edit... :(");
    EXPECT_TRUE(notice->getFont().isBold());
    EXPECT_EQ(dialog->getWidth(), 600);
    // The notice line takes 40, between the 16 margin and the 48 button strip, so the dialog is
    // 104 high.
    EXPECT_EQ(dialog->getHeight(), 16 + 40 + 48);
    EXPECT_TRUE(dialog->getOkButton()->isVisible());
    EXPECT_TRUE(dialog->getCancelButton()->isVisible());
    EXPECT_FALSE(dialog->getApplyButton()->isVisible());

    dialog->buttonClicked(dialog->getCancelButton());
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(result, 2);
}

TEST_F(PropertyDialogTest, ResultsAndWhatEachWayOfClosingApplies)
{
    const struct
    {
        const char* what;
        std::function<void(PropertyEditor&)> close;
        int result;
        bool applied;
    } cases[] = {
        { "OK", [](PropertyEditor& d) { d.buttonClicked(d.getOkButton()); }, 1, true },
        { "Return", [](PropertyEditor& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), nullptr); }, 1,
          true },
        { "Cancel", [](PropertyEditor& d) { d.buttonClicked(d.getCancelButton()); }, 2, false },
        { "Escape", [](PropertyEditor& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), nullptr); }, 2,
          false },
        { "close button", [](PropertyEditor& d) { d.userTriedToCloseWindow(); }, 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        container.setProperty(1, 10, false);
        // Each case starts from 10, with an empty log and no result, and opens a fresh dialog with
        // the log as its listener.
        log.events.clear();
        result.reset();
        open({ textRow(1, "Width") }, &log);
        auto* dialog = openDialog();
        EXPECT_TRUE(dialog->getApplyButton()->isVisible());
        // With a row and a listener, Apply is visible as the third button, at x 224.
        EXPECT_EQ(dialog->getApplyButton()->getX(), 224);
        fieldOf(*dialog, 0).setText("12");

        c.close(*dialog);
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(container.getProperty(1, 0), c.applied ? 12 : 10);
        // Closing without applying must announce nothing: no store and no onApply.
        const std::vector<std::string> told = c.applied ? std::vector<std::string>{ "stored 1", "applied" }
                                                        : std::vector<std::string>{};
        EXPECT_EQ(log.events, told);
    }
}

TEST_F(PropertyDialogTest, ReturnTypedInATextFieldAppliesAndCloses)
{
    open({ textRow(1, "Width") }, &log);
    auto* dialog = openDialog();
    auto& field = fieldOf(*dialog, 0);
    // The field takes the focus and Return goes through the window's peer, so the key follows the
    // normal path from the focused field.
    field.grabKeyboardFocus();
    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), &field);
    field.setText("12");
    EXPECT_TRUE(dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(container.getProperty(1, 0), 12);
}

TEST_F(PropertyDialogTest, ApplyKeepsTheDialogOpenAndItsValuesStayWhenCancelled)
{
    open({ textRow(1, "Width"), textRow(2, "Height") }, &log);
    auto* dialog = openDialog();
    fieldOf(*dialog, 0).setText("11");
    dialog->buttonClicked(dialog->getApplyButton());
    // Apply stores both rows, including the unchanged Height, and tells the listener, while the
    // dialog stays open.
    EXPECT_EQ(log.events, (std::vector<std::string>{ "stored 1", "stored 2", "applied" }));
    EXPECT_EQ(openDialog(), dialog);

    fieldOf(*dialog, 0).setText("99");
    dialog->buttonClicked(dialog->getCancelButton());
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(result, 2);
    // Cancel drops the later 99 but does not undo the 11 that Apply already stored.
    EXPECT_EQ(container.getProperty(1, 0), 11);
}

TEST_F(PropertyDialogTest, ADialogWhoseParentGoesClosesWithoutTouchingItsContainer)
{
    // The parent owns the container and listens to the dialog, as an analyzer does.
    struct Owner : juce::Component, PropertyEditor::Listener
    {
        void onApply(PropertyEditor*, zolt::PropertyContainer*) override { ++applies; }
        zolt::PropertyContainer settings;
        int applies = 0;
    };
    auto owner = std::make_unique<Owner>();
    owner->settings.setProperty(1, 10, false);
    bool called = false;
    PropertyEditor::showModalDialog("Analyzer Settings", &owner->settings, owner.get(), { textRow(1, "Width") },
                                    owner.get(), [&called](int) { called = true; });
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog has registered itself on the owner's settings.
    EXPECT_EQ(owner->settings.listeners.size(), 1u);

    // Deleting the parent, which owns the container and is the listener, hides the dialog and ends
    // its modal state.
    owner.reset();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(dispatchUntil([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
    zolt::testing::dispatchPendingMessages();
    // A dialog closed because its parent went away never calls the result callback.
    EXPECT_FALSE(called);
}
} // namespace
