// One of the product's two editors, which show the product's processors: accepted.
#include "product/TamberlynProcessor.h"
