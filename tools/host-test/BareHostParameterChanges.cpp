/*
 * Collects a block's parameter points in memory and serves them through the VST3 interfaces. `add`
 * finds or makes the queue of the parameter's id and appends the point there; a reader then walks
 * the queues, and the points in each, by index. `clear` drops the whole set before the next block
 * is filled.
 */
#include "BareHostParameterChanges.h"

#include <utility>

namespace torvikhost
{
namespace vst = Steinberg::Vst;

/** One parameter's points in a block. */
class BareHostParameterChanges::Queue : public BareHostUnknown<vst::IParamValueQueue>
{
public:
    explicit Queue (vst::ParamID idToUse) : BareHostUnknown (vst::IParamValueQueue_iid), id (idToUse) {}

    vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }

    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return Steinberg::kInvalidArgument;
        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, vst::ParamValue value,
                                            Steinberg::int32& index) override
    {
        // Points stay in the order they came, unsorted, and two at one offset are both kept.
        index = (Steinberg::int32) points.size();
        points.emplace_back (sampleOffset, value);
        return Steinberg::kResultOk;
    }

private:
    vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, vst::ParamValue>> points;
};

BareHostParameterChanges::BareHostParameterChanges() : BareHostUnknown (vst::IParameterChanges_iid) {}
// Defaulted here, where Queue is complete: the header only declares it, and unique_ptr needs the
// full type to delete one.
BareHostParameterChanges::~BareHostParameterChanges() = default;

void BareHostParameterChanges::add (vst::ParamID id, Steinberg::int32 sampleOffset, vst::ParamValue value)
{
    Steinberg::int32 index = 0;
    // `index` first receives the queue's place, then the point's; neither is used here.
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, value, index);
}

void BareHostParameterChanges::clear()
{
    // Destroys the queues, so pointers got from getParameterData or addParameterData end here.
    queues.clear();
}

Steinberg::int32 PLUGIN_API BareHostParameterChanges::getParameterCount()
{
    return (Steinberg::int32) queues.size();
}

vst::IParamValueQueue* PLUGIN_API BareHostParameterChanges::getParameterData (Steinberg::int32 index)
{
    return index >= 0 && index < getParameterCount() ? queues[(size_t) index].get() : nullptr;
}

vst::IParamValueQueue* PLUGIN_API BareHostParameterChanges::addParameterData (const vst::ParamID& id, Steinberg::int32& index)
{
    // One queue an id: adding for ids 7, 9 and 7 again leaves two queues, and the third call gets
    // index 0.
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->getParameterId() == id)
        {
            index = (Steinberg::int32) i;
            return queues[i].get();
        }
    index = (Steinberg::int32) queues.size();
    queues.push_back (std::make_unique<Queue> (id));
    return queues.back().get();
}
} // namespace torvikhost
