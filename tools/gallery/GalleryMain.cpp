// zolt_widget_gallery <folder> [section...]: renders the widgets into PNG files in <folder>, headless.

#include "tools/gallery/Gallery.h"

#include "ui/widgets/DarkTheme.h"

#include <algorithm>
#include <cstring>
#include <iostream>

// With no folder given, prints the usage line followed by every registered section name and exits
// with status 2, kept apart from status 1 for the failures below.
int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: zolt_widget_gallery <folder> [section...]\nsections:";
        for (const auto& entry : gallerySections())
            std::cerr << ' ' << entry.name;
        std::cerr << '\n';
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // A relative folder argument is resolved against the working directory; an absolute one is
    // taken as it is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // A folder that already exists is reused; only a failure to create it stops the run.
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << '\n';
        return 1;
    }

    auto sections = gallerySections();
    // Sections run in name order, whatever order they were registered in.
    std::sort(sections.begin(), sections.end(),
              [](const GalleryEntry& a, const GalleryEntry& b) { return std::strcmp(a.name, b.name) < 0; });

    // Widgets take the dark theme unless a section installs another one.
    DarkTheme theme;
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    Gallery gallery(folder);
    int status = 0;
    for (const auto& entry : sections)
    {
        // With no section arguments every section runs; otherwise only those whose name equals an
        // argument exactly, so unknown names are skipped silently and a repeated name still runs
        // once.
        const bool chosen = argc == 2 || std::any_of(argv + 2, argv + argc,
                                                     [&](const char* name) { return std::strcmp(name, entry.name) == 0; });
        if (!chosen)
            continue;
        // A throwing section is reported and sets exit status 1, but the sections after it still
        // run.
        try
        {
            entry.section(gallery);
        }
        catch (const std::exception& e)
        {
            std::cerr << entry.name << ": " << e.what() << '\n';
            status = 1;
        }
    }
    // The default is cleared before the local theme is destroyed at the end of main, so it never
    // points at a dead object.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);

    std::cout << gallery.getSavedCount() << " pictures in " << folder.getFullPathName() << '\n';
    return status;
}
