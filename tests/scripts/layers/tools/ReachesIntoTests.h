#pragma once

// A shipped tool including a test's support file: refused.
#include "tests/ui/UiTestSupport.h"
