/*
 * Draws one pulse of light around a control. Each timer tick moves the clock on by a fixed
 * thirtieth of a second, and the clock alone sets the brightness: paint works it out again from
 * there and strokes the outline, while the timer keeps the last level to tell when a repaint is
 * due.
 */
#include "views/HintGlow.h"

#include "look/Geometry.h"
#include "look/Painters.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
HintGlow::HintGlow (bool isRound) : round (isRound)
{
    setInterceptsMouseClicks (false, false);
}

void HintGlow::makeQuick()
{
    period = 0.9;
    handOff = 0.45;
}

float HintGlow::glowLevel (double atClock) const
{
    if (! std::isfinite (atClock) || atClock < 0.0 || atClock > period || ! (period > 0.0))
        return 0.0f;
    return (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * atClock / period));
}

void HintGlow::timerCallback()
{
    clock += 1.0 / 30.0;
    if (clock >= period + 0.2)
    {
        stopTimer();
        setVisible (false);
        return;
    }
    const auto next = glowLevel (clock);
    // Both levels must be dark to skip the repaint, so the tick on which the glow goes dark still
    // repaints once and wipes it.
    if (next <= 0.001f && level <= 0.001f)
        return;
    level = next;
    repaint();
}

void HintGlow::paint (juce::Graphics& g)
{
    const auto b = glowLevel (clock);
    if (b <= 0.001f)
        return;
    const auto w = std::max (0.0f, (float) getWidth() - 2.8f);
    const auto h = std::max (0.0f, (float) getHeight() - 2.8f);
    if (w <= 0.0f || h <= 0.0f)
        return;

    juce::Path shape;
    if (round)
    {
        const auto d = std::min (w, h);
        shape.addEllipse (1.4f + (w - d) / 2.0f, 1.4f + (h - d) / 2.0f, d, d);
    }
    else
    {
        shape.addRoundedRectangle (1.4f, 1.4f, w, h, std::min (mirrow::skin::cornerRadius (h), 0.5f * std::min (w, h)));
    }

    const auto hint = mirrow::skin::current().hint;
    // Widest and faintest first, so the thin bright line ends up on top.
    const std::pair<float, float> strokes[] = { { 3.0f, 0.07f }, { 1.8f, 0.18f }, { 1.0f, 0.9f } };
    for (const auto& [width, alpha] : strokes)
    {
        g.setColour (mirrow::skin::withAlpha (hint, alpha * b));
        g.strokePath (shape, juce::PathStrokeType (width));
    }
}
} // namespace sorvane
