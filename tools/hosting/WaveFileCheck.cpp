#include "tools/hosting/WaveFileCheck.h"

#include <cstdint>

namespace zolt::hosting
{
namespace
{
constexpr std::uint32_t code(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8
           | std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

juce::String nameOf(std::uint32_t id)
{
    juce::String name;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto c = char((id >> shift) & 0xff);
        name += (c >= ' ' && c <= '~') ? c : '?';
    }
    return "'" + name + "'";
}

// A chunk that counts its entries: the count's offset in the chunk, the size before the entries and the size
// of one entry.
struct CountedChunk
{
    std::uint32_t id;
    const char* entries;
    std::int64_t countOffset, headerSize, entrySize;
};

constexpr CountedChunk countedChunks[] = {
    { code("cue "), "cue points", 0, 4, 24 },
    { code("smpl"), "sample loops", 28, 36, 24 },
};
} // namespace

bool checkWaveChunks(const juce::File& file, juce::String& problem)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return true; // the reader says that it cannot read the file
    const std::int64_t size = in.getTotalLength();
    if (size < 12)
        return true;

    const auto riff = std::uint32_t(in.readInt());
    const auto riffLength = std::uint32_t(in.readInt());
    if ((riff != code("RIFF") && riff != code("RF64")) || std::uint32_t(in.readInt()) != code("WAVE"))
        return true;

    // The reader walks the chunks of a RIFF file up to the end its header gives, those of an RF64 file (whose
    // header holds no length) up to the end of the file.
    const std::int64_t end = riff == code("RIFF") ? std::min<std::int64_t>(size, 8 + std::int64_t(riffLength)) : size;
    for (std::int64_t position = 12; position + 8 <= end;)
    {
        in.setPosition(position);
        const auto id = std::uint32_t(in.readInt());
        const auto length = std::int64_t(std::uint32_t(in.readInt()));
        const std::int64_t chunkEnd = position + 8 + length;

        if (id == code("data"))
        {
            if (chunkEnd > size)
                return true; // a file cut short: nothing follows its data
        }
        else if (chunkEnd > size)
        {
            problem = file.getFileName() + " is damaged: its " + nameOf(id) + " chunk at byte " + juce::String(position)
                      + " claims " + juce::String(length) + " bytes, beyond the end of the file ("
                      + juce::String(size) + " bytes)";
            return false;
        }

        for (const auto& counted : countedChunks)
        {
            if (id != counted.id || length < counted.countOffset + 4)
                continue;
            in.setPosition(position + 8 + counted.countOffset);
            const auto count = std::int64_t(std::uint32_t(in.readInt()));
            if (counted.headerSize + count * counted.entrySize > length)
            {
                problem = file.getFileName() + " is damaged: its " + nameOf(id) + " chunk counts " + juce::String(count)
                          + " " + counted.entries + " in " + juce::String(length) + " bytes";
                return false;
            }
        }
        position = chunkEnd + (length & 1);
    }
    return true;
}
} // namespace zolt::hosting
