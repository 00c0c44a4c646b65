#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
/** The soft, out-of-focus copy a view shows of its contents while an overlay flips in front of it: `content` is drawn
    at a third of its size into an ARGB image of imageWidth x imageHeight pixels whose top-left corner is the view
    point `origin`, blurred with a 5 x 5 Gaussian kernel of radius 1.4 and drawn back three times larger at
    `opacity`, with high resampling quality, inside `clip` (view coordinates). Message thread. */
void drawSoftCopy (juce::Graphics& g, juce::Point<float> origin, int imageWidth, int imageHeight, float opacity,
                   const juce::Path& clip, const std::function<void (juce::Graphics&)>& content);
} // namespace sorvane
