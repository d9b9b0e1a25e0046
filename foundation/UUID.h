#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zolt
{
// A 16-byte identifier. Text form: lower-case hexadecimal in groups 8-4-4-16, for example
// "1234abcd-0001-00ab-0001020304050607".
struct UUID
{
    constexpr UUID(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, const std::array<std::uint8_t, 8>& d4)
        : data1(d1), data2(d2), data3(d3), data4(d4)
    {
    }

    // Parses the text form. Dashes anywhere are ignored (so 8-4-4-4-12 parses too) and upper-case
    // digits are accepted. Throws std::out_of_range when the text is too short for a field to start,
    // std::invalid_argument when a field starts at the end of the text or with no hexadecimal digit.
    explicit UUID(const std::string& text);

    bool operator==(const UUID& other) const
    {
        return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 && data4 == other.data4;
    }
    bool operator!=(const UUID& other) const { return !(*this == other); }

    std::string to_string() const;

    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::array<std::uint8_t, 8> data4;
};

static_assert(sizeof(UUID) == 16);

namespace stock_uuids
{
inline constexpr UUID emptyUUID{ 0, 0, 0, {} };
}
} // namespace zolt
