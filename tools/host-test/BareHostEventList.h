#pragma once

// The notes the bare host hands the plug-in's process() call.

#include "BareHostUnknown.h"

#include <pluginterfaces/vst/ivstevents.h>

#include <vector>

namespace torvikhost
{
/** IEventList over a vector, filled and cleared by the host's audio thread between blocks. */
class BareHostEventList : public BareHostUnknown<Steinberg::Vst::IEventList>
{
public:
    BareHostEventList();

    void clear() { events.clear(); }
    void noteOn (Steinberg::int16 pitch, float velocity, Steinberg::int32 sampleOffset);
    void noteOff (Steinberg::int16 pitch, Steinberg::int32 sampleOffset);
    /** A MIDI program change on channel 1, as the VST3 carries one (a legacy MIDI controller event). */
    void programChange (int program, Steinberg::int32 sampleOffset);

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

private:
    std::vector<Steinberg::Vst::Event> events;
};
} // namespace torvikhost
