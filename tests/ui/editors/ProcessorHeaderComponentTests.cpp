/*
 * Tests ProcessorHeaderComponent on the HeaderTest fixture: where its controls sit for several
 * widths, title widths and indents, and which controls hide when presets are disabled. Other tests
 * cover what the theme is asked to paint, how undo, redo and A/B follow edits and clicks, and how
 * preset navigation and search load presets. RecordingTheme fixes the title width and captures the
 * strip's painting arguments. The copy button's picture is compared pixel by pixel with a
 * reference IconButton to tell which arrow it shows.
 */
#include "ui/editors/HeaderTestSupport.h"

#include "processing/HostProperties.h"
#include "ui/widgets/SteelTheme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zolt;
using namespace zolt::testing;

namespace
{
// The dark theme with a title of a known width, which remembers what it was asked to paint in the strip.
class RecordingTheme : public DarkTheme
{
public:
    // Returns titleWidth whatever the text, so the layout table below can reckon with a title 100
    // wide.
    float getTitleWidth(const juce::String&) override { return titleWidth; }

    void paintHeaderBackground(juce::Graphics& g, int width, int height, int rightTextLimit,
                               const juce::String& productName, const juce::String& trackName,
                               juce::Colour trackColour) override
    {
        // Keeps only the arguments of the latest call, so painting a second header overwrites
        // them.
        painted = { width, height, rightTextLimit, productName, trackName, trackColour };
        DarkTheme::paintHeaderBackground(g, width, height, rightTextLimit, productName, trackName, trackColour);
    }

    struct Strip
    {
        int width = -1, height = -1, rightTextLimit = -1;
        juce::String productName, trackName;
        juce::Colour trackColour;
    };

    float titleWidth = 100.0f;
    Strip painted;
};

// The picture of an icon button of the header's size that shows this glyph, in the state of the other button (a
// clicked button flashes its pressed state for a moment).
juce::Image glyphPicture(juce::CharPointer_UTF8 glyph, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    IconButton reference("reference", {});
    reference.setState(state);
    // Connected on both sides and 24 by 24, so that if the copy button paints the same glyph in
    // the same state, the two pictures match pixel for pixel.
    reference.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    reference.setIconFromFontAwesome(juce::String(glyph));
    reference.setSize(24, 24);
    return paintComponent(reference);
}

bool samePicture(const juce::Image& a, const juce::Image& b)
{
    // Pictures of different sizes never match; otherwise every pixel must be equal, with no
    // tolerance.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace

TEST_F(HeaderTest, ControlsSitAtTheRightEdgeAndFollowTheTitle)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } fixed[] = {
        { "undoButton", { 624, 8, 24, 24 } },  { "redoButton", { 648, 8, 24, 24 } },
        { "aSettingsButton", { 680, 8, 24, 24 } }, { "copyButton", { 704, 8, 24, 24 } },
        { "bSettingsButton", { 728, 8, 24, 24 } }, { "menuButton", { 760, 8, 32, 24 } },
        { "searchPresetButton", { 560, 8, 24, 24 } }, { "nextPresetButton", { 584, 8, 24, 24 } },
    };
    // At 800 wide the fixed buttons fill the right end and finish with the menu button, which ends
    // at 760 + 32 = 792. The search and next-preset buttons sit to the left of undo.
    for (const auto& c : fixed)
        EXPECT_EQ(control<juce::Component>(c.name).getBounds(), c.bounds) << c.name;

    RecordingTheme theme;
    juce::LookAndFeel_V4 plain;
    const struct
    {
        juce::LookAndFeel* lookAndFeel;
        int width, indent;
        int previousX, boxX, boxWidth;
    } layouts[] = {
        { &theme, 800, 20, 292, 316, 244 }, // b = max(100 + 20, 140)
        { &theme, 800, 0, 292, 316, 244 },
        { &theme, 520, 20, 272, 296, -16 }, // b = max(120, 0); no room left for the box
        { &theme, 640, 30, 282, 306, 94 },  // b = max(130, 60)
        { &plain, 520, 10, 282, 306, -16 }, // without a theme the title counts 120 wide
        { &plain, 800, 0, 292, 316, 244 },
    };
    // Each row sets a look-and-feel, an indent and a width. For example, the first row expects the
    // previous button at 292 and the box 24 further at 316, 244 wide, so the box ends at 560 where
    // the search button starts.
    for (const auto& c : layouts)
    {
        header.setLookAndFeel(c.lookAndFeel);
        header.enablePresets(true, c.indent);
        header.setSize(c.width, 48);
        // resized() is called directly because setSize does nothing when the size is unchanged, as
        // in consecutive 800-wide rows where only the indent or look-and-feel differs.
        header.resized();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(header.getPresetBoxIndent(), c.previousX);
        const auto box = control<juce::Component>("currentPresetButton").getBounds();
        EXPECT_EQ(box.getX(), c.boxX);
        // At 520 wide the search button sits at 280, left of a box that starts at 296. The table's
        // width of -16 therefore means the box is expected to collapse to zero width.
        EXPECT_EQ(box.getWidth(), std::max(0, c.boxWidth));
        // The box runs up to the search button.
        if (c.boxWidth >= 0)
        {
            EXPECT_EQ(box.getRight(), control<juce::Component>("searchPresetButton").getX());
        }
        // The search field is laid out over the box and takes its place while a search is open.
        EXPECT_EQ(control<juce::Component>("presetSearchField").getBounds(), box);
    }
    // Restores the default look-and-feel, because theme and plain are local to this test while the
    // fixture's header lives on.
    header.setLookAndFeel(nullptr);
}

