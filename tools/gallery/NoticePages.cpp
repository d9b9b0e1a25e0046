// The notices an editor shows above itself: the language change (information), a missing help page and a
// refused preset (warning), as wide as they come out on a screen.

#include "tools/gallery/Gallery.h"

#include <memory>

namespace
{
// A notice is a window of its own. On a bare X server without a window manager its window hints name atoms
// that do not exist; without an error handler of the program Xlib would end it. Such errors are ignored, as
// JUCE's own handler of applications does.
void ignoreXErrors()
{
    using ErrorHandler = int (*)(void*, void*);
    static juce::DynamicLibrary xlib("libX11.so.6");
    if (auto* setHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(xlib.getFunction("XSetErrorHandler")))
        setHandler([](void*, void*) { return 0; });
}

void saveNotice(Gallery& gallery, const juce::String& name, juce::MessageBoxIconType icon, const juce::String& title,
                const juce::String& message)
{
    // The notice sizes itself from its parent's width: a screen's, as above a plug-in's editor.
    juce::Component screen;
    screen.setSize(1280, 1024);
    std::unique_ptr<juce::AlertWindow> notice(
        juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow(title, message, "OK", {}, {}, icon, 1, nullptr));
    screen.addAndMakeVisible(*notice);
    notice->sendLookAndFeelChange(); // lays it out again, now for the screen's width
    gallery.save(name, *notice);
}
} // namespace

ZOLT_GALLERY_SECTION(notices)
{
    // Without a display there is no screen to lay a notice out for.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;
    ignoreXErrors();
    gallery.forEachTheme(
        [&gallery](const juce::String& suffix)
        {
            saveNotice(gallery, "notice-language" + suffix, juce::MessageBoxIconType::InfoIcon, "Language changed",
                       "The language will be changed when you restart Tamberlyn Basic 2.");
            saveNotice(gallery, "notice-help" + suffix, juce::MessageBoxIconType::InfoIcon, "Help",
                       "No help page for Tamberlyn Basic 2 is installed.");
            saveNotice(gallery, "notice-preset" + suffix, juce::MessageBoxIconType::WarningIcon, "Preset not loaded",
                       "The file is not a preset of Tamberlyn Basic 2.");
        });
}
