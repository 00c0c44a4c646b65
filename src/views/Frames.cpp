/*
 * Strokes a rounded outline inset from the component's edges and fills a plain background, both
 * with colours read from the current skin at each paint, so neither keeps any state.
 */
#include "views/Frames.h"

#include "platform/Skin.h"

namespace sorvane
{
Frame::Frame()
{
    setInterceptsMouseClicks (false, false);
}

void Frame::paint (juce::Graphics& g)
{
    const auto& s = mirrow::skin::current();
    if (! s.frames)
        return;
    const auto l = s.lineWidth;
    const auto c = std::min (22.0f, 1.5f * s.cornerCap);
    // A stroke straddles its path, so half the line width is added to the 7 px margin: a 2 px line
    // has its path 8 px in and its ink from 7 to 9.
    const juce::Rectangle<float> outline (7.0f + l / 2.0f, 7.0f + l / 2.0f, std::max (0.0f, (float) getWidth() - 14.0f - l),
                                          std::max (0.0f, (float) getHeight() - 14.0f - l));
    if (outline.isEmpty() || ! (l > 0.0f))
        return;
    // The views' frequent small repaints lie well inside the line: nothing of it to draw there.
    const auto corner = std::min (c, 0.5f * std::min (outline.getWidth(), outline.getHeight()));
    if (outline.reduced (l + corner + 1.0f).contains (g.getClipBounds().toFloat()))
        return;
    g.setColour (s.caption.withAlpha ((juce::uint8) 148));
    g.drawRoundedRectangle (outline, corner, l);
}

void Backdrop::paint (juce::Graphics& g)
{
    const auto& s = mirrow::skin::current();
    g.fillAll (s.panel);
    g.setColour (s.backdrop);
    g.fillRect (0, 0, getWidth(), 1);
}
} // namespace sorvane
