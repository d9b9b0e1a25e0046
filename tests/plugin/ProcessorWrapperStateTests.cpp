/*
 * Tests how ProcessorWrapper saves and restores its state blob. The blob is a 12-byte header of
 * three 32-bit fields, then the processor's 44-byte parameter state, then an optional name block
 * that is either length-prefixed or the older kind with a marker and raw text. The helpers build
 * such blobs byte by byte, and the fixture feeds them to setParameterSettings or reads them back
 * from getStateInformation. Refused blobs must not throw and must leave values and name untouched.
 * Accepted names must save back byte for byte, and damaged blobs must leave a usable instance.
 * Version codes and the program list built from user presets are checked too.
 */
#include "plugin/ManagedTestProcessor.h"

#include "foundation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
using Bytes = std::vector<unsigned char>;

// Little-endian values appended to a byte vector, as the blob stores them.
template <typename Value>
void append(Bytes& bytes, Value value)
{
    // memcpy copies the object representation unchanged, so a float is appended as its raw bits
    // without any conversion.
    unsigned char raw[sizeof(Value)];
    std::memcpy(raw, &value, sizeof(Value));
    bytes.insert(bytes.end(), raw, raw + sizeof(Value));
}

void appendText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The defaults give a header the wrapper accepts, and tests pass another first argument to build
// refused ones. The third field is the version code that getVersionCode reports, 0x00020201, the
// code that VersionCodes derives from the text "2.2.1".
Bytes header(std::int32_t magic = 0x5A4F4C54, std::int32_t code = 0x54515258)
{
    Bytes bytes;
    append(bytes, magic);
    append(bytes, code);
    append(bytes, std::int32_t{ 0x00020201 });
    return bytes;
}

// The binary state of the test processors: five records, id 2 a gap written as 0.
Bytes state(float mix, float frequency, float program, float freeze)
{
    // A record count followed by five (id, value) pairs makes 4 + 5 × 8 = 44 bytes, the length
    // parseSettings is shown to consume.
    Bytes bytes;
    append(bytes, std::int32_t{ 5 });
    // The four processor values go to ids 0, 1, 3 and 4, so values() has four entries while the
    // blob has five records.
    const float values[] = { mix, frequency, 0.0f, program, freeze };
    for (std::int32_t id = 0; id < 5; ++id)
    {
        append(bytes, id);
        append(bytes, values[id]);
    }
    return bytes;
}

// Concatenates the parts in the order given, so each test spells a blob as header, state and name
// block.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// The explicit length can disagree with the text, which lets tests write negative lengths or
// lengths past the end of the blob.
Bytes nameBlock(const std::string& name, std::int32_t length)
{
    Bytes bytes;
    append(bytes, ProcessorWrapper::presetNameMarker);
    append(bytes, length);
    appendText(bytes, name);
    return bytes;
}

Bytes nameBlock(const std::string& name)
{
    return nameBlock(name, static_cast<std::int32_t>(name.size()));
}

// The older block has no length: with terminated the text ends at a NUL, and without it the name
// runs to the end of the blob.
Bytes legacyNameBlock(const std::string& name, bool terminated)
{
    Bytes bytes;
    append(bytes, ProcessorWrapper::legacyPresetNameMarker);
    appendText(bytes, name);
    if (terminated)
        bytes.push_back(0);
    return bytes;
}

class ProcessorWrapperStateTest : public ::testing::Test
{
protected:
    // These values and the name "Keep" are what expectUnchanged checks after each refused blob.
    ProcessorWrapperStateTest()
    {
        processor->setValues(25.0f, 200.0f, 1.0f, 1.0f);
        processor->setCurrentPresetName("Keep");
    }

    bool restore(const Bytes& bytes)
    {
        // With false the stream reads the vector in place without a copy, so the bytes must
        // outlive the stream, which they do for this call.
        juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
        // Returns whether the wrapper accepted the blob, which is the value each refusal test
        // checks.
        return wrapper.setParameterSettings(stream);
    }

    Bytes save()
    {
        juce::MemoryBlock block;
        wrapper.getStateInformation(block);
        // The block is copied into Bytes so that == compares it with blobs built by the helpers.
        const auto* data = static_cast<const unsigned char*>(block.getData());
        return Bytes(data, data + block.getSize());
    }

    void expectUnchanged(const std::string& what)
    {
        // Only four values are compared, because id 2 of the blob is not a processor value.
        EXPECT_EQ(processor->values(), (std::vector<float>{ 25.0f, 200.0f, 1.0f, 1.0f })) << what;
        EXPECT_EQ(processor->getCurrentPresetName(), "Keep") << what;
    }

