/*
 * Shows five waveform shapes as equal cells and sets the owner's parameter to the index of the
 * clicked one. The parameter is fetched through `getParameter` on each use and may be null; the
 * rail then shows shape 0 and a click only repaints. Indices pass through the parameter's own
 * range in both directions, so its real values, not its normalised ones, are the shape numbers.
 * The only state kept here is `hover`, which the mouse methods set and `paint` reads.
 */
#include "views/ShapeRail.h"

#include "platform/Skin.h"
#include "plugin/ChoiceLists.h"

#include <cmath>

namespace sorvane
{
namespace
{
// One period for t from 0 to 1, with results from -1 to 1. The triangle gives 0.4 at t = 0.1 and
// -0.4 at 0.9; the sawtooth starts at 0, climbs towards 1 and drops to -1 at t = 0.5.
float shapeValue (int shape, float t)
{
    switch (shape)
    {
        case 0: return std::sin (juce::MathConstants<float>::twoPi * t);
        case 1: return t < 0.25f ? 4.0f * t : (t < 0.75f ? 2.0f - 4.0f * t : 4.0f * t - 4.0f);
        case 2: return 2.0f * ((t + 0.5f) - std::floor (t + 0.5f)) - 1.0f;
        default: return t < 0.5f ? 1.0f : -1.0f;
    }
}
} // namespace

ShapeRail::ShapeRail() = default;

juce::RangedAudioParameter* ShapeRail::parameterNow() const
{
    return getParameter ? getParameter() : nullptr;
}

int ShapeRail::selectedShape() const
{
    const auto* p = parameterNow();
    if (p == nullptr)
        return 0;
    auto v = p->getValue();
    if (! std::isfinite (v))
        return 0;
    const auto& range = p->getNormalisableRange();
    // Clamping first keeps the conversion within 0 to 1, and snapping gives the legal value that
    // the rounding below turns into a cell.
    const auto real = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v)));
    return juce::jlimit (0, 4, juce::roundToInt (real));
}

int ShapeRail::cellAt (juce::Point<float> p) const
{
    const auto w = (float) getWidth();
    // The right and bottom edges lie outside, so neighbouring components do not both claim a
    // point.
    if (w <= 0.0f || p.y < 0.0f || p.y >= (float) getHeight() || p.x < 0.0f || p.x >= w)
        return -1;
    // At a width of 200, x = 90 gives 2.25, so cell 2.
    return juce::jlimit (0, 4, (int) std::floor (p.x * 5.0f / w));
}

void ShapeRail::mouseDown (const juce::MouseEvent& e)
{
    const auto i = cellAt (e.position);
    if (i < 0)
        return;
    if (auto* p = parameterNow())
    {
        const auto& range = p->getNormalisableRange();
        p->beginChangeGesture();
        // The cell number is a real value, so it is fitted to the parameter's range before being
        // normalised for the host.
        p->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) i)));
        p->endChangeGesture();
    }
    repaint();
}

void ShapeRail::mouseMove (const juce::MouseEvent& e)
{
    const auto i = cellAt (e.position);
    if (i != hover)
    {
        hover = i;
        repaint();
    }
}

void ShapeRail::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void ShapeRail::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;
    const auto& s = mirrow::skin::current();
    const auto selected = selectedShape();
    const auto w = W / 5.0f;

    for (int i = 0; i < 5; ++i)
    {
        // Each cell is inset by 1 on both sides, which leaves a gap of 2 between neighbours.
        const auto x = (float) i * w + 1.0f;
        const auto cw = std::max (w - 2.0f, 0.0f);
        juce::Colour glyph;
        if (i == selected)
        {
            g.setColour (s.screenText.withAlpha ((juce::uint8) 15));
            g.fillRoundedRectangle (x, 0.0f, cw, H, 3.0f);
            g.setColour (s.screenLine.brighter (0.3f));
            if (cw > 1.0f && H > 1.0f)
                g.drawRoundedRectangle (x + 0.5f, 0.5f, std::max (cw - 1.0f, 0.0f), std::max (H - 1.0f, 0.0f), 3.0f, 1.0f);
            glyph = s.screenText;
        }
        else
        {
            glyph = i == hover ? s.screenText.withAlpha ((juce::uint8) 204) : s.screenDim;
        }

        const auto x0 = x + 4.0f;
        const auto gw = std::max (cw - 8.0f, 0.0f);
        const auto a = std::max (H - 8.0f, 0.0f) / 2.0f;
        // The wave's centre line: at a height of 28, `a` is 10 and `m` is 14, so peaks reach y = 4
        // and troughs y = 24.
        const auto m = a + 4.0f;
        // A cell too narrow for a glyph keeps its background and outline.
        if (gw <= 0.0f)
            continue;

        juce::Path path;
        if (i < 4)
        {
            for (int j = 0; j <= 48; ++j)
            {
                const auto t = std::min ((float) j / 48.0f, 0.9999f);
                // The value is subtracted because y grows downwards. x uses the uncapped fraction,
                // so the curve ends exactly at the glyph's right edge.
                const juce::Point<float> p (x0 + ((float) j / 48.0f) * gw, m - a * shapeValue (i, t));
                if (j == 0)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
            }
        }
        else
        {
            // Fixed levels stand in for the random shape, so its picture is the same on every
            // repaint.
            const float steps[] = { 0.3f, -0.7f, 0.9f, -0.2f, 0.6f };
            path.startNewSubPath (x0, m - a * steps[0]);
            for (int k = 0; k < 5; ++k)
            {
                const auto xe = x0 + (float) (k + 1) * gw / 5.0f;
                path.lineTo (xe, m - a * steps[k]);
                // Each level runs flat to `xe`, then jumps there to the next one; the last has no
                // successor, so it ends flat.
                if (k < 4)
                    path.lineTo (xe, m - a * steps[k + 1]);
            }
        }
        g.setColour (glyph);
        g.strokePath (path, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
}

std::unique_ptr<juce::AccessibilityHandler> ShapeRail::createAccessibilityHandler()
{
    class Text : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit Text (ShapeRail& r) : rail (r) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            // Looked up on each request, so the text follows the parameter without being told of
            // changes.
            return params::lfoShapeNames()[rail.selectedShape()];
        }
        void setValueAsString (const juce::String&) override {}

    private:
        ShapeRail& rail;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
        juce::AccessibilityHandler::Interfaces (std::unique_ptr<juce::AccessibilityValueInterface> (
            std::make_unique<Text> (*this))));
}
} // namespace sorvane
