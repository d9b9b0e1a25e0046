#pragma once

#include "plugin/ProcessorWrapper.h"

#include <memory>

// The host bridge of Tamberlyn Basic 2: the product's names, plug-in code 'TQRX', version 2.2.1 and one
// stereo input and output bus; at most two channels a side.
class TamberlynBasicWrapper : public zolt::ProcessorWrapper
{
public:
    explicit TamberlynBasicWrapper(std::shared_ptr<zolt::audio::BaseAudioProcessor> processorToWrap);
    ~TamberlynBasicWrapper() override;
};