    // Declared first, so it is constructed before the processor and wrapper and destroyed after
    // them.
    PrivateUserFolders folders;
    std::shared_ptr<StateTestProcessor> processor = std::make_shared<StateTestProcessor>();
    // Declared after processor because its initializer uses processor.
    NamedTestWrapper wrapper{ processor };
};

TEST_F(ProcessorWrapperStateTest, TheBlobHoldsHeaderStateMarkerAndName)
{
    processor->setCurrentPresetName("Room");
    // The state is built from the fixture's values, so only the name "Room" differs from the
    // defaults.
    const auto expected = join({ header(), state(25.0f, 200.0f, 1.0f, 1.0f), nameBlock("Room") });
    const auto blob = save();
    EXPECT_EQ(blob, expected);
    ASSERT_EQ(blob.size(), 12u + 44u + 8u + 4u + 4u);
    EXPECT_EQ(std::string(blob.begin(), blob.begin() + 8), "TLOZXRQT");
    EXPECT_EQ(Bytes(blob.begin() + 56, blob.begin() + 64), (Bytes{ 0x3F, 0x47, 0x43, 0x09, 0x4A, 0xAF, 0x04, 0x87 }));
    // The reported version code is the same number the header's third field carries.
    EXPECT_EQ(wrapper.getVersionCode(), 0x00020201);
}

TEST_F(ProcessorWrapperStateTest, ASavedBlobRestoresIntoASecondInstance)
{
    // A name with two-byte UTF-8 characters must survive the save in one instance and the restore
    // in another.
    processor->setCurrentPresetName(juce::String::fromUTF8("Größe")); // a UTF-8 name
    juce::MemoryBlock block;
    wrapper.getStateInformation(block);

    auto second = std::make_shared<StateTestProcessor>();
    NamedTestWrapper secondWrapper(second);
    // setStateInformation is the host-facing entry, so this covers the path a host takes between
    // sessions.
    secondWrapper.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(second->values(), processor->values());
    EXPECT_EQ(second->getCurrentPresetName(), juce::String::fromUTF8("Größe"));
}

TEST_F(ProcessorWrapperStateTest, RefusedBlobsLeaveTheSettingsAndTheNameAsTheyWere)
{
    const auto goodState = state(50.0f, 1000.0f, 3.0f, 0.0f);
    // Changing the count's low byte to 6 announces six records while only five follow.
    Bytes countBeyondTheRecords = goodState;
    countBeyondTheRecords[0] = 6;
    const auto fullHeader = header();
    // Keeps 8 of the 12 header bytes, so the version field is missing.
    const Bytes headerOnlyHalf(fullHeader.begin(), fullHeader.begin() + 8);

    // "state cut short" keeps 30 of the 44 bytes: the count and three records make 28, leaving two
    // bytes of the fourth id. The older-name cases test one byte past longestLegacyPresetName, and
    // a 4 MB name with no NUL.
    const std::pair<const char*, Bytes> cases[] = {
        { "empty", {} },
        { "shorter than the header", headerOnlyHalf },
        { "wrong magic", join({ header(0x5A4F4C55), goodState, nameBlock("Bad") }) },
        { "another plug-in's code", join({ header(0x5A5A5A5A), goodState, nameBlock("Bad") }) },
        { "state cut short", join({ header(), Bytes(goodState.begin(), goodState.begin() + 30) }) },
        { "more records announced than present", join({ header(), countBeyondTheRecords }) },
        { "negative name length", join({ header(), goodState, nameBlock("Bad", -4) }) },
        { "name length beyond the blob", join({ header(), goodState, nameBlock("Bad", 1000) }) },
        { "name length of almost 2 GB", join({ header(), goodState, nameBlock("Bad", 0x7ffffff0) }) },
        { "older name longer than any preset name",
          join({ header(), goodState, legacyNameBlock(std::string(ProcessorWrapper::longestLegacyPresetName + 1, 'x'), true) }) },
        { "older name of 4 MB up to the end",
          join({ header(), goodState, legacyNameBlock(std::string(4 << 20, 'x'), false) }) },
    };
    for (const auto& [what, bytes] : cases)
    {
        // accepted starts true, so if restore throws and never assigns it, EXPECT_FALSE fails as
        // well.
        bool accepted = true;
        EXPECT_NO_THROW(accepted = restore(bytes)) << what;
        EXPECT_FALSE(accepted) << what;
        expectUnchanged(what);
    }
}

