#pragma once

#include <cstdint>

namespace zolt::audio
{
// What a processor reports about the timing of its output. The host bridge reports
// outputDelay + latency to the host and pads the output by outputDelay samples.
struct ProcessingInfo
{
    int reserved = 0;
    // Samples by which the output lags and may come out short at first.
    int outputDelay = 0;
    // Further latency in samples.
    int latency = 0;
    // Output samples per input sample.
    double sampleRateRatio = 1.0;
    std::int64_t reservedTail = 0;
};
} // namespace zolt::audio
