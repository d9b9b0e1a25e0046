#pragma once

// Includes from the folders below, the framework's and generated headers: accepted.
#include "foundation/signals/Signal.h"
#include "processing/BaseAudioProcessor.h"
#include <juce_core/juce_core.h>
#include "FontAwesomeIcons.h"
