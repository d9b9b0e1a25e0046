/*
 * Renders components into PNG files at double scale, runs a rendering callback under each theme in
 * turn, and collects the sections that ZOLT_GALLERY_SECTION registers during static
 * initialisation.
 */
#include "tools/gallery/Gallery.h"

#include "foundation/FileReplacement.h"

#include "ui/widgets/DarkTheme.h"
#include "ui/widgets/SteelTheme.h"

Gallery::Gallery(const juce::File& folder) : folder(folder)
{
}

void Gallery::save(const juce::String& name, juce::Component& component)
{
    constexpr float scale = 2.0f;
    const auto bounds = component.getLocalBounds();
    // A 360 by 220 component gives a 720 by 440 image, cleared to transparent before the
    // background is filled.
    juce::Image image(juce::Image::ARGB, juce::roundToInt(bounds.getWidth() * scale),
                      juce::roundToInt(bounds.getHeight() * scale), true);
    {
        // The Graphics lives in its own block so it is done with the image before encoding.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.fillAll(component.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
        component.paintEntireComponent(g, true);
    }

    const auto file = folder.getChildFile(name + ".png");
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    // This is the message when encoding fails; replaceFile can set its own when the write fails.
    std::string error = "cannot encode the picture";
    if (!png.writeImageToStream(image, stream)
        || !zolt::files::replaceFile(file.getFullPathName().toStdString(),
                                     { static_cast<const char*>(stream.getData()), stream.getDataSize() }, error))
        throw std::runtime_error(("cannot write " + file.getFullPathName()).toStdString() + ": " + error);
    // Counted only after the file is written, since any failure throws first.
    ++saved;
}

void Gallery::forEachTheme(const std::function<void(const juce::String& suffix)>& render)
{
    DarkTheme dark;
    SteelTheme steel;
    // The previous look-and-feel comes back, before the themes go, even when a picture fails.
    struct Restore
    {
        juce::LookAndFeel& previous = juce::LookAndFeel::getDefaultLookAndFeel();
        ~Restore() { juce::LookAndFeel::setDefaultLookAndFeel(&previous); }
    } restore;

    juce::LookAndFeel::setDefaultLookAndFeel(&dark);
    render("");
    juce::LookAndFeel::setDefaultLookAndFeel(&steel);
    render("-steel");
}

GalleryRegistration::GalleryRegistration(const char* name, GallerySection section)
{
    gallerySections().push_back({ name, section });
}

std::vector<GalleryEntry>& gallerySections()
{
    // A function-local static is built on first use, so registrations run from other files' static
    // initialisers never reach it before it exists.
    static std::vector<GalleryEntry> sections;
    return sections;
}
