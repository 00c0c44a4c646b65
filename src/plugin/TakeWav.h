#pragma once

#include "engine/VoiceSample.h"

#include <memory>

namespace sorvane::take
{
/** The take's whole audio (all samples of its 1 or 2 channels) as a 16-bit PCM WAV file at the take's rate with no
    metadata, in the framework's memory-block base-64 text (the byte count, a dot, then six bits a character).
    Empty when the take is not usable. Message thread. */
juce::String encodeWav (const ostvel::VoiceSample& take);

/** What reading the take saved in a project gave: the take, or a sentence saying why there is none. */
struct SavedTake
{
    std::shared_ptr<ostvel::VoiceSample> take;
    /** Empty when there is a take, or when the text was empty (no take was saved). */
    juce::String problem;
    /** With a take: it is not all that was saved, its audio was longer than a take keeps and was cut there. */
    bool cut = false;
    /** True when the take holds exactly the samples of the text, in their channels at their rate (a WAV file of
        savedSampleBits integer samples in 1 or 2 channels, at the take's rate, all of it read and nothing but its
        header beside the audio): the text is then the take's saved text as it stands. */
    bool textHoldsTheTake = false;
};

/** Makes the take saved in a project from its WAV text and its saved name, rate and bounds. The rate is used when
    above 0, else the file's. Saved bounds below 1 mean none were kept: then the whole audio becomes the trim and
    the steady stretch is searched. No take (and a sentence saying why) when the text is not valid base-64 of that
    form, its byte count is not what its characters hold, the bytes are not audio any basic format reads, its rate
    or its channels are beyond a take's, or it is too short for a take; the caller keeps its current take then. The
    audio is read as a dropped file's is (readTakeAudio), at the take's rate: audio longer than a take keeps is cut
    there, its saved bounds searched anew, and `cut` says so. Nothing is allocated by a size the text or the audio
    declares: the bytes are decoded as far as the characters go, and the audio read as far as the bytes go.
    Message thread. */
SavedTake readSavedTake (const juce::String& text, const juce::String& name, double rate, int trimStart,
                         int trimLength, int steadyStart, int steadyLength);

/** What the musician is told of a saved take that did not come back whole, naming where it was saved ("this
    project", a state file's path): that it could not be restored and why, or that only its first seconds came back.
    Empty when it came back whole, or none was saved. Any thread. */
juce::String notWholeSentence (const SavedTake& saved, const juce::String& savedIn);

/** readSavedTake's take alone: null when there is none. Message thread. */
std::shared_ptr<ostvel::VoiceSample> decodeSavedTake (const juce::String& text, const juce::String& name, double rate,
                                                      int trimStart, int trimLength, int steadyStart,
                                                      int steadyLength);
} // namespace sorvane::take
