#include "foundation/UUID.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace zolt
{
namespace
{
// std::stoul in base 16 of the field at [start, start + width); substr throws std::out_of_range for a
// start beyond the end, stoul std::invalid_argument for an empty or non-numeric field.
unsigned long readHexField(const std::string& digits, std::size_t start, std::size_t width)
{
    return std::stoul(digits.substr(start, width), nullptr, 16);
}
} // namespace

UUID::UUID(const std::string& text)
{
    std::string digits = text;
    digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());

    data1 = static_cast<std::uint32_t>(readHexField(digits, 0, 8));
    data2 = static_cast<std::uint16_t>(readHexField(digits, 8, 4));
    data3 = static_cast<std::uint16_t>(readHexField(digits, 12, 4));
    for (std::size_t k = 0; k < data4.size(); ++k)
        data4[k] = static_cast<std::uint8_t>(readHexField(digits, 16 + 2 * k, 2));
}

std::string UUID::to_string() const
{
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(8) << data1 << '-' << std::setw(4) << data2 << '-'
         << std::setw(4) << data3 << '-';
    for (const auto byte : data4)
        text << std::setw(2) << static_cast<unsigned>(byte);
    return text.str();
}
} // namespace zolt
