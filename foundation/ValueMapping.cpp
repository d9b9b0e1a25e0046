/*
 * Log axis mapping: value 100 gives coordinate 2, and coordinate 2 gives back 100.
 */
#include "foundation/ValueMapping.h"

#include <cmath>

namespace zolt
{

double LogarithmicValueMapping::forward(double value) const
{
    return std::log10(value);
}

double LogarithmicValueMapping::inverse(double coordinate) const
{
    return std::pow(10.0, coordinate);
}

} // namespace zolt