TEST_F(ProcessorWrapperStateTest, TheNameBlockIsOptionalAndMayBeTheOlderKind)
{
    const auto goodState = state(50.0f, 1000.0f, 3.0f, 0.0f);
    // The third element is the expected name, and nullptr stands for longest. The cases show that
    // the bytes after an older name's NUL are ignored. They also show that bytes that start no
    // known marker, 8 or 3 of them, still leave the blob accepted and the name "Keep".
    const std::tuple<const char*, Bytes, const char*> cases[] = {
        { "name block", join({ header(), goodState, nameBlock("Hall") }), "Hall" },
        { "empty name", join({ header(), goodState, nameBlock("") }), "" },
        { "nothing after the state", join({ header(), goodState }), "Keep" },
        { "older name with its NUL", join({ header(), goodState, legacyNameBlock("Room", true), Bytes{ 1, 2 } }),
          "Room" },
        { "older name up to the end", join({ header(), goodState, legacyNameBlock("Room", false) }), "Room" },
        { "older name of the longest length",
          join({ header(), goodState, legacyNameBlock(std::string(ProcessorWrapper::longestLegacyPresetName - 4, 'x') + "Gr\xf6\xdf", true) }),
          nullptr },
        { "8 other bytes", join({ header(), goodState, Bytes(8, 0x11) }), "Keep" },
        { "3 other bytes", join({ header(), goodState, Bytes(3, 0x11) }), "Keep" },
    };
    // 8-bit text: each byte is the character of that code.
    const auto longest = juce::String::repeatedString("x", ProcessorWrapper::longestLegacyPresetName - 4)
                         + juce::String(juce::CharPointer_UTF8("Gr\xc3\xb6\xc3\x9f"));
    // The longest case has (longestLegacyPresetName − 4) x's, then "Gr" and two 8-bit bytes, for
    // exactly longestLegacyPresetName bytes, the longest accepted. One byte more is refused in the
    // test above.
    for (const auto& [what, bytes, name] : cases)
    {
        // Name and values are reset each round, so a case that reads no name shows "Keep" and not
        // the previous case's name.
        processor->setCurrentPresetName("Keep");
        processor->setValues(25.0f, 200.0f, 1.0f, 1.0f);
        EXPECT_TRUE(restore(bytes)) << what;
        EXPECT_EQ(processor->values(), (std::vector<float>{ 50.0f, 1000.0f, 3.0f, 0.0f })) << what;
        // The older block's 8-bit bytes are each read as the character of that code, so they
        // compare equal to the UTF-8 text built in longest.
        EXPECT_EQ(processor->getCurrentPresetName(), name != nullptr ? juce::String(name) : longest) << what;
    }
}

