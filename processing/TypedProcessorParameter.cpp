#include "processing/TypedProcessorParameter.h"

#include "foundation/Localization.h"

namespace zolt::audio
{
std::function<std::string(float)> makeChoiceFormatter(std::vector<std::string> choiceNames)
{
    return [names = std::move(choiceNames)](float value) -> std::string
    {
        // Tested in double, so NaN and values beyond the int range read as invalid instead of converting.
        const double index = nearestInteger(static_cast<double>(value));
        if (index >= 0.0 && index < static_cast<double>(names.size()))
            return names[static_cast<size_t>(index)];
        return zolt::localization::translate("Invalid");
    };
}

void BoolProcessorParameter::initialize(const std::string& newName, const std::string& newUnit, bool newDefault)
{
    initialize(newName, newUnit, { zolt::localization::translate("Off"), zolt::localization::translate("On") },
               newDefault);
}
} // namespace zolt::audio
