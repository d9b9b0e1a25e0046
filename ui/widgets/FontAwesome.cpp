#include "ui/widgets/FontAwesome.h"

const IconTypeface FontAwesome_ptr;

const juce::Typeface::Ptr& IconTypeface::get() const
{
    // Released by the library's static destruction; the typeface keeps the font engine alive as long as it lives.
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(
        FontAwesomeData::fontawesomewebfont_ttf, static_cast<size_t>(FontAwesomeData::fontawesomewebfont_ttfSize));
    return typeface;
}
