#pragma once

// The ground layer including from the user interface: refused.
#include "ui/widgets/LevelMeter.h"
