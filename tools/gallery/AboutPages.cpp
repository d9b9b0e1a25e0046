// The about box, with and without the product's name, and its OK button hovered and pressed.

#include "tools/gallery/ControlStates.h"

#include "ui/widgets/AboutDialog.h"

ZOLT_GALLERY_SECTION(aboutDialog)
{
    AboutDialog unnamed;
    gallery.save("about-unnamed", unnamed);

    zolt::headless::HeadlessWindow window(400, 240);
    AboutDialog about;
    about.setPlugInName("Tamberlyn Basic 2");
    window.addAndMakeVisible(about);
    gallery.save("about", window);

    for (auto* child : about.getChildren())
        if (child->getName() == "okButton")
        {
            window.hover(*child);
            gallery.save("about-ok-hover", window);
            window.press(*child);
            gallery.save("about-ok-down", window);
            window.release();
        }
}
