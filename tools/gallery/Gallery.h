#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The widget gallery renders every widget of the program, headless, into one PNG per widget and state, so
// that a change to a widget can be looked at before it ships. Each source file of the gallery adds its
// widgets with ZOLT_GALLERY_SECTION; the sections run in the order of their names.
class Gallery
{
public:
    explicit Gallery(const juce::File& folder);

    // Paints the component at its current size, with its children, on the background of the current
    // look-and-feel's editors, and saves it as <folder>/<name>.png at twice its size.
    void save(const juce::String& name, juce::Component& component);

    // Calls render once per theme with the theme installed as the default look-and-feel and a suffix for
    // the picture names ("" for the dark theme, then "-<theme>" for the others).
    void forEachTheme(const std::function<void(const juce::String& suffix)>& render);

    const juce::File& getFolder() const { return folder; }
    int getSavedCount() const { return saved; }

private:
    juce::File folder;
    int saved = 0;
};

using GallerySection = void (*)(Gallery&);

struct GalleryRegistration
{
    GalleryRegistration(const char* name, GallerySection section);
};

struct GalleryEntry
{
    const char* name;
    GallerySection section;
};

std::vector<GalleryEntry>& gallerySections();

#define ZOLT_GALLERY_SECTION(name)                                                                                     \
    static void name(Gallery&);                                                                                        \
    static const GalleryRegistration name##Registration(#name, name);                                                 \
    static void name(Gallery& gallery)
