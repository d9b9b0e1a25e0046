/*
 * Builds the nineteen parameters of one five-band family and maps a field offset back to its
 * parameter. The constructor gives each field the id firstId plus the field's offset, and
 * getParameter answers by that same offset. The constructor's list and getParameter's cases must
 * therefore cover the same fields: a field present in only one of them would either have no id or
 * be unreachable by offset.
 */
#include "engine/BandParameters.h"

#include "engine/ReverberationParameterSet.h"

#include <stdexcept>

namespace zolt::audio
{

using namespace reverb_parameters;

// Ids follow the field offsets. With the decay family (first id 18), the low shelf's level is
// offset 5 and gets id 23. Registration with the processor is left to the owner, which walks the
// group afterwards.
BandParameters::BandParameters(int firstId_) : ParameterGroup(firstId_)
{
    define(lowCut.enable, firstId + lowCutEnable);
    define(lowCut.frequency, firstId + lowCutFrequency);
    define(lowCut.slope, firstId + lowCutSlope);
    define(lowShelf.enable, firstId + lowShelfEnable);
    define(lowShelf.frequency, firstId + lowShelfFrequency);
    define(lowShelf.level, firstId + lowShelfLevel);
    define(lowShelf.slope, firstId + lowShelfSlope);
    define(peak.enable, firstId + peakEnable);
    define(peak.frequency, firstId + peakFrequency);
    define(peak.level, firstId + peakLevel);
    define(peak.bandWidth, firstId + peakBandWidth);
    define(peak.slope, firstId + peakSlope);
    define(highShelf.enable, firstId + highShelfEnable);
    define(highShelf.frequency, firstId + highShelfFrequency);
    define(highShelf.level, firstId + highShelfLevel);
    define(highShelf.slope, firstId + highShelfSlope);
    define(highCut.enable, firstId + highCutEnable);
    define(highCut.frequency, firstId + highCutFrequency);
    define(highCut.slope, firstId + highCutSlope);
}

// field is the offset, not the full id. For the output equaliser (first id 37), the parameter with
// id 42 is getParameter(5), its low-shelf level. Any offset outside the nineteen cases throws
// std::out_of_range instead of returning a reference.
ProcessorParameter& BandParameters::getParameter(int field)
{
    switch (field)
    {
        case lowCutEnable:
            return lowCut.enable;
        case lowCutFrequency:
            return lowCut.frequency;
        case lowCutSlope:
            return lowCut.slope;
        case lowShelfEnable:
            return lowShelf.enable;
        case lowShelfFrequency:
            return lowShelf.frequency;
        case lowShelfLevel:
            return lowShelf.level;
        case lowShelfSlope:
            return lowShelf.slope;
        case peakEnable:
            return peak.enable;
        case peakFrequency:
            return peak.frequency;
        case peakLevel:
            return peak.level;
        case peakBandWidth:
            return peak.bandWidth;
        case peakSlope:
            return peak.slope;
        case highShelfEnable:
            return highShelf.enable;
        case highShelfFrequency:
            return highShelf.frequency;
        case highShelfLevel:
            return highShelf.level;
        case highShelfSlope:
            return highShelf.slope;
        case highCutEnable:
            return highCut.enable;
        case highCutFrequency:
            return highCut.frequency;
        case highCutSlope:
            return highCut.slope;
        default:
            throw std::out_of_range("Band field");
    }
}

} // namespace zolt::audio
