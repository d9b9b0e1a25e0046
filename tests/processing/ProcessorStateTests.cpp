/*
 * Checks how a processor writes and reads its binary state: a 32-bit record count, then one id and
 * float value per record, optionally followed by a custom-data marker and named elements. Helpers
 * build these byte layouts by hand, wrap them in streams rewound to the start, and capture exactly
 * what saveState writes. Each test then compares bytes, parameter values, setParameter call counts
 * and listener notifications. The tests also cover truncated or hostile input. They check where
 * the stream position is left afterwards, so a caller can go on to read its own fields.
 */
#include "processing/ExampleProcessor.h"
#include "processing/ProcessorDataElement.h"

#include "foundation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace zolt::audio;
using zolt::audio::testing::ExampleProcessor;
using zolt::audio::testing::RecordingListener;
using zolt::files::MemoryStream;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Copies the raw in-memory bytes of the value, so ints and floats are stored in the host's own
// byte order, the same way the hand-written layouts in these tests expect.
void append(Bytes& bytes, const void* data, size_t size)
{
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

void appendInt(Bytes& bytes, std::int32_t value)
{
    append(bytes, &value, sizeof(value));
}
void appendFloat(Bytes& bytes, float value)
{
    append(bytes, &value, sizeof(value));
}

// The count is passed separately from the entries, so a test can announce more or fewer records
// than follow. For example, records(2, {{0, 40.0f}}) yields 4 + 8 = 12 bytes, while its count
// claims two records.
Bytes records(std::int32_t count, std::initializer_list<std::pair<std::int32_t, float>> entries)
{
    Bytes bytes;
    appendInt(bytes, count);
    for (const auto& [id, value] : entries)
    {
        appendInt(bytes, id);
        appendFloat(bytes, value);
    }
    return bytes;
}

// Writing leaves the position after the last byte, so the stream is rewound; otherwise loadState
// would start reading at the end.
std::shared_ptr<MemoryStream> streamOf(const Bytes& bytes)
{
    auto stream = std::make_shared<MemoryStream>(1024);
    stream->write(bytes.data(), static_cast<int>(bytes.size()));
    stream->setPosition(0);
    return stream;
}

// Captures the stream's whole written length. A failed saveState is reported through EXPECT_TRUE,
// but whatever was written is still returned.
Bytes bytesOf(BaseAudioProcessor& processor)
{
    auto stream = std::make_shared<MemoryStream>(1024);
    EXPECT_TRUE(processor.saveState(stream));
    const auto* data = static_cast<const std::uint8_t*>(stream->getDataPtr());
    return Bytes(data, data + stream->getLength());
}

// Keeps named blobs beside its parameters.
class ProcessorWithCustomData : public ExampleProcessor, public BaseCustomData
{
public:
    // Appends to the caller's vector rather than replacing it, and reports false when no blobs are
    // held.
    bool getCustomData(std::vector<ProcessorDataElement>& elements) override
    {
        elements.insert(elements.end(), blobs.begin(), blobs.end());
        return !blobs.empty();
    }

    // Replaces every blob with the loaded list. It counts calls so tests can tell whether
    // loadState ever reached the custom data.
    bool setCustomData(const std::vector<ProcessorDataElement>& elements) override
    {
        blobs = elements;
        ++setCustomDataCalls;
        return true;
    }

    // Builds the string from the data's pointer and length, so embedded NUL bytes survive. Index i
    // must be below blobs.size().
    std::string blobText(size_t i) const
    {
        const auto& data = *blobs[i].data;
        return std::string(reinterpret_cast<const char*>(data.getDataPtr()), static_cast<size_t>(data.getLength()));
    }

    // Owned blobs, filled by tests before saving and replaced by setCustomData on load.
    std::vector<ProcessorDataElement> blobs;
    int setCustomDataCalls = 0;
};

// Writes an element as a 32-bit name length, the name bytes, a 32-bit data length, then the data
// bytes. For example, ("first", "impulse") takes 4 + 5 + 4 + 7 = 20 bytes.
void appendElement(Bytes& bytes, const std::string& name, const std::string& data)
{
    appendInt(bytes, static_cast<std::int32_t>(name.size()));
    append(bytes, name.data(), name.size());
    appendInt(bytes, static_cast<std::int32_t>(data.size()));
    append(bytes, data.data(), data.size());
}

void appendMarker(Bytes& bytes)
{
    // Copies the marker at its own size, exactly as the processor compares it.
    const auto marker = BaseAudioProcessor::customDataMarker;
    append(bytes, &marker, sizeof(marker));
}
} // namespace

