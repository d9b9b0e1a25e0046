#pragma once

#include <juce_graphics/juce_graphics.h>

#include "FontAwesomeData.h"
#include "FontAwesomeIcons.h"

// The icon font: Font Awesome 4.7, embedded in the program. Its glyphs sit at code points of the private-use
// area, so a text of one FontAwesomeIcons constant drawn in a font on this typeface shows that icon, at any
// size and colour. A font for icons is built directly on the typeface, so it does not pass through the
// look-and-feel's choice of typefaces:
//
//     g.setFont(juce::Font(FontAwesome_ptr).withHeight(16.0f));
//     g.drawText(juce::String(FontAwesomeIcons::WRENCH), area, juce::Justification::centred, false);
//
// One typeface serves the whole process, from its first use to the library's unload. It cannot be made while
// the library loads: JUCE's own statics are not all initialised then. It is only read once made, so any number
// of fonts, on any thread, may share it.
class IconTypeface
{
public:
    const juce::Typeface::Ptr& get() const;
    operator const juce::Typeface::Ptr&() const { return get(); }
    juce::Typeface* operator->() const { return get().get(); }
};

extern const IconTypeface FontAwesome_ptr;