TEST_F(HeaderTest, ThePresetControlsCanBeHidden)
{
    const char* presetControls[] = { "previousPresetButton", "nextPresetButton", "currentPresetButton",
                                     "searchPresetButton" };
    header.enablePresets(false, 0);
    for (const auto* name : presetControls)
        EXPECT_FALSE(control<juce::Component>(name).isVisible()) << name;
    for (const auto* name : { "undoButton", "redoButton", "aSettingsButton", "bSettingsButton", "copyButton",
                              "menuButton" })
        EXPECT_TRUE(control<juce::Component>(name).isVisible()) << name;
    EXPECT_FALSE(control<juce::Component>("presetSearchField").isVisible());

    // The search field is checked only when hidden, because it is shown only while a search is
    // open.
    header.enablePresets(true, 0);
    for (const auto* name : presetControls)
        EXPECT_TRUE(control<juce::Component>(name).isVisible()) << name;
}

TEST_F(HeaderTest, TheThemePaintsTheStripWithTheHostsTrackAndAShadowFallsBelow)
{
    RecordingTheme theme;
    header.setLookAndFeel(&theme);
    header.resized();
    // The host's track name and colour reach the header as processor properties, and the header
    // hands them to the theme when it paints.
    processor.setProperty(trackNamePropertyId, Variant(std::string("Vocals 2")), false);
    processor.setProperty(trackColourPropertyId, Variant(0xff3366ccu), false);

    const auto grey = juce::Colour(0xff808080);
    const auto picture = paintComponent(header, grey);
    EXPECT_EQ(theme.painted.width, 800);
    // The strip takes 40 of the header's 48 rows, and the rows below it are left for the shadow.
    EXPECT_EQ(theme.painted.height, 40);
    // The right limit for the strip's text is 16 pixels short of the preset box indent, which the
    // layout test shows is the previous-preset button's x.
    EXPECT_EQ(theme.painted.rightTextLimit, header.getPresetBoxIndent() - 16);
    EXPECT_EQ(theme.painted.productName, juce::String(processor.getName()));
    EXPECT_EQ(theme.painted.trackName, "Vocals 2");
    EXPECT_EQ(theme.painted.trackColour, juce::Colour(0xff3366cc));

    // The shadow darkens the top of the 6 rows below the strip and fades out.
    EXPECT_LT(picture.getPixelAt(400, 40).getBrightness(), grey.getBrightness() - 0.05f);
    // Six rows below the strip, at row 46, the picture is exactly the grey background again.
    EXPECT_EQ(argbAt(picture, 400, 46), grey.getARGB());

    // Without a track from the host: no name, transparent black.
    SettingsTestProcessor bare{ processorNameForTest() + " bare" };
    // A second processor, editor and header that never received the track properties; this editor
    // shares the fixture's log.
    TestEditor bareEditor(&bare, log, 800, 400);
    ProcessorHeaderComponent bareHeader;
    bareHeader.setLookAndFeel(&theme);
    bareHeader.setBounds(0, 0, 800, 48);
    bareHeader.attach(&bareEditor);
    // Painting the bare header overwrites theme.painted, which is what the checks that follow
    // read.
    paintComponent(bareHeader);
    EXPECT_EQ(theme.painted.trackName, "");
    EXPECT_EQ(theme.painted.trackColour, juce::Colours::transparentBlack);
    bareHeader.setLookAndFeel(nullptr);
    // Both headers drop the local RecordingTheme before it goes out of scope.
    header.setLookAndFeel(nullptr);
}