// Ids 0, 2 and 3 are set and id 4 keeps its default. Id 1 has no parameter, yet it is still
// written as a zero record so that ids stay contiguous.
TEST(ProcessorStateTest, SavesEveryIdUpToTheHighestWithGapsAsZero)
{
    ExampleProcessor processor;
    processor.setParameterValue(ExampleProcessor::mixId, 25.5f, nullptr, false);
    processor.setParameterValue(ExampleProcessor::programId, 3.0f, nullptr, false);
    processor.setParameterValue(ExampleProcessor::stepsId, -7.0f, nullptr, false);

    const Bytes expected{
        0x05, 0x00, 0x00, 0x00,                         // count
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCC, 0x41, // 0: 25.5
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 1: gap
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40, // 2: 3.0
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0xC0, // 3: -7.0
        0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 4: 0.0
    };
    EXPECT_EQ(bytesOf(processor), expected);

    // A processor with no parameters writes only a zero count, four bytes in all.
    BaseAudioProcessor empty;
    EXPECT_EQ(bytesOf(empty), (Bytes{ 0, 0, 0, 0 }));
}

TEST(ProcessorStateTest, RestoresIntoAnotherInstanceQuietlyAndThenSaysSettingsChanged)
{
    ExampleProcessor source;
    source.setParameterValue(ExampleProcessor::mixId, 12.5f, nullptr, false);
    source.setParameterValue(ExampleProcessor::programId, 0.0f, nullptr, false);
    source.setParameterValue(ExampleProcessor::freezeId, 1.0f, nullptr, false);

    ExampleProcessor target;
    std::vector<std::string> log;
    RecordingListener listener(log, "a");
    target.addListener(&listener);

    // The load applies every record quietly and then sends one settings notification, not one per
    // parameter.
    EXPECT_TRUE(target.loadState(streamOf(bytesOf(source))));
    EXPECT_EQ(bytesOf(target), bytesOf(source));
    EXPECT_EQ(log, (std::vector<std::string>{ "a settings" }));
    target.removeListener(&listener);
}

TEST(ProcessorStateTest, AppliesRecordsInStreamOrderAndStopsAfterThem)
{
    ExampleProcessor processor;
    // Ids 99, 1 and -5 have no parameter and are skipped. Only the records for ids 3, 0 and 3
    // reach setParameter, so there are three calls, and id 3 ends at 5.
    auto bytes = records(6, { { 3, 4.0f }, { 99, 1.0f }, { 1, 7.0f }, { -5, 2.0f }, { 0, 10.0f }, { 3, 5.0f } });
    // This trailing int must stay unread by loadState.
    appendInt(bytes, 0x12345678); // the caller's own field

    const auto stream = streamOf(bytes);
    EXPECT_TRUE(processor.loadState(stream));
    EXPECT_EQ(processor.getParameterValue(3), 5.0f) << "a repeated id ends with its last value";
    EXPECT_EQ(processor.getParameterValue(0), 10.0f);
    EXPECT_EQ(processor.setParameterCalls, 3) << "ids without a parameter are skipped";
    // 4 + 6 * 8 = 52 is the count plus six 8-byte records. The position stops there, right before
    // the caller's field.
    EXPECT_EQ(stream->getPosition(), 4 + 6 * 8);

    // Values equal to the current ones within half a display step change nothing.
    processor.mix.changed = false;
    EXPECT_TRUE(processor.loadState(streamOf(records(1, { { 0, 10.04f } }))));
    EXPECT_FALSE(processor.mix.changed);
}

