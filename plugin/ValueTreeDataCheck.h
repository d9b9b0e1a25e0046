#pragma once

#include <cstddef>

namespace zolt
{
// True when juce::ValueTree::readFromData can read the bytes without reading past them and without
// counts that reach beyond them: every string ends inside the data, every size, element count, property
// count and child count fits in the bytes that are left, and trees and arrays nest at most 64 deep.
// Data that juce::ValueTree::writeToStream wrote passes; the framework's reader itself trusts its counts
// (a damaged count makes it allocate gigabytes or loop for billions of steps), so damaged data must be
// refused before it reads.
bool isWellFormedValueTreeData(const void* data, std::size_t size);
} // namespace zolt
