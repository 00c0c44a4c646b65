#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace ostvel
{
/** The sampled take: a short recording (an audio file's first thirty seconds or a FREEZE of the output) that the
    voices and the drone play through their take readers.

    A take is built and analysed on the message thread and never changes once published; it crosses to the audio
    thread whole, as a shared pointer to a constant take. Every edit makes a new one. A take whose `steadyLength` is
    64 or less counts as empty everywhere.
*/
struct VoiceSample
{
    /** About -45 dBFS: anything quieter at the ends of a recording counts as silence. */
    static constexpr float silenceThreshold = 0.0056f;

    /** The fewest samples a take's sound may last, its trim margins included. */
    static constexpr int shortestSound = 256;

    /** The audio, 1 or 2 channels of floats, at `sampleRate`. */
    juce::AudioBuffer<float> audio;

    /** The take's own sample rate in Hz. */
    double sampleRate = 48000.0;

    /** The trimmed sound in samples; a `trimLength` of 0 means the whole audio. */
    int trimStart = 0;
    int trimLength = 0;

    /** The steady stretch inside the trimmed sound, in samples: the part the readers walk through. */
    int steadyStart = 0;
    int steadyLength = 0;

    /** The take's display name (the file name without its extension, or the FREEZE label). */
    juce::String name;

    /** The silence cut off at the start and at the end, in seconds. */
    double headSeconds = 0.0;
    double tailSeconds = 0.0;

    /** The level gain that brings the steady stretch to the common level (linear). */
    float gain = 1.0f;

    /** RMS of the steady stretch in dB (at least -100). */
    float rmsDb = 0.0f;

    /** True when the wanted level gain was beyond the +-18 dB limit. */
    bool gainClamped = false;

    //==================================================================================================================
    /** Copies all channels and samples of the source into `audio`, resizing it; a source marked clear gives a cleared
        buffer. Message thread. */
    void setAudio (const juce::AudioBuffer<float>& source);

    /** Finds the steadiest stretch of the trimmed sound (windowed RMS, highest mean over deviation) and stores it in
        `steadyStart` and `steadyLength`. Run on a take being built; message thread. */
    void findSteady();

    /** Measures the RMS of the mono mix over the steady stretch and sets `rmsDb`, `gain` and `gainClamped`. Digital
        silence changes nothing. Run on a take being built; message thread. */
    void measureLevel();

    /** The trim end: `trimStart` + `trimLength` when `trimLength` > 0, else the audio length. */
    int trimEnd() const noexcept { return trimLength > 0 ? trimStart + trimLength : audio.getNumSamples(); }

    /** True when the take has a steady stretch longer than 64 samples and audio to play. Any thread. */
    bool isUsable() const noexcept;

    //==================================================================================================================
    /** A take of `buffer` with automatic trim: the silence below about -45 dBFS is cut off both ends (keeping a
        20 ms margin), then the steady stretch and the level are measured. A buffer with more than two channels gives
        a mono take, two channels stay stereo. Returns null when nothing usable is left (no samples, no audible part,
        or fewer than 256 samples after the trim). Message thread. */
    static std::shared_ptr<VoiceSample> create (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                const juce::String& name);

    /** A take with given bounds (for saved takes and explicit trims): a copy of the audio with the trim and steady
        ranges clamped into it, then the level measured (no steady search). Returns null when the audio has fewer
        than 256 samples or no channel. Message thread. */
    static std::shared_ptr<VoiceSample> restore (const juce::AudioBuffer<float>& audio, double sampleRate,
                                                 const juce::String& name, int trimStart, int trimLength,
                                                 int steadyStart, int steadyLength);
};
} // namespace ostvel
