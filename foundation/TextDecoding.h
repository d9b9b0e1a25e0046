#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// One reading of text from outside the program (files, the clipboard, a host's state, metadata of sound
// files), so that every path gives the same text for the same bytes. The framework's strings take any bytes
// for UTF-8, and some of its operations step over a sequence's announced length without looking: past the
// end of a string whose last sequence is cut short. Bytes from outside become a string only through here.
namespace zolt::text
{
// Whether the bytes are well-formed UTF-8: every sequence whole, no overlong form, no surrogate, nothing above
// U+10FFFF. NUL bytes are well formed.
bool isWellFormedUtf8(std::string_view bytes);

// The text of bytes from outside: UTF-16 after its byte-order mark (pairs of surrogates joined, a lone one as
// U+FFFD); otherwise UTF-8, without its byte-order mark, and Windows-1252 when the bytes are not well-formed
// UTF-8 (as the framework reads files). The text ends before the first NUL character. cutAfterLastLine leaves
// out what follows the last line break (the bytes of a file cut at a limit).
juce::String decodeText(std::string_view bytes, bool cutAfterLastLine = false);

// The bytes a string holds up to its terminating zero, read without decoding them: safe also for a string
// that was made from bytes that are not UTF-8.
std::string_view getBytes(const juce::String& text);
} // namespace zolt::text