TEST_F(HeaderTest, WithoutAThemeTheStripIsWhite)
{
    juce::LookAndFeel_V4 plain;
    header.setLookAndFeel(&plain);
    header.setSize(800, 48);

    const auto picture = paintComponent(header, juce::Colours::black);
    // Rows 4 and 39 lie inside the 40-row strip and are plain white. Row 47 shows the black
    // background, so no shadow reaches it.
    EXPECT_EQ(argbAt(picture, 300, 4), juce::Colours::white.getARGB());
    EXPECT_EQ(argbAt(picture, 400, 39), juce::Colours::white.getARGB());
    EXPECT_EQ(argbAt(picture, 400, 47), juce::Colours::black.getARGB());
    header.setLookAndFeel(nullptr);
}

TEST_F(HeaderTest, UndoRedoAndABFollowEveryStep)
{
    // If the two arrows painted alike, every copy-direction check below would pass whichever way
    // the button points.
    ASSERT_FALSE(samePicture(glyphPicture(FontAwesomeIcons::ARROW_RIGHT), glyphPicture(FontAwesomeIcons::ARROW_LEFT)));

    // The steps a user takes: "edit" is an edit of the editor, which stores an undo state first.
    struct Step
    {
        const char* action;
        float level;
        bool undo, redo, a, b;
        bool copyPointsRight;
    };
    // Each row gives the state after its action: the level of parameter 0, whether undo and redo
    // are enabled, whether A or B is toggled on, and whether the copy button shows the right
    // arrow. While B is lit, it shows the left arrow.
    const Step steps[] = {
        { "start", 0.0f, false, false, true, false, true },
        { "undoButton", 0.0f, false, false, true, false, true },      // nothing to undo: disabled, ignored
        { "edit -6", -6.0f, true, false, true, false, true },
        { "edit -9", -9.0f, true, false, true, false, true },
        { "undoButton", -6.0f, true, true, true, false, true },
        { "undoButton", 0.0f, false, true, true, false, true },
        { "redoButton", -6.0f, true, true, true, false, true },
        { "aSettingsButton", -6.0f, true, true, true, false, true },  // A is active: nothing
        { "bSettingsButton", 0.0f, true, true, false, true, false },  // B holds the settings of the start
        { "bSettingsButton", 0.0f, true, true, false, true, false },  // B is active: nothing
        { "edit -3", -3.0f, true, false, false, true, false },
        { "aSettingsButton", -6.0f, true, false, true, false, true },
        { "copyButton", -6.0f, true, false, true, false, true },      // A's settings go to B
        { "bSettingsButton", -6.0f, true, false, false, true, false },
        { "undoButton", 0.0f, true, true, false, true, false },       // the settings before "edit -3"; B stays lit
        { "redoButton", -6.0f, true, false, false, true, false },
    };

    for (const auto& step : steps)
    {
        const std::string action = step.action;
        if (action.rfind("edit ", 0) == 0)
        {
            // The undo state is stored before the change, so the previous level becomes the undo
            // target. For example, after "edit -6" then "edit -9", undo returns to -6 and then to
            // 0.
            processor.storeUndoState();
            processor.setParameterValue(0, std::stof(action.substr(5)), nullptr, true);
        }
        else if (action != "start")
        {
            // click returns only after posted messages have been delivered, so the checks see any
            // updates of the buttons that arrive asynchronously.
            click(action);
        }

        SCOPED_TRACE(action + " to " + std::to_string(step.level));
        EXPECT_EQ(processor.getParameterValue(0), step.level);
        // Redo is expected disabled after any new edit, as in the "edit -3" row, which follows a
        // redo.
        EXPECT_EQ(control("undoButton").isEnabled(), step.undo);
        EXPECT_EQ(control("redoButton").isEnabled(), step.redo);
        EXPECT_EQ(control("aSettingsButton").getToggleState(), step.a);
        EXPECT_EQ(control("bSettingsButton").getToggleState(), step.b);
        auto& copy = control("copyButton");
        EXPECT_TRUE(samePicture(paintComponent(copy),
                                glyphPicture(step.copyPointsRight ? FontAwesomeIcons::ARROW_RIGHT
                                                                  : FontAwesomeIcons::ARROW_LEFT,
                                             copy.getState())));
    }
}

