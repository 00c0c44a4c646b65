#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace sorvane::params
{
/** What kind of framework parameter a row makes. */
enum class Kind
{
    real,    ///< AudioParameterFloat
    integer, ///< AudioParameterInt
    toggle,  ///< AudioParameterBool
    choice   ///< AudioParameterChoice
};

/** Which list a parameter belongs to: the patchable set, the two sky parameters that join it to make the patch
    list, or neither (kept only with the project). */
enum class PatchList
{
    patch,
    patchExtra,
    none
};

/** The choice list a choice parameter copies. */
enum class Choices
{
    none,
    weeks,
    orbit,
    wave,
    interval,
    transitBars,
    bendRange,
    mpeBend,
    destinations,
    wheelDestinations,
    fileBars,
    lfoShape,
    hull,
    neutral,
    noteDivision,
    temperament,
    rootNote,
    retroBars
};

/** The value-to-text function a parameter shows its value with; `framework` keeps the framework's own text. */
enum class Text
{
    framework,
    plain,
    signedValue,
    decibel,
    percentOrOff,
    secondsPerWave,
    noiseLevel,
    noiseTone,
    noiseRelease,
    noiseDensity,
    temperature,
    pitch,
    spread,
    noteName,
    grain,
    fileTune,
    slowRate,
    lfoRate,
    glide,
    wander,
    width,
    phase,
    envTime,
    tremoloRate,
    velocityCurve,
    frame
};

/** One parameter: its ID, display name, range (start, end, step, skew; a choice's range is its index range),
    default (a choice's default index, a bool's 0 or 1), choice list, value text, version hint and list. */
struct ParameterSpec
{
    const char* id;
    Kind kind;
    const char* name;
    float start, end, step, skew;
    float defaultValue;
    Choices choices;
    Text text;
    int version;
    PatchList list;
};

/** How many parameters the instrument has. */
inline constexpr int numParameters = 116;

/** The 116 parameters in creation order; a row's position is its flat index (the CC map and MIDI learn use it). */
extern const std::array<ParameterSpec, numParameters> parameterSpecs;

/** The seven anchor bias IDs in anchor order: Drift, Halo, Glass, Tide, Iron, Hollow, Flare. */
extern const std::array<const char*, 7> biasIds;

/** The IDs of one LFO's six parameters. */
struct LfoIds
{
    const char* dest;
    const char* depth;
    const char* rate;
    const char* sync;
    const char* phase;
    const char* shape;
};

/** The four LFOs' parameter IDs; LFO 1's carry no digit ("lfoDest"), the others insert theirs ("lfo2Dest"). */
extern const std::array<LfoIds, 4> lfoIds;

/** The choice texts of a list, as the parameter copies them. Message thread or any thread; allocates. */
juce::StringArray choiceTexts (Choices list);

/** The row of a parameter ID, or null when no parameter has that ID. */
const ParameterSpec* findParameter (const juce::String& id);

/** The flat index of a parameter ID, or -1. */
int parameterIndex (const juce::String& id);

/** Builds fresh parameter objects for all 116 rows in creation order. Called once per processor instance. */
juce::AudioProcessorValueTreeState::ParameterLayout layout();
} // namespace sorvane::params
