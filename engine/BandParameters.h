#pragma once

#include "engine/ParameterGroup.h"
#include "engine/ReverberationParameterIds.h"
#include "processing/TypedProcessorParameter.h"

namespace zolt::audio
{

// The parameters of one five-band family of the engine's set: the decay shaping (first id 18), the output
// equaliser (37) or the input equaliser (56). Its 19 parameters have consecutive ids from the family's
// first id, in the order Low Cut, Low Shelf, Peak, High Shelf, High Cut, each band's fields in the order
// Enable, Frequency, level (Time or Gain), BandWidth, Slope where it has them. The constructor defines
// every parameter from the engine's definitions; the owner registers them (forEachParameter).
class BandParameters : public ParameterGroup<BandParameters, reverb_parameters::numBandFields>
{
public:
    struct CutBand
    {
        BoolProcessorParameter enable;
        TypedProcessorParameter<float> frequency;
        TypedProcessorParameter<float> slope;
    };

    struct ShelfBand
    {
        BoolProcessorParameter enable;
        TypedProcessorParameter<float> frequency;
        TypedProcessorParameter<float> level;
        TypedProcessorParameter<float> slope;
    };

    struct PeakBand
    {
        BoolProcessorParameter enable;
        TypedProcessorParameter<float> frequency;
        TypedProcessorParameter<float> level;
        TypedProcessorParameter<float> bandWidth;
        TypedProcessorParameter<float> slope;
    };

    // firstId: reverb_parameters::decayBands, outputEqualizer or inputEqualizer.
    explicit BandParameters(int firstId);

    // The parameter of a field (reverb_parameters::BandField); its id is getFirstId() + field.
    ProcessorParameter& getParameter(int field);

    CutBand lowCut;
    ShelfBand lowShelf;
    PeakBand peak;
    ShelfBand highShelf;
    CutBand highCut;
};

} // namespace zolt::audio
