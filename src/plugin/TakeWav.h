#pragma once

#include "engine/VoiceSample.h"

#include <memory>

namespace sorvane::take
{
/** The take's whole audio (all samples of its 1 or 2 channels) as a 16-bit PCM WAV file at the take's rate with no
    metadata, in the framework's memory-block base-64 text (the byte count, a dot, then six bits a character).
    Empty when the take is not usable. Message thread. */
juce::String encodeWav (const ostvel::VoiceSample& take);

/** Makes the take saved in a project from its WAV text and its saved name, rate and bounds. The rate is used when
    above 0, else the file's. Saved bounds below 1 mean none were kept: then the whole audio becomes the trim and
    the steady stretch is searched. Null when the text is empty, not valid base-64 of that form, not audio any basic
    format reads, or too short for a take; the caller keeps its current take then. Message thread. */
std::shared_ptr<ostvel::VoiceSample> decodeSavedTake (const juce::String& text, const juce::String& name, double rate,
                                                      int trimStart, int trimLength, int steadyStart,
                                                      int steadyLength);
} // namespace sorvane::take