TEST_F(HeaderTest, PresetNavigationLoadsPresetsAndTheBoxShowsTheirNames)
{
    TemporaryFolder factory;
    // Two factory presets; the navigation below goes through Bright, then Dark, then Reset, whose
    // values are 0, 1 and 40.
    factory.write("Bright.xml", presetWithValues(1.0f, 2.0f, 10.0f));
    factory.write("Dark.xml", presetWithValues(-5.0f, 3.0f, 90.0f));
    processor.setFactoryPresetFolder(factory.folder);
    processor.updatePresetTree();
    processor.setCurrentPresetName("Mine");
    EXPECT_EQ(presetBox(), "Mine");

    click("nextPresetButton");
    EXPECT_EQ(presetBox(), "Bright");
    EXPECT_EQ(processor.values(), (std::vector<float>{ 1.0f, 2.0f, 10.0f }));
    EXPECT_TRUE(control("undoButton").isEnabled()) << "a preset load is one undo step";

    click("nextPresetButton");
    EXPECT_EQ(presetBox(), "Dark");
    click("nextPresetButton");
    // Past the last factory preset, next goes on to Reset rather than staying on Dark.
    EXPECT_EQ(presetBox(), "Reset");
    EXPECT_EQ(processor.values(), (std::vector<float>{ 0.0f, 1.0f, 40.0f }));
    click("previousPresetButton");
    EXPECT_EQ(presetBox(), "Dark");

    // Undoing the load of Dark brings the box back to Reset, so the displayed name follows the
    // undone state as well as the values.
    click("undoButton");
    EXPECT_EQ(presetBox(), "Reset");
}

TEST_F(HeaderTest, SearchListsMatchingPresetsAndLoadsTheChosenOne)
{
    TemporaryFolder presets;
    presets.write("Factory/Airy Hall.xml", presetWithValues(2.0f, 2.0f, 20.0f));
    presets.write("Factory/Chair.xml", presetWithValues(3.0f, 3.0f, 30.0f));
    presets.write("Factory/Plate.xml", presetWithValues(4.0f, 0.0f, 40.0f));
    processor.setFactoryPresetFolder(presets.folder.getChildFile("Factory"));
    processor.updatePresetTree();
    processor.setValues(-1.0f, 1.0f, 50.0f);
    processor.setCurrentPresetName("Mine");

    click("searchPresetButton");
    // Opening a search puts the result list in the editor rather than the header, at the box's x
    // and width, from y 32 and 240 pixels tall.
    ASSERT_TRUE(header.isPresetSearchOpen());
    auto* list = header.getPresetSearchResults();
    EXPECT_EQ(list->getParentComponent(), editor.get()) << "the list reaches below the strip";
    const auto box = control<juce::Component>("currentPresetButton").getBounds();
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(box.getX(), 32, box.getWidth(), 240));
    EXPECT_TRUE(control("searchPresetButton").getToggleState());
    EXPECT_TRUE(control<juce::Component>("presetSearchField").isVisible());
    EXPECT_FALSE(control<juce::Component>("currentPresetButton").isVisible());

    auto& field = control<juce::TextEditor>("presetSearchField");
    // Matching ignores case and finds the text anywhere in a name, so AIR matches both Airy Hall
    // and Chair.
    field.setText("AIR", true);
    // Rows are counted only after the messages posted by the text change have been delivered.
    dispatchPendingMessages();
    ASSERT_EQ(header.getNumRows(), 2);
    EXPECT_EQ(list->getModel()->getNumRows(), 2);

    field.setText("", true);
    dispatchPendingMessages();
    EXPECT_EQ(header.getNumRows(), 4) << "an empty text lists every preset, Reset first";

    field.setText("hall", true);
    dispatchPendingMessages();
    ASSERT_EQ(header.getNumRows(), 1);
    // Row 0 is the only match, Airy Hall. Clicking it loads the preset, shows its name and closes
    // the search.
    header.listBoxItemClicked(0, mouseEvent(*list, {}));
    EXPECT_EQ(processor.values(), (std::vector<float>{ 2.0f, 2.0f, 20.0f }));
    EXPECT_EQ(presetBox(), "Airy Hall");
    EXPECT_FALSE(header.isPresetSearchOpen());
    EXPECT_FALSE(control("searchPresetButton").getToggleState());
    EXPECT_FALSE(control<juce::Component>("presetSearchField").isVisible());
    EXPECT_TRUE(control<juce::Component>("currentPresetButton").isVisible());
    for (auto* child : editor->getChildren())
        EXPECT_NE(child->getName(), "presetSearchResults");

    // Opened again, the list first shows what the last search found.
    click("searchPresetButton");
    EXPECT_EQ(header.getNumRows(), 1);
    EXPECT_EQ(control<juce::TextEditor>("presetSearchField").getText(), "");
    click("searchPresetButton");
    EXPECT_FALSE(header.isPresetSearchOpen());
}

