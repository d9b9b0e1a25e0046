#pragma once

#include "processing/AudioFormat.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/LevelMeter.h"

// The compact output level meter of the product editors and its scale: -60 to 0 dB full scale, peaks held for
// five seconds, a nearly transparent track through which the editor's background shows.
void setUpOutputLevelMeter(LevelMeter& meter, Axis& scale, const zolt::audio::AudioFormat& outputFormat);

// What an editor's destructor does before its meter goes. formatChanged reaches the meter from the processor's
// notifications: they stop first. Then the meter leaves the processor's writer list; once that returns, the
// audio thread no longer writes to it.
template <typename Processor>
void detachOutputLevelMeter(zolt::audio::ProcessorUI& editor, Processor& processor, LevelMeter& meter)
{
    editor.getProcessor()->removeListener(&editor);
    processor.removeLevelAnalyzerOutput(&meter);
}
