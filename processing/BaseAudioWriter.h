#pragma once

#include "foundation/signals/Signal.h"

namespace zolt::audio
{
// A sink that a processor hands each of its output blocks to, on its processing thread.
class BaseAudioWriter
{
public:
    virtual ~BaseAudioWriter() = default;

    virtual void write(const Signal32& block) = 0;
};
} // namespace zolt::audio
