#pragma once

#include "processing/ProcessorParameter.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace zolt::audio
{
// The formatter of enumerations and switches: the name at the nearest integer of the value, or the
// translated "Invalid" outside the list.
std::function<std::string(float)> makeChoiceFormatter(std::vector<std::string> choiceNames);

// A parameter stored as T: float (clamped), int, bool or an enumeration (rounded to the nearest integer,
// halves to even, then clamped). Float and int parameters are set up by their owner in place; bool and
// enumeration parameters through initialize. The second argument only selects the instance.
template <typename T, typename Enable = void>
class TypedProcessorParameter : public ProcessorParameter
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, bool> ||
                      std::is_enum_v<T>,
                  "A processor parameter holds a float, an int, a bool or an enumeration");

public:
    TypedProcessorParameter() { discrete = !std::is_same_v<T, float>; }

    // Enumerations and switches: range 0 to the last choice (a switch with a single choice name stays at
    // false), default and value as given, and the choice formatter over a copy of the names.
    void initialize(const std::string& newName, const std::string& newUnit,
                    const std::vector<std::string>& choiceNames, T newDefault)
    {
        static_assert(std::is_enum_v<T> || std::is_same_v<T, bool>, "Only choice parameters are initialised");

        name = newName;
        unit = newUnit;
        if constexpr (std::is_same_v<T, bool>)
        {
            minValue = false;
            maxValue = choiceNames.size() != 1;
        }
        else
        {
            minValue = static_cast<T>(0);
            maxValue = static_cast<T>(static_cast<int>(choiceNames.size()) - 1);
        }
        defaultValue = newDefault;
        value.store(newDefault);
        formatter = makeChoiceFormatter(choiceNames);
    }

    float getAsFloatValue() const override { return toFloat(value.load()); }
    float getDefaultValueAsFloat() const override { return toFloat(defaultValue); }

    void getFloatParameterRange(float& minimum, float& maximum) const override
    {
        minimum = toFloat(minValue);
        maximum = toFloat(maxValue);
    }

    // Converts and stores, then sets `changed` (also when the value stays the same). A NaN changes nothing;
    // infinities and values beyond the int range clamp to the range.
    void setFromFloatValue(float newValue) override
    {
        if (std::isnan(newValue))
            return;

        value.exchange(fromFloat(newValue));
        changed.exchange(true);
    }

    std::atomic<T> value{ T{} };
    T defaultValue{};
    T minValue{};
    T maxValue{};

private:
    static float toFloat(T v)
    {
        if constexpr (std::is_enum_v<T>)
            return static_cast<float>(static_cast<int>(v));
        else if constexpr (std::is_same_v<T, bool>)
            return v ? 1.0f : 0.0f;
        else
            return static_cast<float>(v);
    }

    T fromFloat(float v) const
    {
        if constexpr (std::is_same_v<T, float>)
        {
            if (v < minValue)
                return minValue;
            if (v > maxValue)
                return maxValue;
            return v;
        }
        else
        {
            // Clamping happens in double, so only values inside the range are ever converted to int.
            const double rounded = nearestInteger(static_cast<double>(v));
            if constexpr (std::is_same_v<T, bool>)
                return rounded != 0.0 ? maxValue : minValue;
            else
            {
                if (rounded < static_cast<double>(minValue))
                    return minValue;
                if (rounded > static_cast<double>(maxValue))
                    return maxValue;
                return static_cast<T>(static_cast<int>(rounded));
            }
        }
    }
};

// An on/off switch whose texts are the translated "Off" and "On", translated once when it is set up.
class BoolProcessorParameter : public TypedProcessorParameter<bool>
{
public:
    using TypedProcessorParameter<bool>::initialize;

    void initialize(const std::string& newName, const std::string& newUnit, bool newDefault);
};
} // namespace zolt::audio
