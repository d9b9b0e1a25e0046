#pragma once

#include <array>
#include <atomic>
#include <ostream>

namespace zolt
{
// The text of an exception that block processing caught, held in place on the audio thread (no allocation,
// no lock, no console output there) until the message thread writes it out. While one waits, later ones are
// only counted.
class ProcessingErrorReport
{
public:
    // Audio thread.
    void record(const char* text) noexcept;

    // Message thread: writes the waiting text as it was thrown, then a line for those that came meanwhile.
    void writePending(std::ostream& out);

private:
    enum : int
    {
        empty,
        filling,
        full
    };

    std::array<char, 512> text{};
    std::atomic<int> state{ empty };
    std::atomic<int> dropped{ 0 };
};
} // namespace zolt