TEST(ProcessorStateTest, HostileStatesStopAtTheLastWholeRecord)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool result;
        float mix;
        float steps;
        int calls;
    };

    // Announces two records but holds one whole record, then id 3 with only two of its four value
    // bytes.
    Bytes cutRecord = records(2, { { 0, 40.0f } });
    appendInt(cutRecord, 3);
    cutRecord.insert(cutRecord.end(), { 0x00, 0x00 });

    // Infinities and -1e20 come back clamped, which shows mix lies within 0 to 100 and steps
    // within -10 to 10. NaN still counts as a setParameter call, yet mix stays at its default of
    // 100. Failing cases keep every record read before the failure.
    const Case cases[] = {
        { "count beyond the records", records(1000, { { 0, 40.0f }, { 3, 4.0f } }), false, 40.0f, 4.0f, 2 },
        { "largest count, no records", records(std::numeric_limits<std::int32_t>::max(), {}), false, 100.0f, 0.0f,
          0 },
        { "record cut short", cutRecord, false, 40.0f, 0.0f, 1 },
        { "count cut short", Bytes{ 0x02, 0x00 }, false, 100.0f, 0.0f, 0 },
        { "empty stream", Bytes{}, false, 100.0f, 0.0f, 0 },
        { "negative count", records(-1, { { 0, 40.0f } }), false, 100.0f, 0.0f, 0 },
        { "no records", records(0, {}), true, 100.0f, 0.0f, 0 },
        { "NaN", records(2, { { 0, std::numeric_limits<float>::quiet_NaN() }, { 3, 2.0f } }), true, 100.0f, 2.0f,
          2 },
        { "infinities",
          records(2, { { 0, -std::numeric_limits<float>::infinity() },
                       { 3, std::numeric_limits<float>::infinity() } }),
          true, 0.0f, 10.0f, 2 },
        { "beyond the int range", records(1, { { 3, -1e20f } }), true, 100.0f, -10.0f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExampleProcessor processor;
        std::vector<std::string> log;
        RecordingListener listener(log, "a");
        processor.addListener(&listener);

        EXPECT_EQ(processor.loadState(streamOf(c.bytes)), c.result);
        EXPECT_EQ(processor.getParameterValue(ExampleProcessor::mixId), c.mix);
        EXPECT_EQ(processor.getParameterValue(ExampleProcessor::stepsId), c.steps);
        EXPECT_EQ(processor.setParameterCalls, c.calls);
        // Even a failed load ends with exactly one settings notification, so listeners see the
        // partly applied values.
        EXPECT_EQ(log, (std::vector<std::string>{ "a settings" })) << "views follow what was applied";
        processor.removeListener(&listener);
    }
}

TEST(ProcessorStateTest, OutOfRangeErrorsEndTheLoadWithoutTellingListeners)
{
    // A processor that claims an id its parameter list does not have.
    struct LyingProcessor : ExampleProcessor
    {
        // Claims id 7, so loadState tries to set a parameter that does not exist and gets an
        // out-of-range error.
        bool hasParameter(int id) override { return id == 7 || ExampleProcessor::hasParameter(id); }
    };
    LyingProcessor processor;
    std::vector<std::string> log;
    RecordingListener listener(log, "a");
    processor.addListener(&listener);

    // Id 0 is applied before the failing record and id 3 after it is never reached. The load
    // returns false and, unlike the truncation cases, no settings notification is sent.
    EXPECT_FALSE(processor.loadState(streamOf(records(3, { { 0, 30.0f }, { 7, 1.0f }, { 3, 3.0f } }))));
    EXPECT_EQ(processor.getParameterValue(0), 30.0f);
    EXPECT_EQ(processor.getParameterValue(3), 0.0f);
    EXPECT_TRUE(log.empty());
    processor.removeListener(&listener);
}

TEST(ProcessorStateTest, CustomDataTravelsAfterTheRecords)
{
    ProcessorWithCustomData source;
    // The second string holds an embedded NUL, so it is built with an explicit length of 3.
    const std::string first = "impulse", second{ "a\0b", 3 };
    source.blobs.emplace_back("first", first.data(), static_cast<int>(first.size()));
    // An empty element name is stored and restored like any other.
    source.blobs.emplace_back("", second.data(), static_cast<int>(second.size()));

    // The saved layout is the five default records, then the marker, then an element count of 2
    // and both elements in order.
    Bytes expected = records(5, { { 0, 100.0f }, { 1, 0.0f }, { 2, 2.0f }, { 3, 0.0f }, { 4, 0.0f } });
    appendMarker(expected);
    appendInt(expected, 2);
    appendElement(expected, "first", first);
    appendElement(expected, "", second);
    ASSERT_EQ(bytesOf(source), expected);

    ProcessorWithCustomData target;
    EXPECT_TRUE(target.loadState(streamOf(expected)));
    // Both elements come back in order, and the name and data bytes are unchanged.
    ASSERT_EQ(target.blobs.size(), 2u);
    EXPECT_EQ(target.blobs[0].name, "first");
    EXPECT_EQ(target.blobText(0), first);
    EXPECT_EQ(target.blobText(1), second);
}

