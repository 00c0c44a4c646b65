#pragma once

// The parameter changes the bare host hands the plug-in's process() call.

#include "BareHostUnknown.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <vector>

namespace torvikhost
{
/** IParameterChanges: one queue a parameter, each a list of points (sample offset, value). Filled and cleared by the
    host's audio thread between blocks. */
class BareHostParameterChanges : public BareHostUnknown<Steinberg::Vst::IParameterChanges>
{
public:
    BareHostParameterChanges();
    ~BareHostParameterChanges() override;

    /** Adds a point to the parameter's queue. */
    void add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
    void clear();

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

private:
    class Queue;
    std::vector<std::unique_ptr<Queue>> queues;
};
} // namespace torvikhost