// A name is kept byte for byte. One whose bytes are not well-formed UTF-8, or that holds a NUL (which no string
// holds), would be saved back as other bytes: its blob is refused.
TEST_F(ProcessorWrapperStateTest, ABlobRoundTripsByteForByteOrIsRefused)
{
    // Each accepted name is wrapped in a full blob and must come back out of save() unchanged, a
    // leading byte-order mark included.
    const auto goodState = state(50.0f, 1000.0f, 3.0f, 0.0f);
    const std::pair<const char*, std::string> names[] = {
        { "empty", "" },
        { "ASCII", "Hall" },
        { "two-byte sequences", "Gr\xC3\xB6\xC3\x9F" "e" },
        { "three and four-byte sequences, U+10FFFF", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF" },
        { "a byte-order mark first", "\xEF\xBB\xBF" "Hall" },
    };
    for (const auto& [what, name] : names)
    {
        const auto blob = join({ header(), goodState, nameBlock(name) });
        // Resetting the name first ensures the saved name can only come from the blob just
        // restored.
        processor->setCurrentPresetName("Keep");
        EXPECT_TRUE(restore(blob)) << what;
        EXPECT_EQ(save(), blob) << what;
    }

    // Truncated, overlong, surrogate and out-of-range sequences, 8-bit text and embedded or
    // trailing NULs must all be refused.
    const std::pair<const char*, std::string> refused[] = {
        { "a lead byte at the end", "Hall\xFF" },
        { "a four-byte lead at the end", "Hall\xF0" },
        { "8-bit text", "Gr\xF6\xDF" "e" },
        { "a sequence cut short", "Hall\xF0\x9F\x98" },
        { "a lone continuation byte", "\x80Hall" },
        { "an overlong '/'", "\xC0\xAF" },
        { "a surrogate", "\xED\xA0\x80" },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80" },
        { "a NUL inside", std::string("Ha\0ll", 5) },
        { "a NUL at the end", std::string("Hall\0", 5) },
    };
    for (const auto& [what, name] : refused)
    {
        // Reset each round so expectUnchanged tests this blob alone.
        processor->setValues(25.0f, 200.0f, 1.0f, 1.0f);
        processor->setCurrentPresetName("Keep");
        bool accepted = true;
        EXPECT_NO_THROW(accepted = restore(join({ header(), goodState, nameBlock(name) }))) << what;
        EXPECT_FALSE(accepted) << what;
        expectUnchanged(what);
    }
}

// A name the processor holds that is made of bytes other than UTF-8 (a preset file's name, for one) is saved as
// a file of those bytes reads, so that the blob loads again.
TEST_F(ProcessorWrapperStateTest, ANameOfOtherBytesIsSavedAsAFileOfThemReads)
{
    // Six bytes that are not well-formed UTF-8 are given to fromUTF8, as a name read from a preset
    // file might be.
    processor->setCurrentPresetName(juce::String::fromUTF8("Gr\xF6\xDF" "e\xFF", 6));
    const auto blob = save();
    // Each of the bytes F6, DF and FF is saved as the two-byte UTF-8 form of the character with
    // that code, so the 6 bytes become 9.
    EXPECT_EQ(blob, join({ header(), state(25.0f, 200.0f, 1.0f, 1.0f), nameBlock("Gr\xC3\xB6\xC3\x9F" "e\xC3\xBF") }));

    processor->setCurrentPresetName("Keep");
    // The saved blob is itself valid, so it restores and saves back identically.
    EXPECT_TRUE(restore(blob));
    EXPECT_EQ(save(), blob);
}

TEST_F(ProcessorWrapperStateTest, BytesAfterTheStateAreLeftUnreadFromWhereTheyStart)
{
    for (int extra : { 8, 3, 0 })
    {
        // No header: parseSettings takes the bare state and is given the version code separately.
        const auto bytes = join({ state(50.0f, 1000.0f, 3.0f, 0.0f), Bytes(static_cast<size_t>(extra), 0x11) });
        auto stream = std::make_shared<files::MemoryStream>(1024);
        stream->write(bytes.data(), static_cast<int>(bytes.size()));
        // Rewinds after the write so parsing starts at the record count.
        stream->setPosition(0);

        EXPECT_TRUE(wrapper.parseSettings(stream, 0x00020201));
        // Parsing stops after the 44 state bytes whether 8, 3 or no bytes follow, so the caller
        // can read a name block from there.
        EXPECT_EQ(stream->getPosition(), 44) << extra << " bytes after the state";
        // parseSettings does not read the name, so it stays "Keep".
        EXPECT_EQ(processor->getCurrentPresetName(), "Keep");
    }
}

TEST_F(ProcessorWrapperStateTest, DamagedBlobsNeverThrowAndLeaveAWorkingInstance)
{
    const auto good = join({ header(), state(50.0f, 1000.0f, 3.0f, 0.0f), nameBlock("Hall") });
    // The fixed seed gives the same damaged blobs on every run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto randomBytes = [&](size_t count) {
        Bytes bytes(count);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(byte(random));
        return bytes;
    };

    std::vector<Bytes> blobs;
    // Lengths run from 0 through the full size, so the whole good blob is included as well.
    for (size_t length = 0; length <= good.size(); ++length)
        blobs.emplace_back(good.begin(), good.begin() + static_cast<long>(length)); // every truncation
    // Each round adds random bytes of up to 99, a valid header with up to 89 random bytes, the
    // good blob with 1 to 20 extra bytes, and a copy with one byte flipped.
    for (int i = 0; i < 500; ++i)
    {
        blobs.push_back(randomBytes(static_cast<size_t>(i % 100)));
        blobs.push_back(join({ header(), randomBytes(static_cast<size_t>(i % 90)) }));
        blobs.push_back(join({ good, randomBytes(static_cast<size_t>(1 + i % 20)) }));
        auto flipped = good;
        // The offset is at least 12, so the header stays intact and the damage hits the state or
        // the name. The XOR value runs from 1 to 255 and is never 0, so the byte always changes.
        flipped[12 + static_cast<size_t>(i) % (flipped.size() - 12)] ^= static_cast<unsigned char>(1 + i % 255);
        blobs.push_back(flipped);
    }

    for (const auto& blob : blobs)
        EXPECT_NO_THROW(wrapper.setStateInformation(blob.data(), static_cast<int>(blob.size())));

    // After all the damage the good blob must still restore fully.
    EXPECT_TRUE(restore(good));
    EXPECT_EQ(processor->values(), (std::vector<float>{ 50.0f, 1000.0f, 3.0f, 0.0f }));
    EXPECT_EQ(processor->getCurrentPresetName(), "Hall");
}

