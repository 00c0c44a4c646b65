#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrow::skin
{
/** The colours, sizes and style switches every painter reads. Colours are ARGB; a colour whose alpha is 0 counts as
    unset until `make` completes the record. */
struct Skin
{
    juce::String name;

    juce::Colour base, panel, backdrop, edge, track, trackHigh, caption, textDim, textSoft, text, accent, accentDim,
        hint, hazard, accentAlt;
    juce::Colour plateTop, plateUpper, plateLower, plateBottom;
    juce::Colour screenTop, screenMid, screenBottom, screenText, screenDim, screenLine;
    juce::Colour collarTop, collarMid, collarBottom;
    juce::Colour capTop, capMid, capBottom;
    juce::Colour buttonOn;

    float lineWidth = 1.0f;      ///< outline width, pixels
    float trackWidth = 1.6f;     ///< slider track width, pixels
    float cornerCap = 0.0f;      ///< largest corner radius, pixels
    float letterSpacing = 1.0f;  ///< multiplier of every font's extra kerning

    bool frames = false;
    bool squareRings = false;
    bool pillCorners = false;
    bool bevelled = false;
    bool screenCombos = false;
    bool consoleControls = false; ///< derived by `make` from screenCombos and squareRings

    float lampBase = 0.74f;  ///< lamp brightness at value 0
    float lampRange = 0.42f; ///< lamp brightness rise to value 1
};

/** The dark default palette, "GRAPHITE", before completion. Any thread. */
Skin graphite();

/** The light palette, "BONE": GRAPHITE renamed with its own colours. Any thread. */
Skin bone();

/** Fills every unset colour from the set ones (brighter and darker shades of base, panel, edge, ...) and derives
    `consoleControls`: true with screenCombos, false with squareRings. Any thread. */
void complete (Skin& skin);

/** The offered skin names in menu order: "GRAPHITE", "BONE". */
juce::StringArray names();

/** A complete skin by name: "BONE" (exact case) gives BONE, anything else (empty included) GRAPHITE. Unset colours
    are derived from the set ones and `consoleControls` from the style flags. Any thread. */
Skin make (const juce::String& name);

/** True when the perceived brightness of the skin's `base` colour is above 0.5. */
bool isLight (const Skin& skin);

/** The file holding the chosen skin's name: "skin.txt" in the product folder (the settings files' folder). */
juce::File settingsFile();

/** The one current skin, created on first use from the name in `settingsFile` (its text trimmed at both ends; a
    missing file or a folder gives the default) and kept until the module unloads. Message thread (and module load). */
Skin& current();

/** Makes the skin of that name current, in place, so references to its fields stay valid. Message thread. */
void setCurrent (const juce::String& name);

/** References to fields of the current skin, bound once at module load (binding them creates the current skin).
    They follow every later skin change. Message thread. */
namespace ref
{
extern const juce::Colour &base, &panel, &backdrop, &edge, &track, &trackHigh, &caption, &textDim, &textSoft, &text,
    &accent, &accentDim, &hint, &hazard, &accentAlt;
extern const juce::Colour &plateTop, &plateUpper, &plateLower, &plateBottom;
extern const juce::Colour &screenTop, &screenMid, &screenBottom, &screenText, &screenDim, &screenLine;
extern const juce::Colour &collarTop, &collarMid, &collarBottom;
extern const juce::Colour &capTop, &capMid, &capBottom;
extern const juce::Colour& buttonOn;
extern const float &lineWidth, &trackWidth, &cornerCap;
extern const bool &frames, &bevelled, &screenCombos, &consoleControls;
} // namespace ref
} // namespace mirrow::skin
