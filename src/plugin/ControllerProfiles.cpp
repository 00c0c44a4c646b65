/*
 * Holds the controller numbers of known keyboards as constant data and translates between a row's
 * index and its name. CcMap::selectProfile reads a row's binds from the front, stops at the first
 * empty one and hands each parameter ID to its lookup; an ID answered with -1 is skipped. The row
 * index is what CcMap keeps as profileIndex, while find turns a name back into that index, so both
 * the order of the rows and their names matter to other code.
 */
#include "plugin/ControllerProfiles.h"

namespace sorvane::profiles
{
// A new row belongs at the end, with numProfiles raised: find returns a literal 3, which a row
// inserted earlier would make wrong. Binds left out of a row take Bind's defaults, -1 and null,
// and these end the walk in selectProfile; the Hydrasynth row fills all 13 places and ends with
// the array. Controller 16 is lfoRate in row 2, attack in row 3 and tone in row 6, so rows cannot
// be stacked, and selectProfile restores the saved slots between them. Within a row no controller
// or parameter repeats; with a repeat, the later bind would win.
const std::array<ControllerProfile, numProfiles> table { {
    { "none", "No keyboard profile. Controls answer only to what you assign yourself.", {} },
    { "Prophet Rev2",
      "Cutoff and resonance to TONE and RESONANCE, the amp envelope to ATTACK, DECAY, SUSTAIN and RELEASE, OSC MIX to "
      "BINARY STAR, noise to SOLAR WIND, glide to GLIDE. Set the Rev2's MIDI Param Send to CC.",
      { { { 102, "tone" },
          { 103, "resonance" },
          { 118, "attack" },
          { 119, "decay" },
          { 75, "sustain" },
          { 76, "release" },
          { 28, "pair" },
          { 29, "crackle" },
          { 23, "glide" } } } },
    { "DeepMind 6 / 12",
      "Cutoff and resonance to TONE and RESONANCE, the VCA envelope to ATTACK, DECAY, SUSTAIN and RELEASE, OSC 2 to "
      "BINARY STAR, noise to SOLAR WIND, LFO 1 rate to the LFO, LFO 1 delay to its intensity (the DeepMind has no LFO "
      "depth control), portamento to GLIDE, unison detune to DETUNE. Set the DeepMind's MIDI-CTRL to CC.",
      { { { 29, "tone" },
          { 30, "resonance" },
          { 37, "attack" },
          { 39, "decay" },
          { 40, "sustain" },
          { 41, "release" },
          { 26, "pair" },
          { 27, "crackle" },
          { 16, "lfoRate" },
          { 17, "lfoDepth" },
          { 5, "glide" },
          { 28, "detune" } } } },
    { "minilogue / xd / prologue",
      "Cutoff and resonance to TONE and RESONANCE, the amp EG to ATTACK, DECAY, SUSTAIN and RELEASE, VCO 1 and 2 to "
      "WAVES and BINARY STAR, noise (the multi engine on the xd and prologue) to SOLAR WIND, the LFO's rate and depth "
      "to the LFO.",
      { { { 43, "tone" },
          { 44, "resonance" },
          { 16, "attack" },
          { 17, "decay" },
          { 18, "sustain" },
          { 19, "release" },
          { 39, "waveLevel" },
          { 40, "pair" },
          { 33, "crackle" },
          { 24, "lfoRate" },
          { 26, "lfoDepth" } } } },
    { "OB-6 / Prophet-6",
      "Filter frequency and resonance to TONE and RESONANCE, the loudness envelope to ATTACK, DECAY, SUSTAIN and "
      "RELEASE, VCO 1 and 2 to WAVES and BINARY STAR, portamento to GLIDE. Set Param Xmit to CC.",
      { { { 102, "tone" },
          { 103, "resonance" },
          { 43, "attack" },
          { 44, "decay" },
          { 45, "sustain" },
          { 46, "release" },
          { 69, "waveLevel" },
          { 77, "pair" },
          { 5, "glide" } } } },
    { "Hydrasynth",
      "Filter 1 cutoff and resonance to TONE and RESONANCE, ENV 2 (the amp) to ATTACK, DECAY, SUSTAIN and RELEASE, "
      "OSC 1 and 2 to WAVES and BINARY STAR, noise to SOLAR WIND, LFO 1 rate and gain to the LFO, glide time to "
      "GLIDE, detune to DETUNE. Set Param TX to CC.",
      { { { 74, "tone" },
          { 71, "resonance" },
          { 85, "attack" },
          { 86, "decay" },
          { 87, "sustain" },
          { 88, "release" },
          { 44, "waveLevel" },
          { 46, "pair" },
          { 3, "crackle" },
          { 72, "lfoRate" },
          { 70, "lfoDepth" },
          { 5, "glide" },
          { 95, "detune" } } } },
    { "Bass Station II",
      "Filter frequency and resonance to TONE and RESONANCE, the amp envelope to ATTACK, DECAY, SUSTAIN and RELEASE, "
      "osc 1 and 2 to WAVES and BINARY STAR, noise to SOLAR WIND, LFO 1 speed to the LFO, portamento to GLIDE.",
      { { { 16, "tone" },
          { 82, "resonance" },
          { 90, "attack" },
          { 91, "decay" },
          { 92, "sustain" },
          { 93, "release" },
          { 20, "waveLevel" },
          { 21, "pair" },
          { 23, "crackle" },
          { 18, "lfoRate" },
          { 5, "glide" } } } },
    { "Arturia MiniLab 3",
      "From a factory User template. Knobs: TONE, RESONANCE, LFO rate, LFO depth, DETUNE, BINARY STAR, SOLAR WIND, "
      "GLIDE. Faders: ATTACK, DECAY, SUSTAIN, RELEASE.",
      { { { 74, "tone" },
          { 71, "resonance" },
          { 76, "lfoRate" },
          { 77, "lfoDepth" },
          { 93, "detune" },
          { 18, "pair" },
          { 19, "crackle" },
          { 16, "glide" },
          { 82, "attack" },
          { 83, "decay" },
          { 85, "sustain" },
          { 17, "release" } } } },
    { "Akai MPK mini",
      "The mk3's first program (PGM: MPC). Knobs 1 to 8: TONE, RESONANCE, ATTACK, DECAY, SUSTAIN, RELEASE, LFO rate, "
      "LFO depth.",
      { { { 70, "tone" },
          { 71, "resonance" },
          { 72, "attack" },
          { 73, "decay" },
          { 74, "sustain" },
          { 75, "release" },
          { 76, "lfoRate" },
          { 77, "lfoDepth" } } } },
    { "Novation Launchkey",
      "The mk3 in Custom pot mode. Knob 1 TONE; knob 2 already moves SHIMMER; knobs 3 to 8: RESONANCE, ATTACK, DECAY, "
      "SUSTAIN, RELEASE, GLIDE.",
      { { { 21, "tone" },
          { 23, "resonance" },
          { 24, "attack" },
          { 25, "decay" },
          { 26, "sustain" },
          { 27, "release" },
          { 28, "glide" } } } },
    { "Generic",
      "The General MIDI sound controllers most keyboards send, and Roland's JD-Xi, Jupiter-X and SH-4d: 74 TONE, 71 "
      "RESONANCE, 73 ATTACK, 75 DECAY, 72 RELEASE, 76 and 77 the LFO's rate and depth, 5 GLIDE.",
      { { { 74, "tone" },
          { 71, "resonance" },
          { 73, "attack" },
          { 75, "decay" },
          { 72, "release" },
          { 76, "lfoRate" },
          { 77, "lfoDepth" },
          { 5, "glide" } } } },
} };

// Comes from the constant that also sizes table, so the valid rows are 0 to count() - 1.
int count() noexcept
{
    return numProfiles;
}

// Compares whole names in row order, so "Hydrasynth" gives 5 and "hydrasynth" gives 0. Renaming a
// row makes its old name unknown here unless an alias is added, as was done for "minilogue".
int find (const juce::String& name)
{
    // Row 0 needs no comparison: "none" matches nothing below and reaches the final return, which
    // gives 0 anyway.
    for (int i = 1; i < numProfiles; ++i)
        if (name == table[(size_t) i].name)
            return i;

    // Projects and settings saved before the Korg row covered the xd and prologue used the short name.
    if (name == "minilogue")
        return 3;

    // An unknown name cannot be told from "none". Passed on to CcMap::selectProfile, this 0 leaves
    // the active profile and brings the user's own binds back.
    return 0;
}

// The inverse of find: the row names are distinct, so find (name (i)) gives i for each row from 0
// to 10.
juce::String name (int index)
{
    // The array's operator[] checks no range, so the index is clamped first: -1 gives "none" and
    // 99 gives "Generic".
    return table[(size_t) juce::jlimit (0, numProfiles - 1, index)].name;
}
} // namespace sorvane::profiles