TEST(ProcessorWrapperVersionTest, VersionCodes)
{
    PrivateUserFolders folders;
    auto processor = std::make_shared<TestProcessor>();
    // Each dotted part becomes one byte, starting at bits 16–23: "1.12" gives 0x0c in the second
    // byte, and parts that are not numbers give 0, as "x.2.y" gives 0x00000200.
    const std::pair<const char*, int> cases[] = {
        { "2.2.1", 0x00020201 }, { "3", 0x00030000 }, { "1.12", 0x00010c00 }, { "x.2.y", 0x00000200 }, { "", 0 },
    };
    for (const auto& [version, code] : cases)
        EXPECT_EQ(NamedTestWrapper(processor, "Test Reverb 2", version).getVersionCode(), code) << version;
}

TEST_F(ProcessorWrapperStateTest, ProgramsAreThePresetsAndWaitForARestoreToSettle)
{
    // The preset is exported with different values and the fixture values are put back, so
    // applying the program shows up in values()[0].
    processor->setValues(75.0f, 5000.0f, 0.0f, 0.0f);
    ASSERT_TRUE(processor->exportToPresetFile(processor->getUserPresetDirectory().getChildFile("Bright.xml"), true));
    processor->setValues(25.0f, 200.0f, 1.0f, 1.0f);
    // Rebuilding the preset tree makes the new file appear as a program.
    processor->updatePresetTree();

    ASSERT_EQ(wrapper.getNumPrograms(), 2); // the reset entry and the user preset
    EXPECT_EQ(wrapper.getProgramName(1), "Bright");
    // An index past the list gives an empty name rather than failing.
    EXPECT_EQ(wrapper.getProgramName(7), "");

    // A program change 150 ms after a restore is ignored, and one 250 ms after is applied, so the
    // guard lasts between the two.
    const auto now = juce::Time::getMillisecondCounter();
    wrapper.lastStateRestoreTime = now - 150;
    wrapper.setCurrentProgram(1);
    EXPECT_EQ(processor->values()[0], 25.0f);

    wrapper.lastStateRestoreTime = now - 250;
    wrapper.setCurrentProgram(1);
    EXPECT_EQ(wrapper.getCurrentProgram(), 1);
    EXPECT_EQ(processor->values()[0], 75.0f);

    // Every restore starts the guard, an accepted one or not.
    processor->setValues(25.0f, 200.0f, 1.0f, 1.0f);
    // The four junk bytes are refused, yet the program change right after is still ignored.
    wrapper.setStateInformation("junk", 4);
    wrapper.setCurrentProgram(1);
    EXPECT_EQ(processor->values()[0], 25.0f);
}

TEST(ProcessorWrapperProgramsTest, AProcessorWithoutPresetsHasNoProgramsAndAnEmptyName)
{
    PrivateUserFolders folders;
    auto processor = std::make_shared<TestProcessor>();
    NamedTestWrapper wrapper(processor);
    EXPECT_EQ(wrapper.getNumPrograms(), 0);
    EXPECT_EQ(wrapper.getCurrentProgram(), 0);
    EXPECT_EQ(wrapper.getProgramName(0), "");
    wrapper.lastStateRestoreTime = juce::Time::getMillisecondCounter() - 1000;
    // With no presets these calls must do nothing visible: the saved block that follows still
    // carries name length 0.
    wrapper.setCurrentProgram(1);
    wrapper.changeProgramName(0, "Name");

    juce::MemoryBlock block;
    wrapper.getStateInformation(block);
    ASSERT_EQ(block.getSize(), 12u + 44u + 8u + 4u);
    EXPECT_EQ(static_cast<const char*>(block.getData())[12 + 44 + 8], 0); // name length 0

    const auto bytes = join({ header(), state(10.0f, 100.0f, 2.0f, 1.0f), nameBlock("Ignored") });
    juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
    // The blob is accepted and its state applied, while its name is not checked.
    EXPECT_TRUE(wrapper.setParameterSettings(stream));
    EXPECT_EQ(processor->getParameterValue(0), 10.0f);
}
} // namespace