TEST(ProcessorStateTest, BytesThatAreNotTheMarkerAreLeftForTheCaller)
{
    ProcessorWithCustomData processor;
    auto bytes = records(0, {});
    // Nine bytes that do not begin with the marker. loadState reads them to compare, then puts the
    // position back to 4 and never calls setCustomData.
    bytes.insert(bytes.end(), { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    const auto stream = streamOf(bytes);

    EXPECT_TRUE(processor.loadState(stream));
    EXPECT_EQ(stream->getPosition(), 4);
    EXPECT_EQ(processor.setCustomDataCalls, 0);

    // Fewer than eight bytes left: also put back.
    bytes = records(0, {});
    bytes.insert(bytes.end(), { 1, 2, 3 });
    const auto shortStream = streamOf(bytes);
    EXPECT_TRUE(processor.loadState(shortStream));
    EXPECT_EQ(shortStream->getPosition(), 4);
}

TEST(ProcessorStateTest, HostileCustomDataStopsAtTheLastWholeElement)
{
    // Builds zero records, the marker and an element count, then lets each case append its own raw
    // element bytes.
    const auto withElements = [](std::int32_t count, auto&& addElements)
    {
        Bytes bytes = records(0, {});
        appendMarker(bytes);
        appendInt(bytes, count);
        addElements(bytes);
        return bytes;
    };

    {
        SCOPED_TRACE("more elements announced than present");
        ProcessorWithCustomData processor;
        // A count of 1000 with one element present: the whole element is still handed to
        // setCustomData, while the load reports false.
        EXPECT_FALSE(
            processor.loadState(streamOf(withElements(1000, [](Bytes& b) { appendElement(b, "x", "yz"); }))));
        ASSERT_EQ(processor.blobs.size(), 1u);
        EXPECT_EQ(processor.blobText(0), "yz");
    }
    {
        SCOPED_TRACE("a data length far beyond the stream");
        ProcessorWithCustomData processor;
        EXPECT_FALSE(
            processor.loadState(streamOf(withElements(1,
                                                      [](Bytes& b)
                                                      {
                                                          // The one-byte name "n" is followed by a data length
                                                          // of INT32_MAX, far more than the stream holds, so
                                                          // no element is taken.
                                                          appendInt(b, 1);
                                                          b.push_back('n');
                                                          appendInt(b, std::numeric_limits<std::int32_t>::max());
                                                      }))));
        EXPECT_TRUE(processor.blobs.empty());
    }
    {
        // Names become the tags of elements in preset text, read as UTF-8.
        SCOPED_TRACE("names that are not well-formed UTF-8 or hold a NUL");
        // Each bad name follows a well-formed one. The load fails, and only the first element
        // reaches the blobs.
        for (const auto& name : { std::string("Gr\xF6\xDF"), std::string("x\xF0"), std::string("\xED\xA0\x80"),
                                        std::string("a\0b", 3) })
        {
            ProcessorWithCustomData processor;
            EXPECT_FALSE(processor.loadState(streamOf(withElements(2,
                                                                   [&name](Bytes& b)
                                                                   {
                                                                       appendElement(b, "Gr\xC3\xB6\xC3\x9F", "yz");
                                                                       appendElement(b, name, "uv");
                                                                   }))))
                << name;
            ASSERT_EQ(processor.blobs.size(), 1u) << name;
            EXPECT_EQ(processor.blobs[0].name, "Gr\xC3\xB6\xC3\x9F");
        }
    }
    {
        SCOPED_TRACE("a name length far beyond the stream");
        ProcessorWithCustomData processor;
        // The name length alone exceeds the stream, so nothing is stored.
        EXPECT_FALSE(processor.loadState(
            streamOf(withElements(1, [](Bytes& b) { appendInt(b, std::numeric_limits<std::int32_t>::max()); }))));
        EXPECT_TRUE(processor.blobs.empty());
    }
    {
        SCOPED_TRACE("negative lengths");
        ProcessorWithCustomData processor;
        // A negative name length escapes loadState as std::length_error rather than a false
        // result.
        EXPECT_THROW(processor.loadState(streamOf(withElements(1, [](Bytes& b) { appendInt(b, -1); }))),
                     std::length_error);
        EXPECT_THROW(processor.loadState(streamOf(withElements(1,
                                                               [](Bytes& b)
                                                               {
                                                                   // An empty name is accepted, but the negative data
                                                                   // length that follows throws in the same way.
                                                                   appendInt(b, 0);
                                                                   appendInt(b, -4);
                                                               }))),
                     std::length_error);
    }
}
