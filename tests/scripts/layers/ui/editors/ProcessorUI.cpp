// The editor base is no product editor: refused.
#include "product/TamberlynProcessor.h"
