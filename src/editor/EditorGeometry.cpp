/*
 * Works out the width the editor opens at and the limits it may be resized within. A usable stored
 * scale decides the opening width without looking at the display; otherwise the work area does.
 * Resize limits use the room left inside the window's frame.
 */
#include "editor/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace sorvane::geometry
{
int firstWidth (juce::Rectangle<int> workArea, bool deckShown) noexcept
{
    double candidate = designWidth;

    if (! workArea.isEmpty())
    {
        // On a 1366 x 768 work area with the deck, (768 - 150) * 1400 / 978 gives 884, below 95%
        // of the width (1297), so the height decides.
        const auto roomHigh = std::max ((double) workArea.getHeight() - 150.0, 200.0) * aspect (deckShown);
        candidate = std::min (roomHigh, 0.95 * workArea.getWidth());
    }

    const auto width = (int) std::min (candidate, (double) largestFirstWidth);
    return juce::jlimit (smallestWidth, largestWidth, width);
}

int openingWidth (double storedScale, juce::Rectangle<int> workArea, bool deckShown) noexcept
{
    // A scale that is not a finite number (a damaged project) counts as absent.
    if (std::isfinite (storedScale) && storedScale > 0.01)
        return juce::roundToInt (
            juce::jlimit ((double) smallestWidth, (double) largestWidth, storedScale * designWidth));

    return firstWidth (workArea, deckShown);
}

int widestFitting (const WindowRoom& room, bool deckShown) noexcept
{
    if (room.workArea.isEmpty())
        return largestWidth;

    const auto roomWide = room.workArea.getWidth() - room.frame.getLeftAndRight();
    const auto roomHigh = room.workArea.getHeight() - room.frame.getTopAndBottom();
    // Truncated, so that the height the constrainer rounds from this width never passes the room's height.
    const auto widthForHeight = (int) std::floor ((double) roomHigh * aspect (deckShown));
    return juce::jlimit (smallestWidth, largestWidth, std::min (roomWide, widthForHeight));
}

SizeLimits sizeLimits (const WindowRoom* room, bool deckShown) noexcept
{
    const auto a = aspect (deckShown);
    const auto widest = room != nullptr ? widestFitting (*room, deckShown) : largestWidth;
    // With the deck and no room given, 868 gives a height of 606 and 2240 gives 1565.
    return { smallestWidth, juce::roundToInt (smallestWidth / a), widest, juce::roundToInt (widest / a) };
}
} // namespace sorvane::geometry
