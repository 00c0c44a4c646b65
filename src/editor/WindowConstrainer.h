#pragma once

#include "editor/EditorGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace sorvane
{
/** The editor window's constrainer: the design's aspect ratio, the width limits, and a largest size that keeps a
    shown window inside the work area of its display. It asks `room` afresh before every check, so a window that
    moved to another display gets that display's limits, and a host reading the limits gets those of the last check.
    Message thread. */
class WindowConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** The room of the window now, in the editor's own pixels; nothing while the window is not on screen. */
    std::function<std::optional<geometry::WindowRoom>()> room;

    /** Sets the aspect ratio and the size limits for the deck state and the room of the moment. */
    void update (bool deckShown);

    /** Brings the limits up to date with the room, then constrains as the framework does. */
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    bool deck = false;
};
} // namespace sorvane
