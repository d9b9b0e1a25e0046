#pragma once

#include <juce_core/juce_core.h>

namespace zolt
{
// The element as XML text on one line, without a header, escaping only what XML needs: "&" and "<"
// everywhere, the quote around an attribute value (whichever quote the value holds fewer of), ">" after "]]"
// in text, and a carriage return in text, which the framework's parser would turn into a line feed.
// Everything else, characters outside ASCII, tabs and line breaks among them, is written as it is; the
// framework's parser reads it back unchanged (in attribute values too, where a strict XML parser would
// turn tabs and line breaks into blanks).
//
// The framework's own writer turns every such character into a character reference and indents the text,
// so that its output can be several times the size of what it read and hold more references in one
// attribute than a reader of untrusted XML accepts. Parsing this text and writing it again gives the same
// text.
juce::String toCompactXml(const juce::XmlElement& element);
} // namespace zolt
