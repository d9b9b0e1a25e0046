/*
 * Provides half-to-even rounding, and fills a parameter's description and display text from its
 * fields and its virtual range and default getters.
 */
#include "processing/ProcessorParameter.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace zolt::audio
{
double nearestInteger(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;

    if (fraction > 0.5)
        return lower + 1.0;
    if (fraction < 0.5)
        return lower;
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (lower -3, fmod
    // -1) gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

ParameterDescription ProcessorParameter::getDescription() const
{
    ParameterDescription description;
    description.name = name;
    description.unit = unit;
    // The range comes from the typed subclass through the virtual getter, written straight into
    // the description's fields.
    getFloatParameterRange(description.minValue, description.maxValue);
    description.defaultValue = getDefaultValueAsFloat();
    description.decimals = decimals;
    description.scale = scale;
    description.discrete = discrete;
    description.valid = true;
    description.meta = meta;
    description.automatable = automatable;
    return description;
}

std::string ProcessorParameter::formatFloatValue(float value) const
{
    if (formatter)
        return formatter(value);

    // The classic locale keeps the '.' and leaves out digit grouping whatever the host's locale is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Negative decimals count as 0 for setprecision; 3.14159 with decimals 2 and unit "dB" gives
    // "3.14 dB".
    text << std::fixed << std::setprecision(std::max(decimals, 0)) << static_cast<double>(value) << ' ' << unit;
    return text.str();
}
} // namespace zolt::audio