TEST_F(HeaderTest, ASearchResultThatIsNoPresetOfThisProcessorChangesNothing)
{
    TemporaryFolder presets;
    // Foreign names another processor id, Broken is cut-off XML, and NotANumber has a parameter
    // value that is not a number. Reset is searched as well, and none of the four may change the
    // values, the box, what the recorder logs or the undo history.
    presets.write("Factory/Foreign.xml", presetText("<Parameter id=\"0\" value=\"-20\"/>",
                                                    "processor-id=\"11111111-2222-3333-4444555566667777\""));
    presets.write("Factory/Broken.xml", "<Preset><ParameterSettings");
    presets.write("Factory/NotANumber.xml", presetText("<Parameter id=\"0\" value=\"loud\"/>"));
    processor.setFactoryPresetFolder(presets.folder.getChildFile("Factory"));
    processor.updatePresetTree();
    processor.setValues(-1.0f, 2.0f, 50.0f);
    processor.setCurrentPresetName("Mine");
    SettingsRecorder recorder(processor);

    for (const auto* name : { "Foreign", "Broken", "NotANumber", "Reset" })
    {
        click("searchPresetButton");
        auto& field = control<juce::TextEditor>("presetSearchField");
        field.setText(name, true);
        dispatchPendingMessages();
        ASSERT_EQ(header.getNumRows(), 1) << name;
        // Each search matches exactly one row, and that row is clicked as a user would click it.
        header.listBoxItemClicked(0, mouseEvent(*header.getPresetSearchResults(), {}));

        SCOPED_TRACE(name);
        EXPECT_EQ(processor.values(), (std::vector<float>{ -1.0f, 2.0f, 50.0f }));
        EXPECT_EQ(presetBox(), "Mine");
        EXPECT_FALSE(header.isPresetSearchOpen()) << "the search closes all the same";
    }
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_FALSE(processor.canUndo());
}

TEST_F(HeaderTest, SearchRowsAreDrawnInTheThemesColoursAndStayReadable)
{
    click("searchPresetButton");
    auto& field = control<juce::TextEditor>("presetSearchField");
    field.setText("reset", true);
    dispatchPendingMessages();
    ASSERT_EQ(header.getNumRows(), 1);

    // Paints one row straight into a fresh transparent 200 by 22 image, without going through the
    // list box.
    auto paintRow = [&](int row, bool selected) {
        juce::Image image(juce::Image::ARGB, 200, 22, true);
        juce::Graphics g(image);
        header.paintListBoxItem(row, g, 200, 22, selected);
        return image;
    };

    SteelTheme steel;
    const struct
    {
        juce::LookAndFeel* theme;
        bool selected;
        juce::Colour fill, ink;
    } cases[] = {
        { &theme, true, theme.findColour(BaseTheme::accentColourId), juce::Colours::black },
        { &theme, false, theme.findColour(BaseTheme::backgroundColourId), juce::Colours::white },
        { &steel, true, steel.findColour(BaseTheme::accentColourId), juce::Colours::black },
        { &steel, false, steel.findColour(BaseTheme::backgroundColourId), juce::Colours::black }, // white fill
    };
    // The dark theme inks unselected rows white and selected rows black. The steel theme inks both
    // black, because its unselected fill is white.
    for (const auto& c : cases)
    {
        header.setLookAndFeel(c.theme);
        const auto row = paintRow(0, c.selected);
        SCOPED_TRACE(c.fill.toString() + (c.selected ? " selected" : ""));
        // Pixels near two opposite corners must be exactly the fill colour.
        EXPECT_EQ(argbAt(row, 1, 1), c.fill.getARGB());
        EXPECT_EQ(argbAt(row, 198, 20), c.fill.getARGB());
        // The name's strokes come close to the ink's colour.
        bool nearInk = false;
        // Scans x 4 to 59 on every row of pixels for any pixel whose brightness is within 0.15 of
        // the ink colour's.
        for (int y = 0; y < 22; ++y)
            for (int x = 4; x < 60; ++x)
                nearInk = nearInk || std::abs(row.getPixelAt(x, y).getBrightness() - c.ink.getBrightness()) < 0.15f;
        EXPECT_TRUE(nearInk);

        // A row without a result is only filled.
        EXPECT_FALSE(hasInk(paintRow(5, c.selected), { 0, 0, 200, 22 }, c.fill, 0));
    }
    // steel and the fixture's theme are only borrowed, so the header is set back to the default
    // look-and-feel.
    header.setLookAndFeel(nullptr);
}
