#pragma once

#include "foundation/File.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace zolt
{
// XML text from outside the program (preset files, the clipboard) is parsed with the framework's parser,
// which has no limits of its own: it never returns from a processing instruction inside an element that
// text follows ("<a><?x?>u"), expands entities defined in terms of each other without end, and follows
// nesting as deep as the text goes. The check below lets through the XML that preset documents are made
// of and refuses everything else before the parser runs.
//
// Accepted: an optional XML declaration, processing instructions and comments before and after the one
// root element, and a document type without an internal subset before it; elements with quoted
// attributes, nested at most maximumXmlDepth deep, whose close tags match; text, comments and CDATA
// sections inside elements; entity references by name and character references to Unicode scalar values.
// Refused: document types with entity definitions, processing instructions inside elements, and anything
// that is not well formed, also text whose bytes are not well-formed UTF-8 (the framework's strings keep
// such bytes, and its parser would step past the text's end over a sequence cut short). Text from outside
// becomes a string through text::decodeText (foundation/TextDecoding.h), which never gives such bytes.
//
// What is accepted also parses in well under a second. The parser's work grows faster than the text in
// three places, which the check bounds far beyond anything a preset, a state or a settings file holds: the
// text as a whole; each entity or character reference in an attribute value, which copies the value read so
// far; and each attribute, whose name joins a process-wide pool of names kept in sorted order.
constexpr int maximumXmlDepth = 64;
constexpr int maximumXmlBytes = 1 << 20;             // UTF-8 bytes of the whole text
constexpr int maximumXmlAttributes = 4096;           // attributes in the whole text
constexpr int maximumReferencesInAttribute = 1024;   // references in one attribute value

bool isAcceptedXml(const juce::String& text);

// The root element of the text, or null when the check refuses the text or the parser finds no element.
std::unique_ptr<juce::XmlElement> parseUntrustedXml(const juce::String& text);

// A file's text, read through files::readRegularFile: only a regular file (or a link to one), and never more
// than maximumXmlBytes + 1 bytes, whatever size it claims, so that a FIFO or a device in its place neither
// blocks nor feeds the reader without end. Empty unless result is FileRead::complete; a larger file gives
// FileRead::truncated.
juce::String readUntrustedXmlText(const juce::File& file, files::FileRead& result);

// The same for a file's text, read as readUntrustedXmlText reads it; null unless the whole file was read.
std::unique_ptr<juce::XmlElement> parseUntrustedXml(const juce::File& file);
} // namespace zolt
