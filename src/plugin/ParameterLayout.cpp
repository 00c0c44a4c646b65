/*
 * Holds the fixed table of the instrument's parameters and turns each row into a JUCE parameter
 * object. Control runs from layout(), which walks the table in order and has makeParameter choose
 * the object type by the row's kind, fetching choice texts and a value-to-text function on the
 * way. The lookups by ID read the same table, so a row's position, its ID and the parameter made
 * from it stay in step. Nothing here changes after start-up: the table and the two ID lists are
 * constants, and layout() returns new objects at each call.
 */
#include "plugin/ParameterLayout.h"

#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"
#include "plugin/Temperament.h"
#include "plugin/ValueTexts.h"
#include "sky/BuiltInWeeks.h"

#include <cmath>

namespace sorvane::params
{
namespace
{
/** The skew that puts 0.2 at the middle of the 0.02 .. 2 travel, in single precision. */
float skewForCentre02()
{
    // JUCE raises the linear proportion to the power of the skew, so the skew that brings a
    // proportion p to the middle is log(0.5) / log(p). Here p = (0.2 - 0.02) / (2 - 0.02) =
    // 0.0909, which gives about 0.289. The constant is worked out from the limits of the
    // tempLfoRate row: if either limit changes there, it has to be computed again.
    return std::log (0.5f) / std::log (0.09090909f);
}
} // namespace

// Rows are positional, so moving or inserting one shifts the flat index of every row after it, and
// a new row at the end leaves the others alone. The row count must match numParameters: one row
// too many does not compile, but one too few does, and leaves a zeroed last row with a null ID.
// Lookups go by ID because display names may repeat: "LFO Rate" is the name of both tempLfoRate
// and lfoRate. One skew comes from a function call, so the table may be filled only during static
// initialisation; static initialisers in other source files must not depend on it.
const std::array<ParameterSpec, numParameters> parameterSpecs { {
    { "week", Kind::choice, "Sky", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::weeks, Text::framework, 1, PatchList::patchExtra },
    { "gravity", Kind::real, "Gravity", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "orbit", Kind::choice, "Orbit", 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, Choices::orbit, Text::framework, 1, PatchList::patchExtra },
    { "wave", Kind::choice, "Wave", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::wave, Text::framework, 1, PatchList::patch },
    { "interval", Kind::choice, "Octave", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, Choices::interval, Text::framework, 1, PatchList::patch },
    { "pair", Kind::real, "Pair", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "tone", Kind::real, "Tone", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "space", Kind::real, "Space", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, Choices::none, Text::plain, 1, PatchList::patch },
    { "attack", Kind::real, "Attack", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "release", Kind::real, "Release", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "decay", Kind::real, "Decay", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "sustain", Kind::real, "Sustain", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "body", Kind::real, "Body", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::percentOrOff, 1, PatchList::patch },
    { "mono", Kind::toggle, "Mono", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "transit", Kind::toggle, "Transit", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "transitRate", Kind::real, "Transit Rate", 4.0f, 240.0f, 0.0f, 0.4f, 10.0f, Choices::none, Text::secondsPerWave, 1, PatchList::patch },
    { "transitSet", Kind::integer, "Transit Set", 0.0f, 511.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "transitSync", Kind::toggle, "Transit Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "transitBars", Kind::choice, "Transit Bars", 0.0f, 0.0f, 1.0f, 1.0f, 6.0f, Choices::transitBars, Text::framework, 1, PatchList::patch },
    { "crackle", Kind::real, "Noise Level", 0.0f, 0.4f, 0.0f, 1.0f, 0.0f, Choices::none, Text::noiseLevel, 1, PatchList::patch },
    { "whispTone", Kind::real, "Noise Tone", 0.0f, 1.0f, 0.0f, 1.0f, 0.55f, Choices::none, Text::noiseTone, 1, PatchList::patch },
    { "whispRelease", Kind::real, "Noise Release", 0.0f, 1.0f, 0.0f, 1.0f, 0.35f, Choices::none, Text::noiseRelease, 1, PatchList::patch },
    { "whispDensity", Kind::real, "Noise Density", 0.0f, 1.0f, 0.0f, 1.0f, 0.4f, Choices::none, Text::noiseDensity, 1, PatchList::patch },
    { "edge", Kind::real, "Edge", 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, Choices::none, Text::plain, 1, PatchList::patch },
    { "absorb", Kind::real, "Absorb", 0.0f, 1.0f, 0.0f, 1.0f, 0.35f, Choices::none, Text::plain, 1, PatchList::patch },
    { "level", Kind::real, "Level", -24.0f, 12.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::decibel, 1, PatchList::patch },
    { "temperature", Kind::real, "Temperature", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::temperature, 1, PatchList::patch },
    { "hold", Kind::toggle, "Hold", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::none },
    { "airlock", Kind::toggle, "Airlock", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::none },
    { "biasDrift", Kind::real, "Drift Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "biasHalo", Kind::real, "Halo Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "biasGlass", Kind::real, "Glass Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "biasTide", Kind::real, "Tide Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "biasIron", Kind::real, "Iron Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "biasHollow", Kind::real, "Hollow Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "biasFlare", Kind::real, "Flare Bias", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 1, PatchList::patch },
    { "bendRange", Kind::choice, "Bend Range", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, Choices::bendRange, Text::framework, 1, PatchList::none },
    { "autoKill", Kind::toggle, "Auto Kill", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, Choices::none, Text::framework, 1, PatchList::none },
    { "mpe", Kind::toggle, "MPE", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 2, PatchList::none },
    { "mpeSlideDest", Kind::choice, "MPE Slide Destination", 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, Choices::destinations, Text::framework, 2, PatchList::none },
    { "mpeBend", Kind::choice, "MPE Note Bend", 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, Choices::mpeBend, Text::framework, 2, PatchList::none },
    { "whispSync", Kind::toggle, "Noise Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "gate", Kind::toggle, "Gate", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "resonance", Kind::real, "Resonance", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "sampleLevel", Kind::real, "File Level", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "waveLevel", Kind::real, "Wave Level", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "pitch", Kind::real, "Pitch", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, Choices::none, Text::pitch, 1, PatchList::patch },
    { "detune", Kind::real, "Spread", -30.0f, 30.0f, 0.1f, 1.0f, 0.0f, Choices::none, Text::spread, 1, PatchList::patch },
    { "sampleRoot", Kind::integer, "Sung At", 24.0f, 96.0f, 0.0f, 1.0f, 60.0f, Choices::none, Text::noteName, 1, PatchList::patch },
    { "grainMs", Kind::real, "Grain", 20.0f, 200.0f, 1.0f, 1.0f, 60.0f, Choices::none, Text::grain, 1, PatchList::patch },
    { "fileBoost", Kind::toggle, "File Boost", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "muteWave", Kind::toggle, "Mute Wave", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "mutePair", Kind::toggle, "Mute Pair", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "muteFile", Kind::toggle, "Mute File", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "muteNoise", Kind::toggle, "Mute Noise", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "sampleTune", Kind::real, "File Tune", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, Choices::none, Text::fileTune, 1, PatchList::patch },
    { "tempLfoDepth", Kind::real, "LFO Intensity", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "tempLfoRate", Kind::real, "LFO Rate", 0.02f, 2.0f, 0.0f, skewForCentre02(), 0.25f, Choices::none, Text::slowRate, 1, PatchList::patch },
    { "tempLfoSync", Kind::toggle, "LFO Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "shimmer", Kind::real, "Shimmer", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, Choices::none, Text::plain, 1, PatchList::patch },
    { "retrograde", Kind::real, "Retrograde", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "retrogradeSolo", Kind::toggle, "Retrograde Only", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "fileRetrig", Kind::toggle, "File Retrig", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "hull", Kind::choice, "Texture Set", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::hull, Text::framework, 1, PatchList::patch },
    { "neutral", Kind::choice, "Gravity Rest", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::neutral, Text::framework, 1, PatchList::patch },
    { "lfoDest", Kind::choice, "LFO Destination", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::destinations, Text::framework, 1, PatchList::patch },
    { "lfoDepth", Kind::real, "LFO Intensity", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "lfoRate", Kind::real, "LFO Rate", 0.01f, 8.0f, 0.0f, 0.3f, 0.25f, Choices::none, Text::lfoRate, 1, PatchList::patch },
    { "lfoSync", Kind::toggle, "LFO Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "fileSync", Kind::toggle, "File Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "fileBars", Kind::choice, "File Bars", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, Choices::fileBars, Text::framework, 1, PatchList::patch },
    { "glide", Kind::real, "Glide", 0.0f, 2000.0f, 1.0f, 0.35f, 0.0f, Choices::none, Text::glide, 1, PatchList::patch },
    { "wander", Kind::real, "Wander", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::wander, 1, PatchList::patch },
    { "width", Kind::real, "Width", 0.0f, 1.5f, 0.0f, 1.0f, 1.0f, Choices::none, Text::width, 1, PatchList::patch },
    { "embers", Kind::toggle, "Embers", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "lfo2Dest", Kind::choice, "LFO 2 Destination", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::destinations, Text::framework, 1, PatchList::patch },
    { "lfo2Depth", Kind::real, "LFO 2 Intensity", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "lfo2Rate", Kind::real, "LFO 2 Rate", 0.01f, 8.0f, 0.0f, 0.3f, 0.25f, Choices::none, Text::lfoRate, 1, PatchList::patch },
    { "lfo2Sync", Kind::toggle, "LFO 2 Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "lfo3Dest", Kind::choice, "LFO 3 Destination", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::destinations, Text::framework, 1, PatchList::patch },
    { "lfo3Depth", Kind::real, "LFO 3 Intensity", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "lfo3Rate", Kind::real, "LFO 3 Rate", 0.01f, 8.0f, 0.0f, 0.3f, 0.25f, Choices::none, Text::lfoRate, 1, PatchList::patch },
    { "lfo3Sync", Kind::toggle, "LFO 3 Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "lfo4Dest", Kind::choice, "LFO 4 Destination", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::destinations, Text::framework, 1, PatchList::patch },
    { "lfo4Depth", Kind::real, "LFO 4 Intensity", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "lfo4Rate", Kind::real, "LFO 4 Rate", 0.01f, 8.0f, 0.0f, 0.3f, 0.25f, Choices::none, Text::lfoRate, 1, PatchList::patch },
    { "lfo4Sync", Kind::toggle, "LFO 4 Sync", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 1, PatchList::patch },
    { "lfoPhase", Kind::real, "LFO 1 Phase", 0.0f, 360.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::phase, 1, PatchList::patch },
    { "lfo2Phase", Kind::real, "LFO 2 Phase", 0.0f, 360.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::phase, 1, PatchList::patch },
    { "lfo3Phase", Kind::real, "LFO 3 Phase", 0.0f, 360.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::phase, 1, PatchList::patch },
    { "lfo4Phase", Kind::real, "LFO 4 Phase", 0.0f, 360.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::phase, 1, PatchList::patch },
    { "lfoShape", Kind::choice, "LFO 1 Shape", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::lfoShape, Text::framework, 2, PatchList::patch },
    { "lfo2Shape", Kind::choice, "LFO 2 Shape", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::lfoShape, Text::framework, 2, PatchList::patch },
    { "lfo3Shape", Kind::choice, "LFO 3 Shape", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::lfoShape, Text::framework, 2, PatchList::patch },
    { "lfo4Shape", Kind::choice, "LFO 4 Shape", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::lfoShape, Text::framework, 2, PatchList::patch },
    { "envDest", Kind::choice, "Env Destination", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::destinations, Text::framework, 2, PatchList::patch },
    { "envAmount", Kind::real, "Env Intensity", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::signedValue, 2, PatchList::patch },
    { "envAttack", Kind::real, "Env Attack", 0.001f, 10.0f, 0.0f, 0.3f, 0.05f, Choices::none, Text::envTime, 2, PatchList::patch },
    { "envDecay", Kind::real, "Env Decay", 0.005f, 20.0f, 0.0f, 0.3f, 0.8f, Choices::none, Text::envTime, 2, PatchList::patch },
    { "envSustain", Kind::real, "Env Sustain", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, Choices::none, Text::plain, 2, PatchList::patch },
    { "moonOn", Kind::toggle, "Moonbounce", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 2, PatchList::patch },
    { "moonTime", Kind::choice, "Moonbounce Time", 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, Choices::noteDivision, Text::framework, 2, PatchList::patch },
    { "moonFeedback", Kind::real, "Moonbounce Feedback", 0.0f, 0.95f, 0.0f, 1.0f, 0.35f, Choices::none, Text::plain, 2, PatchList::patch },
    { "moonMix", Kind::real, "Moonbounce Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, Choices::none, Text::plain, 2, PatchList::patch },
    { "moonPingPong", Kind::toggle, "Moonbounce Ping-Pong", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Choices::none, Text::framework, 2, PatchList::patch },
    { "pressureDest", Kind::choice, "Pressure Destination", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::destinations, Text::framework, 1, PatchList::patch },
    { "pressureAmount", Kind::real, "Pressure Amount", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "modWheelDest", Kind::choice, "Mod Wheel Destination", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, Choices::wheelDestinations, Text::framework, 1, PatchList::patch },
    { "modWheelAmount", Kind::real, "Mod Wheel Amount", -1.0f, 1.0f, 0.0f, 1.0f, 0.6f, Choices::none, Text::plain, 1, PatchList::patch },
    { "tremoloRate", Kind::real, "Tremolo Rate", 0.5f, 12.0f, 0.0f, 0.5f, 5.0f, Choices::none, Text::tremoloRate, 1, PatchList::patch },
    { "velocityCurve", Kind::real, "Velocity Curve", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::velocityCurve, 1, PatchList::patch },
    { "velocityToTone", Kind::real, "Velocity To Tone", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Choices::none, Text::plain, 1, PatchList::patch },
    { "temperament", Kind::choice, "Temperament", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::temperament, Text::framework, 1, PatchList::patch },
    { "temperRoot", Kind::choice, "Temperament Root", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Choices::rootNote, Text::framework, 1, PatchList::patch },
    { "retroBars", Kind::choice, "Retrograde Bars", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, Choices::retroBars, Text::framework, 1, PatchList::patch },
    { "frame", Kind::real, "Frame", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, Choices::none, Text::frame, 1, PatchList::patch },
} };

// Each entry must match the ID of a row in parameterSpecs letter for letter; the compiler does not
// check this, and a misspelt ID would only show up as a failed lookup at run time.
const std::array<const char*, 7> biasIds {
    "biasDrift", "biasHalo", "biasGlass", "biasTide", "biasIron", "biasHollow", "biasFlare"
};

// The columns follow the member order of LfoIds: dest, depth, rate, sync, phase, shape. Use these
// IDs rather than index arithmetic to reach an LFO's parameters, since its rows are not adjacent
// in parameterSpecs: the four phases and the four shapes stand in groups of their own, after the
// last LFO's dest, depth, rate and sync.
const std::array<LfoIds, 4> lfoIds { {
    { "lfoDest", "lfoDepth", "lfoRate", "lfoSync", "lfoPhase", "lfoShape" },
    { "lfo2Dest", "lfo2Depth", "lfo2Rate", "lfo2Sync", "lfo2Phase", "lfo2Shape" },
    { "lfo3Dest", "lfo3Depth", "lfo3Rate", "lfo3Sync", "lfo3Phase", "lfo3Shape" },
    { "lfo4Dest", "lfo4Depth", "lfo4Rate", "lfo4Sync", "lfo4Phase", "lfo4Shape" },
} };

namespace
{
// Collects the wave names by number, so that the choice index of the "wave" parameter is the same
// number waveName takes.
juce::StringArray waveNames()
{
    juce::StringArray names;
    // The count is written out here and not taken from a list, so a change in the number of waves
    // has to be made here as well, or the parameter will offer too few or too many.
    for (int i = 0; i < 9; ++i)
        names.add (waveName (i));
    return names;
}
} // namespace

// The position of a text is the parameter's value, so reordering a list changes what a stored
// index means. Lengthening one moves host automation too, because hosts work with index / (count -
// 1). In the five-entry octave list "+1 oct" is index 3, or 0.75; with a sixth entry 0.75 would
// land on 3.75 and round to index 4.
juce::StringArray choiceTexts (Choices list)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new Choices value that has no list yet.
    switch (list)
    {
        case Choices::weeks: return builtInWeekTitles();
        case Choices::orbit: return orbitNames();
        case Choices::wave: return waveNames();
        // The octave shift is the index minus 2: index 0 is two down, 2 is unison, 4 is two up.
        // The row's default index of 1 therefore starts the parameter at "-1 oct", not at unison.
        case Choices::interval: return { "-2 oct", "-1 oct", "unison", "+1 oct", "+2 oct" };
        case Choices::transitBars: return transitBarNames();
        // The texts are made from the bendRanges table itself with the unit added, so there is no
        // second list of numbers to keep in step. The MPE bend and file bar lists work the same
        // way with their own tables.
        case Choices::bendRange: return suffixedNames (bendRanges, " st");
        case Choices::mpeBend: return suffixedNames (mpeBendRanges, " st");
        case Choices::destinations: return destinationNames();
        case Choices::wheelDestinations: return wheelDestinationNames();
        case Choices::fileBars: return suffixedNames (fileBarLengths, " bars");
        case Choices::lfoShape: return lfoShapeNames();
        case Choices::hull: return { "ORIGINAL", "WIDE" };
        case Choices::neutral: return { "HOLLOW", "BLEND" };
        case Choices::noteDivision: return noteDivisionNames();
        case Choices::temperament: return temperamentNames();
        case Choices::rootNote: return rootNoteNames();
        // Each step doubles the length, 2^(index - 1) bars: index 0 is half a bar, the default
        // index 1 is one bar and index 3 is four bars.
        case Choices::retroBars: return { "1/2 bar", "1 bar", "2 bars", "4 bars" };
        // Rows that are not choices carry this value. It falls out of the switch to the empty
        // list, which would leave a choice parameter with nothing to choose from, so a choice row
        // must name a real list.
        case Choices::none: break;
    }
    return {};
}

// Compares the ID with each row in turn and is case-sensitive. The pointer leads into the constant
// table, so it stays valid for the life of the program and the caller must not delete it. No row
// has an empty ID, so an empty string gives null.
const ParameterSpec* findParameter (const juce::String& id)
{
    for (const auto& spec : parameterSpecs)
        if (id == spec.id)
            return &spec;
    return nullptr;
}

// Does the same search as findParameter but gives the position: "week" is 0, "gravity" is 1 and
// the last row, "frame", is 115. Test for -1 before using the result as an array index, as the
// cast to size_t would turn it into a huge number.
int parameterIndex (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterSpecs[(size_t) i].id)
            return i;
    return -1;
}

namespace
{
// Gives the value-to-text function for a float parameter. An empty result is a normal answer and
// means that the framework's own text is kept, so callers must test it before use.
ValueText valueTextFor (Text text)
{
    switch (text)
    {
        // These first three are calls that build a function, while the cases below name a function
        // directly. makeParameter does not come here for these three, since it uses the copies
        // layout() has already made; the cases keep this mapping whole for other callers.
        case Text::plain: return plainText();
        case Text::signedValue: return signedText();
        case Text::decibel: return decibelText();
        case Text::percentOrOff: return percentOrOffText;
        case Text::secondsPerWave: return secondsPerWaveText;
        case Text::noiseLevel: return noiseLevelText;
        case Text::noiseTone: return noiseToneText;
        case Text::noiseRelease: return noiseReleaseText;
        case Text::noiseDensity: return noiseDensityText;
        case Text::temperature: return temperatureText;
        case Text::pitch: return pitchText;
        case Text::spread: return spreadText;
        case Text::grain: return grainText;
        case Text::fileTune: return fileTuneText;
        case Text::slowRate: return slowRateText;
        case Text::lfoRate: return lfoRateText;
        case Text::glide: return glideText;
        case Text::wander: return wanderText;
        case Text::width: return widthText;
        case Text::phase: return phaseText;
        case Text::envTime: return envTimeText;
        case Text::tremoloRate: return tremoloRateText;
        case Text::velocityCurve: return velocityCurveText;
        case Text::frame: return frameText;
        // The note name form belongs to integer parameters, whose text function takes an int, so
        // makeParameter attaches it in its integer branch. On a float row it would have no effect
        // and the framework's text would appear.
        case Text::noteName:
        case Text::framework: break;
    }
    return {};
}

// Builds one parameter from its row; the caller owns the result. The three text functions are
// passed in so that they are not built again for each row that uses them, and they are read only
// for rows of kind real.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec,
                                                           const ValueText& plain,
                                                           const ValueText& signedValue,
                                                           const ValueText& decibel)
{
    // The version hint goes into the ID object and is separate from the row order: the MPE rows
    // carry 2 while rows on both sides of them carry 1. JUCE uses the hint when it orders
    // parameters for Audio Unit hosts, so the hint of an existing row should not be changed
    // lightly.
    const juce::ParameterID id { spec.id, spec.version };

    switch (spec.kind)
    {
        case Kind::real:
        {
            // A step of 0 leaves the value continuous. A skew below 1 gives the low end more of
            // the travel: lfoRate runs from 0.01 to 8 with skew 0.3, so its middle is 0.01 + 7.99
            // * 0.5^(1 / 0.3), or about 0.80 rather than 4.
            juce::NormalisableRange<float> range { spec.start, spec.end, spec.step, spec.skew };
            auto attributes = juce::AudioParameterFloatAttributes {};
            ValueText text;
            if (spec.text == Text::plain)
                text = plain;
            else if (spec.text == Text::signedValue)
                text = signedValue;
            else if (spec.text == Text::decibel)
                text = decibel;
            else
                text = valueTextFor (spec.text);
            // Without a function the attributes stay as they are and JUCE writes the number
            // itself, as for "resonance". Only the direction from value to text is set here, so
            // text typed into a host is read by JUCE's default parser, which takes the leading
            // number.
            if (text)
                attributes = attributes.withStringFromValueFunction (text);
            return std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue, attributes);
        }
        // Integer rows use only their start, end and default. Step and skew are not passed on, so
        // their travel is linear in whole numbers, and the three floats must hold whole numbers
        // because the casts drop any fraction.
        case Kind::integer:
        {
            auto attributes = juce::AudioParameterIntAttributes {};
            // Of the two integer rows, sampleRoot shows a note name and transitSet keeps the plain
            // number.
            if (spec.text == Text::noteName)
                attributes = attributes.withStringFromValueFunction (noteNameText);
            return std::make_unique<juce::AudioParameterInt> (id,
                                                              spec.name,
                                                              (int) spec.start,
                                                              (int) spec.end,
                                                              (int) spec.defaultValue,
                                                              attributes);
        }
        case Kind::toggle:
            // The default is a float in the table, so it is compared with the midpoint: 1.0 gives
            // on, as for autoKill, and 0.0 gives off.
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f);
        case Kind::choice:
            // The range comes from the length of the list, which is why choice rows carry 0 for
            // both start and end. The default is an index and must lie inside the list:
            // transitBars starts at 6, so its list needs at least seven entries.
            return std::make_unique<juce::AudioParameterChoice> (id,
                                                                 spec.name,
                                                                 choiceTexts (spec.choices),
                                                                 (int) spec.defaultValue);
    }
    // Each of the four kinds returns above, so only a value outside the enum gets here, and the
    // result is then null.
    return {};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    // The three common forms are made once and shared by every parameter that shows them.
    const auto plain = plainText();
    const auto signedValue = signedText();
    const auto decibel = decibelText();

    // The layout owns the parameters until the value tree state takes them over. It holds unique
    // pointers, so it can be moved but not copied, and a second processor needs its own call.
    juce::AudioProcessorValueTreeState::ParameterLayout result;
    // The order of adding is the order in which the processor numbers its parameters, so this loop
    // must follow the table without skipping or sorting for a row's position to serve as its flat
    // index.
    for (const auto& spec : parameterSpecs)
        result.add (makeParameter (spec, plain, signedValue, decibel));
    return result;
}
} // namespace sorvane::params
