#include "editor/EditorGeometry.h"

#include <cmath>

namespace sorvane::geometry
{
int firstWidth (juce::Rectangle<int> workArea, bool deckShown) noexcept
{
    double candidate = designWidth;

    if (! workArea.isEmpty())
    {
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
} // namespace sorvane::geometry
