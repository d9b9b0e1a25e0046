#pragma once

#include "processing/TypedProcessorParameter.h"

namespace zolt::audio
{

// What the engine's groups of parameters share (BandParameters, PanningParameters): numFields parameters with
// consecutive ids from the group's first id, the parameter of field f having the id first + f. The group
// defines them; its owner registers them (forEachParameter). Group provides getParameter (int field).
template <typename Group, int numFields>
class ParameterGroup
{
public:
    int getFirstId() const { return firstId; }

    // Calls f(id, ProcessorParameter&) for the group's parameters in id order.
    template <typename Function>
    void forEachParameter(Function&& f)
    {
        for (int field = 0; field < numFields; ++field)
            f(firstId + field, static_cast<Group&>(*this).getParameter(field));
    }

protected:
    explicit ParameterGroup(int first) : firstId(first) {}
    ~ParameterGroup() = default;

    ParameterGroup(const ParameterGroup&) = delete;
    ParameterGroup& operator=(const ParameterGroup&) = delete;

    const int firstId;
};

} // namespace zolt::audio
