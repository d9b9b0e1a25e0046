/*
 * Defines the group's pan and divergence parameters for each of three axes, finds a parameter from
 * its field index, and passes their current values to a Panning object to get per-channel gains.
 * Ids sit at fixed offsets from the group's first id, so field and id stay in step. The
 * vector-returning gains overload delegates to the one that fills a caller's vector.
 */
#include "engine/PanningParameters.h"

#include "engine/Panning.h"
#include "engine/ReverberationParameterSet.h"

#include <stdexcept>

namespace zolt::audio
{

PanningParameters::PanningParameters(int firstId_) : ParameterGroup(firstId_)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Axis a takes id firstId + leftRightPan + a; axis 2 takes firstId + leftRightPan + 2.
        reverb_parameters::define(pan[axis], firstId + reverb_parameters::leftRightPan + axis);
        reverb_parameters::define(divergence[axis], firstId + reverb_parameters::leftRightDivergence + axis);
    }
}

ProcessorParameter& PanningParameters::getParameter(int field)
{
    // Index arithmetic assumes the pan fields run consecutively from leftRightPan to bottomTopPan,
    // matching the constructor's layout.
    if (field >= reverb_parameters::leftRightPan && field <= reverb_parameters::bottomTopPan)
        return pan[static_cast<size_t>(field - reverb_parameters::leftRightPan)];
    if (field >= reverb_parameters::leftRightDivergence && field <= reverb_parameters::bottomTopDivergence)
        return divergence[static_cast<size_t>(field - reverb_parameters::leftRightDivergence)];
    // A field outside both ranges throws std::out_of_range rather than returning a parameter.
    throw std::out_of_range("Panning field");
}

std::vector<float> PanningParameters::getChannelGains(Panning& panning, float level) const
{
    std::vector<float> gains;
    // Each call makes a fresh vector, while the reference overload lets a caller reuse one.
    getChannelGains(panning, level, gains);
    return gains;
}

void PanningParameters::getChannelGains(Panning& panning, float level, std::vector<float>& gains) const
{
    panning.getChannelGains(level, pan[0].getAsFloatValue(), pan[1].getAsFloatValue(), pan[2].getAsFloatValue(),
                            divergence[0].getAsFloatValue(), divergence[1].getAsFloatValue(),
                            divergence[2].getAsFloatValue(), gains);
}

} // namespace zolt::audio
