#pragma once

#include "engine/ReverberationEnums.h"
#include "engine/ReverberationParameterIds.h"
#include "processing/TypedProcessorParameter.h"

#include <string>
#include <vector>

namespace zolt::audio
{

// How a parameter of the engine's set stores its value.
enum class ParameterKind
{
    floatValue,                // TypedProcessorParameter<float>
    switchValue,               // BoolProcessorParameter
    algorithmChoice,           // TypedProcessorParameter<ReverbAlgorithm>
    earlyReflectionsTypeChoice // TypedProcessorParameter<EarlyReflectionsType>
};

// One parameter of the engine's set: everything a processor needs to declare it.
struct ParameterDefinition
{
    int id = -1;
    ParameterKind kind = ParameterKind::floatValue;
    std::string name;
    std::string unit;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
    int decimals = 0;
    int scale = 0;                        // 0 linear, 1 logarithmic (base 10)
    std::vector<std::string> choiceNames; // enumerations only; switches take "Off" and "On"
};

// The engine's parameter set in its two forms. The full form (93 parameters, ids 0 to 92) defines every
// id; the reduced form (56 parameters, ids 0 to 55) names id 12 "Stereo Spread" instead of "Spread",
// leaves the input equaliser (56 to 74) undefined and defines the panning ids 75 to 92 exactly as the
// full form does, for an owner that keeps them unregistered.
//
// The sub-processors (late reverbs, early reflections) declare the ids they read with the full form's
// definitions, so a value forwarded by id means the same thing on both sides.
namespace reverb_parameters
{

// Parameters a processor of this form registers: 56 (reduced) or 93 (full).
int getNumOfParameters(bool fullParameterSet);

// True when the form defines the id (every id 0 to 92 but 56 to 74 in the reduced form).
bool isDefined(int id, bool fullParameterSet);

// The definition of an id; throws std::out_of_range when the form does not define it.
const ParameterDefinition& getDefinition(int id, bool fullParameterSet = true);

// Sets a parameter object up from the definition of an id: name, unit, range, default and initial value,
// decimals and scale; enumerations and switches also get their value names. Throws std::out_of_range for
// an undefined id and std::logic_error when the object's type is not the definition's kind.
void define(TypedProcessorParameter<float>& parameter, int id, bool fullParameterSet = true);
void define(BoolProcessorParameter& parameter, int id, bool fullParameterSet = true);
void define(TypedProcessorParameter<ReverbAlgorithm>& parameter, int id, bool fullParameterSet = true);
void define(TypedProcessorParameter<EarlyReflectionsType>& parameter, int id, bool fullParameterSet = true);

} // namespace reverb_parameters
} // namespace zolt::audio
