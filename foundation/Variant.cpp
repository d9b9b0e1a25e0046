#include "foundation/Variant.h"

#include <cstdint>
#include <limits>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "binary forms are written in native byte order");

namespace zolt::variant_text
{
int parseInt(const std::string& text)
{
    return std::stoi(text);
}

unsigned int parseUnsigned(const std::string& text)
{
    // std::stoul reads 64 bits here; the value type has 32. Read wider, then check the 32-bit
    // range ourselves: a magnitude above 2^32 - 1 is out of range, a minus sign wraps ("-1" is
    // 4294967295), exactly as for a 32-bit unsigned long.
    const long long number = std::stoll(text);
    constexpr long long limit = std::numeric_limits<std::uint32_t>::max();
    if (number > limit || number < -limit)
        throw std::out_of_range("stoul");
    return static_cast<unsigned int>(number);
}

double parseDouble(const std::string& text)
{
    return std::stod(text);
}
} // namespace zolt::variant_text
