// Sliders, scroll bars, combo boxes, menus, table headers, tabs, toolbars and lists as the themes draw them, in
// each state.

#include "tools/gallery/ControlStates.h"

namespace
{
// A menu bar with three titles whose menus are empty; choosing an item does nothing.
class MenuModel : public juce::MenuBarModel
{
public:
    juce::StringArray getMenuBarNames() override { return { "Preset", "Edit", "Help" }; }
    juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
    void menuItemSelected(int, int) override {}
};

// Six rows drawn with the default theme's colours, so the list follows whichever theme is
// installed; the selected row uses the tree view's selection colour.
class RowModel : public juce::ListBoxModel
{
public:
    int getNumRows() override { return 6; }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
        if (selected)
            g.fillAll(lookAndFeel.findColour(juce::TreeView::selectedItemBackgroundColourId));
        g.setColour(lookAndFeel.findColour(juce::ListBox::textColourId));
        // Rows are counted from 1, so row 2 reads "Preset 3".
        g.drawText("Preset " + juce::String(row + 1), 6, 0, width - 12, height, juce::Justification::centredLeft);
    }
};

// The popup menu as the theme draws it: a menu window cannot be opened without a display.
void paintPopupMenu(juce::Graphics& g, juce::LookAndFeel& lookAndFeel, int width, int height)
{
    // The background goes down first, then the items are stacked from y 4, each below the one
    // before.
    lookAndFeel.drawPopupMenuBackground(g, width, height);
    const struct
    {
        const char* text;
        bool separator, active, highlighted, ticked, subMenu;
    } items[] = {
        { "Load preset...", false, true, false, false, false },
        { "Save preset...", false, true, true, false, false },
        { "", true, true, false, false, false },
        { "Show tooltips", false, true, false, true, false },
        { "Language", false, true, false, false, true },
        { "Help (offline)", false, false, false, false, false },
    };
    int y = 4;
    for (const auto& item : items)
    {
        int itemWidth = 0, itemHeight = 0;
        // Only the height is used, so the separator takes its own height; every item is drawn
        // across the full width.
        lookAndFeel.getIdealPopupMenuItemSize(item.text, item.separator, -1, itemWidth, itemHeight);
        lookAndFeel.drawPopupMenuItem(g, { 0, y, width, itemHeight }, item.separator, item.active, item.highlighted,
                                      item.ticked, item.subMenu, item.text, {}, nullptr, nullptr);
        // Items that run past the 150 px picture are clipped.
        y += itemHeight;
    }
}
} // namespace

ZOLT_GALLERY_SECTION(themeSliders)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        const struct
        {
            const char* name;
            juce::Slider::SliderStyle style;
            int width, height;
        } sliders[] = {
            { "slider-horizontal", juce::Slider::LinearHorizontal, 200, 24 },
            { "slider-vertical", juce::Slider::LinearVertical, 40, 160 },
            { "slider-rotary", juce::Slider::RotaryHorizontalVerticalDrag, 80, 80 },
            { "slider-two-value", juce::Slider::TwoValueHorizontal, 200, 24 },
            { "slider-three-value", juce::Slider::ThreeValueVertical, 40, 160 },
        };
        for (const auto& s : sliders)
        {
            juce::Slider slider(s.style, juce::Slider::NoTextBox);
            slider.setRange(0.0, 100.0);
            // The two- and three-value styles get their outer thumbs at 20 and 80, with the middle
            // value of 55 between them.
            if (s.style == juce::Slider::TwoValueHorizontal || s.style == juce::Slider::ThreeValueVertical)
            {
                slider.setMinAndMaxValues(20.0, 80.0, juce::dontSendNotification);
                slider.setValue(55.0, juce::dontSendNotification);
            }
            else
            {
                // The press of the last picture, at the centre, keeps the value where it is.
                slider.setValue(50.0, juce::dontSendNotification);
            }
            slider.setSize(s.width, s.height);
            // One slider is reused for every state picture saved under this name.
            saveControlStates(gallery, s.name, suffix, slider);
        }

        // Small sliders: the thumb radius follows the slider's size.
        ThemedWindow small(120, 60);
        juce::Slider thin(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        juce::Slider narrow(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        small.addAndMakeVisible(thin);
        small.addAndMakeVisible(narrow);
        // thin is only 10 px high and narrow only 10 px wide, which shows the thumb at its
        // smallest.
        thin.setBounds(10, 10, 80, 10);
        narrow.setBounds(100, 10, 10, 40);
        thin.setValue(0.3, juce::dontSendNotification);
        narrow.setValue(0.7, juce::dontSendNotification);
        gallery.save("slider-small" + suffix, small);
    });
}

