#include "views/GlyphButtons.h"

#include "look/Painters.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
PatchStar::PatchStar() : juce::Button ("Star this patch")
{
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Path PatchStar::starPath (juce::Point<float> centre)
{
    juce::Path star;
    for (int i = 0; i < 10; ++i)
    {
        const auto r = i % 2 == 0 ? 7.0f : 2.94f;
        const auto a = ((float) i / 5.0f - 0.5f) * juce::MathConstants<float>::pi;
        const juce::Point<float> p (centre.x + r * std::cos (a), centre.y + r * std::sin (a));
        if (i == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }
    star.closeSubPath();
    return star;
}

void PatchStar::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (! isEnabled())
        return;
    const auto& s = mirrow::skin::current();
    const auto star = starPath ({ (float) getWidth() / 2.0f, (float) getHeight() / 2.0f });
    if (getToggleState())
    {
        g.setColour (s.hint);
        g.fillPath (star);
        return;
    }
    // The outline is the control that stars the patch: a mark that reads at 3:1 on the patch list's field (the
    // screen's middle shade) that it sits on. Asked for a little more, since the renderer's rounding of a
    // translucent ink can take a hundredth off.
    g.setColour (mirrow::skin::withContrast (mirrow::skin::withAlpha (s.screenDim, highlighted ? 0.95f : 0.6f),
                                             { s.screenMid }, 3.1f));
    g.strokePath (star, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

HistoryButton::HistoryButton (bool isRedo) : redo (isRedo)
{
}

juce::Colour HistoryButton::arrowColour (bool highlighted) const
{
    const auto& s = mirrow::skin::current();
    // Available, the arrow stands out from the plate as a mark should (the dim text colour falls short of that in the
    // dark skin); unavailable, it fades well below that, so the two states read apart at a glance.
    if (available)
        return highlighted ? s.text : s.caption;
    return s.textDim.withAlpha ((juce::uint8) 102);
}

void HistoryButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);

    const auto f = redo ? -1.0f : 1.0f;
    const auto cx = (float) getWidth() / 2.0f;
    const auto cy = (float) getHeight() / 2.0f + 2.0f;
    const juce::PathStrokeType stroke (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (arrowColour (highlighted));

    juce::Path arc;
    arc.addCentredArc (cx, cy, 6.0f, 6.0f, 0.0f, juce::degreesToRadians (f * 100.0f), juce::degreesToRadians (f * -75.0f),
                       true);
    g.strokePath (arc, stroke);

    const auto theta = juce::degreesToRadians (-75.0f * f - 90.0f);
    const juce::Point<float> tip (cx + 6.0f * std::cos (theta), cy + 6.0f * std::sin (theta));
    juce::Path head;
    head.startNewSubPath (tip.x - 3.4f * f, tip.y - 1.2f);
    head.lineTo (tip.x, tip.y + 1.6f);
    head.lineTo (tip.x + 3.0f * f, tip.y - 0.6f);
    g.strokePath (head, stroke);
}

LockButton::LockButton() = default;

juce::Path LockButton::shackle (float width, float height, bool on)
{
    const auto x0 = width / 2.0f - 5.5f;
    const auto y0 = height / 2.0f - 1.5f;
    const auto xl = x0 + 2.2f, xr = x0 + 8.8f;
    const auto top = y0 - 5.2f - (on ? 0.0f : 2.6f);
    juce::Path p;
    p.startNewSubPath (xl, y0);
    p.lineTo (xl, top + 1.6f);
    p.lineTo (xl + 1.6f, top);
    p.lineTo (xr - 1.6f, top);
    p.lineTo (xr, top + 1.6f);
    p.lineTo (xr, on ? y0 : top + 3.0f);
    return p;
}

void LockButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);

    const auto& s = mirrow::skin::current();
    const auto on = getToggleState();
    g.setColour (on ? s.screenText : mirrow::skin::withAlpha (s.screenText, highlighted ? 0.95f : 0.7f));

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto x0 = w / 2.0f - 5.5f;
    const auto y0 = h / 2.0f - 1.5f;
    g.drawRect (juce::Rectangle<float> (x0, y0, 11.0f, 8.0f), 1.2f);
    g.fillRect (juce::Rectangle<float> (x0 + 4.8f, y0 + 2.4f, 1.4f, 3.2f));
    g.strokePath (shackle (w, h, on),
                  juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace sorvane
