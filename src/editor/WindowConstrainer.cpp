/*
 * Takes the aspect ratio and size limits from the deck state and the room the window has now, and
 * works them out again at every bounds check.
 */
#include "editor/WindowConstrainer.h"

namespace sorvane
{
void WindowConstrainer::update (bool deckShown)
{
    deck = deckShown;
    setFixedAspectRatio (geometry::aspect (deckShown));

    // An unset callback counts as no room known, and sizeLimits then gets a null pointer.
    const auto now = room != nullptr ? room() : std::nullopt;
    const auto limits = geometry::sizeLimits (now.has_value() ? &*now : nullptr, deckShown);
    setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

void WindowConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                     bool isStretchingBottom, bool isStretchingRight)
{
    // Must precede the base check, which applies the stored limits: the window may have changed
    // display since the last update.
    update (deck);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
}
} // namespace sorvane
