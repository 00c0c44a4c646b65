/*
 * Builds VST3 events in a vector that the plug-in reads back by index. Notes and program changes
 * are appended as zero-initialised events, and getEvent copies one out without removing it.
 * Nothing sorts by sample offset: events come out in the order they were added, so that order is
 * the caller's to keep.
 */
#include "BareHostEventList.h"

#include <pluginterfaces/vst/ivstmidicontrollers.h>

namespace torvikhost
{
namespace vst = Steinberg::Vst;

BareHostEventList::BareHostEventList() : BareHostUnknown (vst::IEventList_iid)
{
    // Up to 64 events fit without the audio thread allocating; clear() keeps the capacity for
    // later blocks.
    events.reserve (64);
}

void BareHostEventList::noteOn (Steinberg::int16 pitch, float velocity, Steinberg::int32 sampleOffset)
{
    vst::Event e {};
    e.type = vst::Event::kNoteOnEvent;
    e.sampleOffset = sampleOffset;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // In VST3, -1 means no note ID, so the matching note-off is found by pitch and channel.
    e.noteOn.noteId = -1;
    events.push_back (e);
}

void BareHostEventList::noteOff (Steinberg::int16 pitch, Steinberg::int32 sampleOffset)
{
    vst::Event e {};
    e.type = vst::Event::kNoteOffEvent;
    e.sampleOffset = sampleOffset;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = -1;
    events.push_back (e);
}

void BareHostEventList::programChange (int program, Steinberg::int32 sampleOffset)
{
    vst::Event e {};
    e.type = vst::Event::kLegacyMIDICCOutEvent;
    e.sampleOffset = sampleOffset;
    e.midiCCOut.controlNumber = (Steinberg::uint8) vst::kCtrlProgramChange;
    e.midiCCOut.channel = 0;
    // Seven bits keep the signed byte from going negative: 130 becomes 2.
    e.midiCCOut.value = (Steinberg::int8) (program & 0x7f);
    events.push_back (e);
}

Steinberg::int32 PLUGIN_API BareHostEventList::getEventCount()
{
    return (Steinberg::int32) events.size();
}

Steinberg::tresult PLUGIN_API BareHostEventList::getEvent (Steinberg::int32 index, vst::Event& e)
{
    if (index < 0 || index >= getEventCount())
        return Steinberg::kInvalidArgument;
    e = events[(size_t) index];
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostEventList::addEvent (vst::Event& e)
{
    events.push_back (e);
    return Steinberg::kResultOk;
}
} // namespace torvikhost
