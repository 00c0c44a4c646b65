#pragma once

#include "engine/FilterLanes.h"
#include "engine/LadderFilter.h"
#include "engine/TakeReader.h"
#include "engine/Voice.h"
#include "engine/Voicing.h"
#include "engine/WaveTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace sorvane::engine
{
/** The number of voices. */
inline constexpr int numVoices = 24;
static_assert (numVoices == FilterLanes::voices && FilterLanes::stretch <= 64);

/** The order in which a free voice is searched for: from the middle of the stereo field outward. */
inline constexpr std::array<int, numVoices> voiceOrder { 11, 12, 10, 13, 9, 14, 8, 15, 7, 16, 6, 17,
                                                         5,  18, 4,  19, 3, 20, 2, 21, 1, 22, 0, 23 };

/** The voice engine: 24 voices, the state they share, the mono note stack and the airlock drone. Everything here
    runs on the audio thread except construction and prepare. */
struct Synth
{
    TakeReader droneReader; ///< the airlock drone's take player; its ratio is the drone ratio
    GrainWindows grainWindows; ///< the grain window values every take reader here shares
    LadderFilter droneLadderLeft, droneLadderRight;
    const ostvel::VoiceSample* droneTake = nullptr; ///< the take of the current block (null for none)
    bool droneOn = false;
    float droneGate = 0.0f;
    float droneGateStep = 1.0f / 1440.0f;
    float droneRatio = 1.0f;
    double droneEnergy = 0.0;

    int droneNote = -1;
    int rootNote = 48;
    float sampleTune = 0.0f;

    bool mpe = false;
    float velocityExponent = 1.0f;
    bool fileRetrig = false;
    float glideSeconds = 0.0f;
    float wander = 0.0f;
    float width = 1.0f;

    std::array<float, 12> temperamentOffsets {}; ///< semitones per pitch class above the root
    int temperamentRoot = 0;
    bool temperamentOn = false;

    std::array<float, 128> scalaCents {}; ///< the Scala tuning table in use: degree cents, the last used the period
    int scalaCount = 0;                   ///< its number of degrees (0: none)
    std::array<float, 128> scalaNotes {}; ///< semitone offset of every MIDI note from equal temperament
    int scalaRoot = -1;
    bool scalaOn = false;

    bool mono = false;
    int monoNote = -1;
    float monoVelocity = 0.8f;
    std::vector<int> monoStack; ///< held notes, oldest first
    int lastNote = -1;

    std::array<Voice, numVoices> voices;
    std::array<int, numVoices> voiceNotes;
    std::array<std::uint64_t, numVoices> voiceAges {};
    std::uint64_t ageCounter = 0;

    std::uint64_t newVoiceStamp = 0;
    float newVoiceGain = 1.0f;
    bool newVoiceGainOn = false;

    Voicing voicing;                                  ///< the ramped voicing the voices read
    std::array<float, numVoicingFields> increments {};
    KeptExp2 detuneExp2, pairExp2; ///< the shared detune and pair ratios' last exponents and values
    std::array<int, numVoicingFields> fieldSlots {}; ///< each voicingFields row's place among the Voicing's floats
    bool primed = false;

    double sampleRate = 48000.0;
    float driftPhase = 0.0f, swellPhase = 0.0f;

    float bendTarget = 0.0f;   ///< last global pitch bend, -1..1
    float bendSmoothed = 0.0f; ///< semitones
    float bendCoef = 1.0f;
    float bendRange = 2.0f;
    int currentChannel = 0;
    float mpeBendRange = 48.0f;

    FilterLanes lanes; ///< the voices' filter paths, run side by side
    std::array<Voicing, FilterLanes::stretch> stretchVoicings {};      ///< the ramped voicing of each sample of a stretch
    std::array<VoiceContext, FilterLanes::stretch> stretchContexts {}; ///< the shared modulation of each sample
    /** The envelope coefficients the voices share, one set per sample of the stretch (the voices run one after
        another through the stretch). */
    std::array<SharedEnvelopeCoefficients, FilterLanes::stretch> stretchEnvelopes {};
    std::array<std::uint64_t, numVoices> voiceEntered {};            ///< per voice, the samples it was not idle at
    /** Whether voices may run their fronts eight side by side (VoiceFronts); false runs every front sample by sample,
        with the same results (for comparing the two). */
    bool sideBySideFronts = true;

    std::array<float, 17> channelBends {};
    std::array<int, numVoices> voiceChannels {};
    std::array<float, numVoices> voiceMpeBend {};

    //==================================================================================================================
    /** Clears the tuning tables and sets the defaults; reserves the mono stack so it never grows on the audio thread
        (a note is held in it at most once). */
    Synth();

    /** Sets every rate for sampleRate (Hz; not positive or not finite falls back to 48000), seeds and tunes the
        voices, silences them and forgets the held notes, points them at wave0 and resets the drone. Allocates the
        shared grain windows; not on the audio thread. */
    void prepare (double newSampleRate, const WaveTable* wave0);

    /** Adds count samples of every voice and the drone into the first two channels of buffer from start, ramping
        the voicing to target over them. Audio thread. */
    void render (juce::AudioBuffer<float>& buffer, int start, int count, const Voicing& target) noexcept;

    /** The render of a stretch in which nothing sounds (no voice, no drone): moves the ramped voicing, the bend and
        the voice LFO phases on exactly as render would and returns true; false (having changed nothing) when
        anything sounds. Audio thread. */
    bool renderSilence (int count) noexcept;

    /** Starts a note (MIDI number, velocity after the curve, 0..1) on voice 0 in mono mode, or on the voice the
        voice order and the stealing rules choose. Returns the voice index. Audio thread. */
    int noteOn (int note, float velocity);

    /** Releases a note: mono returns to the newest held note; otherwise every voice playing it releases.
        Audio thread. */
    void noteOff (int note) noexcept;

    /** The voice a new poly note takes: the first idle one in voice order, else the earliest-started released one,
        else the earliest-started of all; ties go to the lower index. */
    int chooseVoice() const noexcept;

    /** Every sounding voice releases; voice notes, the mono stack and the mono note are cleared. Audio thread. */
    void releaseAll() noexcept;

    /** Lets go of every held note without touching the sound: the mono stack and the mono note are emptied, so no
        later release returns to a note held before (a kill silences the voices by its own fade). Audio thread; frees
        nothing (the stack keeps its room). */
    void forgetHeldNotes() noexcept;

    /** The grain length (ms, clamped to 20..200) of every take reader. Audio thread. */
    void setGrainMs (float milliseconds) noexcept;

    /** Two waves and their crossfade for every voice while Transit runs; null pointers end Transit. */
    void setTransitWaves (const WaveTable* a, const WaveTable* b, float mix) noexcept;

    /** Gives voice v the current MIDI channel and starts it at that channel's bend. */
    void assignChannel (int v) noexcept;

    /** The drone's pitch ratio from its note, the take root and the take tune (0 without a note). */
    void updateDroneRatio() noexcept;

    /** Every voice's and the drone's take for this block (null for none). Audio thread. */
    void setTake (const ostvel::VoiceSample* take) noexcept;

    /** Starts the airlock drone at the last note: ratio, reader reset with loop on, filters cleared, and every
        voice's take gate closing. Audio thread. */
    void engageDrone() noexcept;

    /** Stops the drone; its gate fades out over 30 ms. */
    void releaseDrone() noexcept;

    /** How many voices are not idle. */
    int activeVoices() const noexcept;
};

/** Maps a Scala tuning table (degree cents, the last used entry the period, count degrees) onto 128 semitone
    offsets from equal temperament, degree 0 on note 60 + the root's pitch class. Any thread; no allocation. */
void mapScala (const float* cents, int count, int root, std::array<float, 128>& notes) noexcept;
} // namespace sorvane::engine
