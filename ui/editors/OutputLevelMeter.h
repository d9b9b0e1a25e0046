#pragma once

#include "processing/AudioFormat.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/LevelMeter.h"

// The compact output level meter of the product editors and its scale: -60 to 0 dB full scale, peaks held for
// five seconds, a nearly transparent track through which the editor's background shows.
void setUpOutputLevelMeter(LevelMeter& meter, Axis& scale, const zolt::audio::AudioFormat& outputFormat);