ZOLT_GALLERY_SECTION(themeScrollBars)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        for (const bool vertical : { true, false })
        {
            juce::ScrollBar bar(vertical);
            // The range is 0 to 100, and setCurrentRange takes a start and a size, so the thumb
            // covers 30 to 70: 40 percent of the track, starting 30 percent along.
            bar.setRangeLimits(0.0, 100.0);
            bar.setCurrentRange(30.0, 40.0);
            bar.setSize(vertical ? 20 : 200, vertical ? 200 : 20);
            const juce::String name = vertical ? "scrollbar-vertical" : "scrollbar-horizontal";
            saveControlStates(gallery, name, suffix, bar);

            // The arrow buttons hovered and pressed.
            ThemedWindow window(bar.getWidth() + 20, bar.getHeight() + 20);
            window.addAndMakeVisible(bar);
            bar.setTopLeftPosition(10, 10);
            // Child 0 is taken as the first arrow button; if the bar has no children, the two
            // arrow pictures are skipped.
            if (auto* up = bar.getChildComponent(0))
            {
                window.hover(*up);
                gallery.save(name + "-arrow-hover" + suffix, window);
                window.press(*up);
                gallery.save(name + "-arrow-down" + suffix, window);
                // Releasing here keeps the pressed state from carrying into the next orientation's
                // pictures.
                window.release();
            }
        }
    });
}

ZOLT_GALLERY_SECTION(themeComboBoxes)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        juce::ComboBox combo;
        // Item ids start at 1, so id 3 selects "Hall".
        combo.addItemList({ "Plate", "Room", "Hall", "Lush hall" }, 1);
        combo.setSelectedId(3, juce::dontSendNotification);
        combo.setSize(160, 24);
        saveControlStates(gallery, "combo-box", suffix, combo);
    });
}

ZOLT_GALLERY_SECTION(themeMenus)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        MenuModel model;
        juce::MenuBarComponent menuBar(&model);
        menuBar.setSize(240, 24);
        ThemedWindow window(260, 44);
        window.addAndMakeVisible(menuBar);
        menuBar.setTopLeftPosition(10, 10);
        gallery.save("menu-bar-normal" + suffix, window);
        window.hover(menuBar, { 20, 12 });
        gallery.save("menu-bar-hover" + suffix, window);
        // The hover is released before disabling, so the disabled picture shows no highlight.
        window.release();
        menuBar.setEnabled(false);
        gallery.save("menu-bar-disabled" + suffix, window);

        // The popup is painted through a callback with the theme's look and feel instead of being
        // opened as a window.
        PaintedPicture popup(200, 150, [](juce::Graphics& g, juce::LookAndFeel& lookAndFeel) {
            paintPopupMenu(g, lookAndFeel, 200, 150);
        });
        gallery.save("popup-menu" + suffix, popup);
    });
}

ZOLT_GALLERY_SECTION(themeTableHeaders)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        juce::TableHeaderComponent header;
        // The columns take 120 + 90 + 70 = 280 of the 300 px header, leaving empty space at the
        // right.
        header.addColumn("Name", 1, 120);
        header.addColumn("Program", 2, 90);
        header.addColumn("Mix", 3, 70);
        header.setSortColumnId(1, true);
        header.setSize(300, 24);

        ThemedWindow window(320, 44);
        window.addAndMakeVisible(header);
        header.setTopLeftPosition(10, 10);
        gallery.save("table-header" + suffix, window);
        // x 160 lies in the Program column (120 to 210) and x 250 in the Mix column (210 to 280),
        // so hover and press land on different columns.
        window.hover(header, { 160, 12 });
        gallery.save("table-header-hover" + suffix, window);
        window.press(header, { 250, 12 });
        gallery.save("table-header-down" + suffix, window);
        window.release();
        // Sorting column 1 with forwards set to false shows the reversed sort arrow.
        header.setSortColumnId(1, false);
        gallery.save("table-header-backwards" + suffix, window);
    });
}

ZOLT_GALLERY_SECTION(themeTabsToolbarsLists)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        ThemedWindow tabWindow(320, 140);
        juce::TabbedComponent tabs(juce::TabbedButtonBar::TabsAtTop);
        const auto bg = juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
        for (const auto* name : { "Reverb", "Early", "Output" })
            tabs.addTab(name, bg, new juce::Component(), true);
        tabWindow.addAndMakeVisible(tabs);
        tabs.setBounds(10, 10, 300, 120);
        gallery.save("tabs" + suffix, tabWindow);

        ThemedWindow toolbarWindow(320, 250);
        // Both toolbars have no items, so the pictures show only the theme's bar backgrounds.
        juce::Toolbar horizontal, vertical;
        vertical.setVertical(true);
        toolbarWindow.addAndMakeVisible(horizontal);
        toolbarWindow.addAndMakeVisible(vertical);
        horizontal.setBounds(10, 10, 300, 32);
        vertical.setBounds(10, 52, 32, 188);
        gallery.save("toolbars" + suffix, toolbarWindow);

        RowModel rows;
        ThemedWindow listWindow(220, 160);
        juce::ListBox list("presets", &rows);
        listWindow.addAndMakeVisible(list);
        list.setBounds(10, 10, 200, 140);
        // At 22 px a row, the 140 px list fits all six rows: 6 * 22 = 132.
        list.setRowHeight(22);
        // Row 2 is the third row, "Preset 3".
        list.selectRow(2);
        list.updateContent();
        gallery.save("list" + suffix, listWindow);
    });
}
