/*
 * Tests the data check that runs before a serialised value tree is read: the bytes the framework
 * writes, and every prefix of them, a table of hand-made byte runs with oversized counts and
 * sizes, limits on how deeply trees and arrays may nest, and randomly damaged copies. Each
 * accepted damaged copy is then handed to the framework's own reader to show it stays inside the
 * data.
 */
#include "plugin/ValueTreeDataCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace zolt
{
namespace
{
using Bytes = std::vector<unsigned char>;

// Serialises the tree with the framework's writer into a memory stream and copies the stream's
// bytes into a vector, so tests can cut or alter them.
Bytes bytesOf(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream(stream);
    const auto* data = static_cast<const unsigned char*>(stream.getData());
    return Bytes(data, data + stream.getDataSize());
}

bool check(const Bytes& bytes)
{
    // An empty vector passes its data pointer with size 0, so the empty input reaches the check
    // the same way the explicit null-pointer call does.
    return isWellFormedValueTreeData(bytes.data(), bytes.size());
}

// A tree with a value of every kind, an array, a child and a grandchild.
juce::ValueTree everyKindOfValue()
{
    // Built to hold every value kind the writer emits, so that one serialised copy covers each
    // branch of the check.
    juce::ValueTree tree("JUCEPrivateData");
    tree.setProperty("Bypass", true, nullptr);
    tree.setProperty("off", false, nullptr);
    tree.setProperty("int", 42, nullptr);
    tree.setProperty("int64", juce::int64(1) << 40, nullptr);
    tree.setProperty("double", 0.25, nullptr);
    tree.setProperty("text", "some text", nullptr);
    juce::MemoryBlock block("\x01\x02\x03", 3);
    tree.setProperty("binary", block, nullptr);
    juce::Array<juce::var> list{ 1, "two", juce::Array<juce::var>{ 3.0 } };
    tree.setProperty("list", list, nullptr);
    juce::ValueTree child("Child");
    child.setProperty("name", "c", nullptr);
    child.appendChild(juce::ValueTree("Grandchild"), nullptr);
    tree.appendChild(child, nullptr);
    return tree;
}

TEST(ValueTreeDataCheckTest, WhatTheFrameworkWritesPassesAndEveryCutOfItFails)
{
    const auto bytes = bytesOf(everyKindOfValue());
    ASSERT_TRUE(check(bytes));
    EXPECT_TRUE(check(bytesOf(juce::ValueTree("JUCEPrivateData"))));

    // Lengths run from 0 to one short of the full size, so every proper prefix, including the
    // empty one, must be refused.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(check(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)))) << length;
    EXPECT_FALSE(isWellFormedValueTreeData(nullptr, 0));
}

TEST(ValueTreeDataCheckTest, CountsAndSizesBeyondTheDataAreRefused)
{
    // Type "T", then what follows it.
    const auto tree = [](const Bytes& rest) {
        // The buffer starts zero-filled, so the byte after 'T' stays 0 and ends the type name
        // before the bytes of the case begin.
        Bytes bytes(2 + rest.size(), 0);
        bytes[0] = 'T';
        std::copy(rest.begin(), rest.end(), bytes.begin() + 2);
        return bytes;
    };
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool wellFormed;
    };
    // Counts are compressed: a byte with the number of little-endian bytes that follow and the sign.
    const Case cases[] = {
        { "no properties, no children", tree({ 0, 0 }), true },
        { "a property count the reader loops over 2^31 times", tree({ 4, 0xff, 0xff, 0xff, 0x7f, 0 }), false },
        { "a child count the reader reserves gigabytes for", tree({ 0, 4, 0xff, 0xff, 0xff, 0x7f }), false },
        { "a negative property count ends the tree", tree({ 0x81, 1 }), true },
        { "a negative child count reads no child", tree({ 0, 0x81, 1 }), true },
        { "a count of more than four bytes", tree({ 5, 1, 0, 0, 0, 0, 0 }), false },
        { "a text value", tree({ 1, 1, 'a', 0, 1, 3, 5, 'x', 'y', 0 }), true },
        { "a text value longer than the data", tree({ 1, 1, 'a', 0, 2, 0x10, 0x27, 5, 'x', 0 }), false },
        { "binary data of 2 GB", tree({ 1, 1, 'a', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 }), false },
        { "an array of 2^31 elements", tree({ 1, 1, 'a', 0, 1, 2, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 }), false },
        { "a double cut short", tree({ 1, 1, 'a', 0, 1, 9, 4, 0, 0, 0 }), false },
        { "a property without a name is read without a value", tree({ 1, 1, 0, 0 }), true },
        { "a child without a type ends the children", tree({ 0, 1, 2, 0, 0 }), true },
        { "a type without its terminator", Bytes{ 'T', 'y' }, false },
    };
    // The case text is streamed into the failure message, so a failing entry names itself.
    for (const auto& c : cases)
        EXPECT_EQ(check(c.bytes), c.wellFormed) << c.what;
}

TEST(ValueTreeDataCheckTest, NestingIsLimited)
{
    // Trees nested n deep; arrays nested n deep.
    const auto repeated = [](const Bytes& first, const Bytes& unit, int n, const Bytes& last) {
        // The output is the first bytes, then n copies of the unit, then the last bytes.
        Bytes bytes(first);
        for (int i = 0; i < n; ++i)
            for (const auto byte : unit)
                bytes.push_back(byte);
        for (const auto byte : last)
            bytes.push_back(byte);
        return bytes;
    };
    const auto nestedTrees = [&](int n) { return repeated({}, { 'T', 0, 0, 1, 1 }, n, { 'T', 0, 0, 0 }); };
    const auto nestedArrays = [&](int n) { return repeated({ 'T', 0, 1, 1, 'a', 0 }, { 1, 2, 7, 1, 1 }, n, { 0, 0 }); };
    // The same shape passes at 64 levels and fails at 65, which fixes the limit at exactly 64 for
    // trees and arrays alike; 100000 levels must be refused as well.
    EXPECT_TRUE(check(nestedTrees(64)));
    EXPECT_FALSE(check(nestedTrees(65)));
    EXPECT_FALSE(check(nestedTrees(100000)));
    EXPECT_TRUE(check(nestedArrays(64)));
    EXPECT_FALSE(check(nestedArrays(65)));
    EXPECT_FALSE(check(nestedArrays(100000)));
}

TEST(ValueTreeDataCheckTest, DamagedCopiesThatPassAreReadWithinTheirBytes)
{
    // Whatever the check lets through, the framework's reader reads without leaving the bytes (the
    // sanitizer build catches a read outside them) and within the size of the data.
    const auto original = bytesOf(everyKindOfValue());
    // A fixed seed makes the 3000 damaged copies the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(3);
    int passed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        auto bytes = original;
        // Each copy gets one to four bytes overwritten at random positions with random values.
        for (int n = 1 + int(random() % 4); n > 0; --n)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        if (!check(bytes))
            continue;
        ++passed;
        // The framework reader gets a heap block of exactly the data size, so any read past the
        // end leaves the allocation and the sanitizer build reports it.
        juce::HeapBlock<unsigned char> exact(bytes.size());
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const auto tree = juce::ValueTree::readFromData(exact.get(), bytes.size());
        // Children plus properties may not exceed the number of bytes, which shows the reader did
        // not trust counts beyond the data.
        EXPECT_LE(static_cast<size_t>(tree.getNumChildren() + tree.getNumProperties()), bytes.size());
    }
    // More than 100 of the 3000 copies must pass the check, so the reader is really exercised and
    // not skipped nearly every time.
    EXPECT_GT(passed, 100);
}
} // namespace
} // namespace zolt
