#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
class SorvaneProcessor;

namespace contentValues
{
/** A parameter's value in its own units, read without a lock; 0 when the processor has no such parameter. */
float raw (SorvaneProcessor& processor, const char* id);

/** Sets a label's or a button's text, without notification, only when it differs from the text shown. */
void setTextIfDifferent (juce::Label& label, const juce::String& text);
void setTextIfDifferent (juce::Button& button, const juce::String& text);

/** Writes an index (an integer in the parameter's own units) in one change gesture, so the history keeps one step
    (none when nothing changed). */
void writeIndex (juce::RangedAudioParameter& parameter, int index);
} // namespace contentValues
} // namespace sorvane
