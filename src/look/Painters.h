#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace mirrow::skin
{
/** Opaque black and white, which the painters shade and light with. Defined here once: the files that paint are
    compiled several to a unit. */
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour white { 0xffffffff };

/** colour with an alpha given as a fraction, rounded to 0..255 (out-of-range fractions are clamped). */
juce::Colour withAlpha (juce::Colour colour, float alpha);

/** The recessed body of fields and buttons: a dark-to-panel gradient with an inner shadow and lower light, both
    scaled by strength. Every painter here draws nothing for an empty or non-finite rectangle. Message thread. */
void fillPanel (juce::Graphics& g, juce::Rectangle<float> rect, float corner, float strength);

/** A raised button body in colour over a recessed panel; the face sinks 0.9 px while down. */
void drawRaisedPanel (juce::Graphics& g, juce::Rectangle<float> rect, float corner, juce::Colour colour, bool down,
                      bool highlighted);

/** The brushed metal plate of the title strip: four-stop gradient, vertical hairlines, top light, bottom shadow. */
void drawPlate (juce::Graphics& g, juce::Rectangle<float> rect, float corner);

/** The two shades of a plate drawn over rect at height y, away from its edges: the gradient's colour there and
    the same under one of the plate's hairlines. What a text on the plate is read against. */
std::array<juce::Colour, 2> plateShades (juce::Rectangle<float> rect, float y);

/** A dark display window: three-stop gradient, lit lower rim, inner top shadow and a sheen. */
void drawScreen (juce::Graphics& g, juce::Rectangle<float> rect, float corner);

/** The shades a screen drawn by `drawScreen` shows away from its rims: its three gradient stops and its top under
    the sheen, the lightest. What an ink on a screen is read against. */
std::array<juce::Colour, 4> screenShades();

/** An engraved divider along the top edge of rect, lighter on light skins. */
void drawStrip (juce::Graphics& g, juce::Rectangle<float> rect);

/** Strokes a circular arc between two clock angles (radians, 0 at twelve o'clock, clockwise) with rounded ends. */
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness);

/** The small button that sits on a ring at four o'clock: two fading arc segments and a bead, haloed when active. */
void drawRingButton (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool active);

/** Where `drawRingButton` puts its bead for a ring of that centre and radius. */
juce::Point<float> ringButtonBead (juce::Point<float> centre, float radius);

/** The ring button's bead on a vertical rail at x, mirrored by direction (+1 or -1), centred on y. */
void drawBead (juce::Graphics& g, float x, float direction, float y, juce::Colour colour, bool active);

/** colour with its brightness scaled by lampBase + lampRange x v and its saturation by 0.82 + 0.34 x v, where v is
    value (folded to 2|v - 0.5| when fold is set) clamped to 0..1. */
juce::Colour lampColour (juce::Colour colour, float value, bool fold);
} // namespace mirrow::skin
