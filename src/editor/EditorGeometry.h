#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace sorvane::geometry
{
/** The content's design size: 1400 wide, 978 high with the keyboard deck shown, 860 without. */
inline constexpr int designWidth = 1400;
inline constexpr int designHeightWithDeck = 978;
inline constexpr int designHeightWithoutDeck = 860;

/** The window's width limits, the largest first width and the share of the display a first size may take. */
inline constexpr int smallestWidth = 868;
inline constexpr int largestWidth = 2240;
inline constexpr int largestFirstWidth = 1260;

/** 978 with the deck shown, else 860. */
constexpr int designHeight (bool deckShown) noexcept
{
    return deckShown ? designHeightWithDeck : designHeightWithoutDeck;
}

/** Width over height of the design for the deck state. */
constexpr double aspect (bool deckShown) noexcept
{
    return (double) designWidth / (double) designHeight (deckShown);
}

/** The first window width for a display's work area (empty when there is no main display): the smaller of the room
    the work area leaves and 1260, never below 868. */
int firstWidth (juce::Rectangle<int> workArea, bool deckShown) noexcept;

/** The window width for a stored scale (window width / 1400), or the first width when the stored scale is not a
    usable number above 0.01. */
int openingWidth (double storedScale, juce::Rectangle<int> workArea, bool deckShown) noexcept;

/** Where a shown window may be: the work area of the display it is on, and the frame its window adds around the
    editor (a title bar above it, borders at its sides and below it; nothing in a host that frames it itself). */
struct WindowRoom
{
    juce::Rectangle<int> workArea;
    juce::BorderSize<int> frame;
};

/** The size limits of the window's editor, in pixels. */
struct SizeLimits
{
    int minWidth, minHeight, maxWidth, maxHeight;
};

/** The widest editor whose window fits inside the room at the design's aspect: the room's width, or the width its
    height allows when the height is the limit; held within 868..2240 (a display too small for the smallest window
    gets the smallest window). An empty work area limits nothing: 2240. */
int widestFitting (const WindowRoom& room, bool deckShown) noexcept;

/** The editor's size limits: 868 wide at least, at most 2240 and no wider than the room allows; the heights follow
    at the design's aspect, rounded. Without a room (a window not on screen) the largest width is 2240. */
SizeLimits sizeLimits (const WindowRoom* room, bool deckShown) noexcept;

/** One bottom-row knob: its centre x, its size and the cap, collar and value-arc radii, in design pixels. */
struct BottomRowKnob
{
    int centreX, size, capRadius, collarRadius, arcRadius;
};

/** The bottom row left to right: GRAVITY, EDGE, TONE, ATTACK, RELEASE, SPACE, ABSORB, LEVEL. */
inline constexpr std::array<BottomRowKnob, 8> bottomRow { {
    { 144, 86, 35, 39, 53 },
    { 308, 86, 35, 39, 53 },
    { 472, 86, 35, 39, 53 },
    { 636, 86, 35, 39, 53 },
    { 853, 70, 27, 31, 45 },
    { 993, 70, 27, 31, 45 },
    { 1133, 70, 27, 31, 45 },
    { 1273, 70, 27, 31, 45 },
} };

/** A bottom-row knob's bounds: a square of twice its arc radius plus 4, around its centre. */
inline juce::Rectangle<int> bottomRowKnobBounds (const BottomRowKnob& k) noexcept
{
    return { k.centreX - k.arcRadius - 2, k.size / 2 - k.arcRadius + 598, 2 * k.arcRadius + 4, 2 * k.arcRadius + 4 };
}

/** The inner knob held by a bottom-row knob. */
inline juce::Rectangle<int> innerKnobBounds (const BottomRowKnob& k) noexcept
{
    return { k.centreX - 24, k.size / 2 + 576, 48, 48 };
}

/** Sections in the order their tabs are laid out: OSC MIXER, ENVELOPE, SKY, TEXTURE, PATCHES, MIDI. ENVELOPE is
    skipped by the layout and never placed. */
inline constexpr std::array<int, 6> tabOrder { 1, 2, 0, 4, 3, 5 };

/** The page area inside the screen, where every page starts. */
inline const juce::Rectangle<int> pageArea { 54, 118, 1292, 448 };

/** Smoothstep (3 - 2x) x^2 of a progress 0..1. */
constexpr float smoothstep (float x) noexcept
{
    return x * x * (3.0f - 2.0f * x);
}

/** Cubic ease-out 1 - (1 - x)^3 of a progress 0..1, for zooms. */
constexpr float easeOut (float x) noexcept
{
    const auto q = 1.0f - x;
    return 1.0f - q * q * q;
}
} // namespace sorvane::geometry
