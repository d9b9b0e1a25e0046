#pragma once

#include "engine/ParameterGroup.h"
#include "engine/ReverberationParameterIds.h"
#include "processing/TypedProcessorParameter.h"

#include <array>
#include <vector>

namespace zolt::audio
{

class Panning;

// The six panning parameters of one signal path of the engine's set: the dry path (first id 75), the late
// reverb (81) or the early reflections (87). Ids first + 0 to 2 are the pans, first + 3 to 5 the
// divergences, each over the axes Left/Right, Back/Front, Bottom/Top. The constructor defines them from
// the engine's definitions; the owner registers them (forEachParameter) or, in the engine's reduced set,
// keeps them unregistered at their defaults.
class PanningParameters : public ParameterGroup<PanningParameters, reverb_parameters::numPanningFields>
{
public:
    // firstId: reverb_parameters::dryPanning, reverbPanning or earlyReflectionsPanning.
    explicit PanningParameters(int firstId);

    // The parameter of a field (reverb_parameters::PanningField); its id is getFirstId() + field.
    ProcessorParameter& getParameter(int field);

    // panning.getChannelGains of the level with the current pans and divergences.
    std::vector<float> getChannelGains(Panning& panning, float level) const;
    void getChannelGains(Panning& panning, float level, std::vector<float>& gains) const;

    std::array<TypedProcessorParameter<float>, 3> pan;        // by axis: 0 x, 1 y, 2 z
    std::array<TypedProcessorParameter<float>, 3> divergence; // by axis
};

} // namespace zolt::audio
