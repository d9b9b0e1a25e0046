#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace zolt::audio
{
// Everything a host or an editor needs to show one parameter.
struct ParameterDescription
{
    std::string name;
    std::string unit;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
    int decimals = 2;
    int scale = 0;
    bool discrete = false;
    // False in the description of an id without a parameter.
    bool valid = false;
    bool meta = false;
    bool automatable = true;
};

// A named processor parameter seen through float values. The concrete typed parameters decide how a float
// becomes the stored value; the value and the changed flag are atomics, every other field is written only
// while the owning processor is constructed.
class ProcessorParameter
{
public:
    enum Scale
    {
        linearScale = 0,
        logarithmicScale = 1
    };

    virtual ~ProcessorParameter() = default;

    virtual float getAsFloatValue() const = 0;
    virtual float getDefaultValueAsFloat() const = 0;
    virtual void setFromFloatValue(float value) = 0;
    virtual void getFloatParameterRange(float& minimum, float& maximum) const = 0;
    virtual int getNumOfDecimalPlaces() const { return decimals; }

    ParameterDescription getDescription() const;

    // The formatter's text when one is set, else the value with `decimals` digits after a '.', a blank
    // and the unit (the blank also when the unit is empty).
    std::string formatFloatValue(float value) const;

    std::string name;
    std::string unit;
    // linearScale or logarithmicScale (base 10); the host's normalisation follows it.
    int scale = linearScale;
    std::function<std::string(float)> formatter;
    // Display precision; also sets the change threshold of 0.5 * 10^-decimals.
    int decimals = 0;
    bool discrete = false;
    bool meta = false;
    bool automatable = true;
    // Set by every store; the owning engine reads and clears it when it applies pending changes.
    std::atomic<bool> changed{ false };
    // True while an editor gesture on the parameter is open.
    bool inGesture = false;
};

// The integer nearest to value, halves going to the even neighbour. NaN stays NaN and infinities stay
// infinite: callers clamp in double before converting to int.
double nearestInteger(double value);
} // namespace zolt::audio
