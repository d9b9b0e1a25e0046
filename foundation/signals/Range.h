#pragma once

namespace zolt::types
{

// A pair (start, end) of values, start being the lower end: the span of an axis or a meter.
template <typename T>
class Range
{
public:
    constexpr Range() noexcept = default;
    constexpr Range(T start, T end) noexcept : start(start), end(end) {}

    constexpr T getStart() const noexcept { return start; }
    constexpr T getEnd() const noexcept { return end; }
    constexpr T getLength() const noexcept { return end - start; }

    void setStart(T newStart) noexcept { start = newStart; }
    void setEnd(T newEnd) noexcept { end = newEnd; }

    constexpr bool operator==(const Range& other) const noexcept { return start == other.start && end == other.end; }
    constexpr bool operator!=(const Range& other) const noexcept { return ! (*this == other); }

private:
    T start {};
    T end {};
};

} // namespace zolt::types
