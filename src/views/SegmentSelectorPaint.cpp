/*
 * Draws the selector in one of two ways: a plain track with ticks and a ring, or, in bound mode, a
 * row of cells with glowing glyphs and a fading name label. Both read the selection from the
 * parameter and take positions from the shared geometry methods, so the picture matches where
 * clicks land. Painting does not move the animation; it only eases the linear `levels` and
 * `hoverLevel` that `advance` left. The owner's glyph painter gets its colour from the graphics
 * context and its line width from `strokeWidth`, so both must be set before each call.
 */
#include "views/SegmentSelector.h"

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
namespace
{
using mirrow::skin::black;
using mirrow::skin::white;

float smoothstep (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    // Slow at both ends: 0.25 becomes 0.156, 0.5 stays 0.5 and 0.75 becomes 0.844.
    return (3.0f - 2.0f * t) * t * t;
}
} // namespace

void SegmentSelector::drawCell (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                juce::Colour outline, float sheen)
{
    if (rect.getWidth() <= 0.0f || rect.getHeight() <= 0.0f)
        return;
    g.setColour (fill);
    g.fillRoundedRectangle (rect, 10.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (rect.reduced (0.5f), 10.0f, 1.0f);

    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (rect, 10.0f);
    // Clipping to the rounded shape keeps the square-cornered bottom band inside the cell's
    // corners. The saved state lifts the clip again on return.
    g.reduceClipRegion (clip);
    g.setColour (mirrow::skin::withAlpha (white, sheen));
    g.drawLine (rect.getX() + 10.0f, rect.getY() + 1.0f, rect.getRight() - 10.0f, rect.getY() + 1.0f, 1.0f);
    g.setColour (black.withAlpha ((juce::uint8) 89));
    g.fillRect (juce::Rectangle<float> (rect.getX(), rect.getBottom() - 2.5f, rect.getWidth(), 2.5f));
}

void SegmentSelector::paint (juce::Graphics& g)
{
    if (labels.isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;
    if (bound)
        paintBound (g);
    else
        paintTrack (g);
}

void SegmentSelector::paintTrack (juce::Graphics& g)
{
    const auto& s = mirrow::skin::current();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto m = margin();
    const auto n = labels.size();
    const auto selected = selectedIndex();
    // With glyphs the track sits 7 above their row; without them it runs through the middle.
    const auto trackY = glyphRowHeight > 0 ? h - (float) glyphRowHeight - 7.0f : h / 2.0f;

    g.setColour (s.track);
    g.drawLine (m, trackY, m + std::max (w - 2.0f * m, 0.0f), trackY, s.lineWidth);

    const auto dot = s.caption.getPerceivedBrightness() < 0.5f ? s.accent.brighter (1.2f) : s.accent;

    for (int i = 0; i < n; ++i)
    {
        // The selected entry gets no tick, as the ring drawn at the end takes its place.
        if (i == selected)
            continue;
        const auto x = segmentCentre (i);
        const auto half = i == hoverIndex ? 5.0f : 3.0f;
        g.setColour (i == hoverIndex ? s.textDim : s.trackHigh);
        g.drawLine (x, trackY - half, x, trackY + half, s.lineWidth);
    }

    if (glyphPainter && glyphRowHeight > 0)
    {
        // Glyphs are at most 30 wide and keep a gap of 8 between neighbours; at a step of 8 or
        // less none are drawn.
        const auto c = std::min (segmentStep() - 8.0f, 30.0f);
        // These glyphs are figures: the ones not chosen still read as text on the screen.
        const auto idleText = mirrow::skin::withContrast (s.screenDim.brighter (0.4f).withAlpha (0.75f),
                                                          mirrow::skin::screenShades(), 4.5f);
        for (int i = 0; i < n; ++i)
        {
            if (c <= 0.0f)
                break;
            g.setColour (i == selected ? dot.withAlpha (1.0f) : idleText);
            glyphPainter (g, i, { segmentCentre (i) - c / 2.0f, h - (float) glyphRowHeight, c, (float) glyphRowHeight });
        }
    }

    const auto x = segmentCentre (selected);
    // The filled disc hides the track line inside the ring, so it must come after the track and
    // before the outline.
    g.setColour (s.base);
    g.fillEllipse (x - 3.5f, trackY - 3.5f, 7.0f, 7.0f);
    g.setColour (dot);
    g.drawEllipse (x - 3.5f, trackY - 3.5f, 7.0f, 7.0f, 1.2f);
}

void SegmentSelector::paintBound (juce::Graphics& g)
{
    // The selectors sit on the screens: their lit glyphs and cells take the accent that reads on a screen.
    const auto ink = accentInk();
    const auto& s = mirrow::skin::current();
    const auto n = labels.size();
    const auto selected = selectedIndex();
    const auto step = segmentStep();
    // A step of 41.5 gives cells 36.5 wide, 5 apart; from a step of 57 on they stay at 52.
    const auto cellWidth = std::min (step - 5.0f, 52.0f);
    // This is the glyph height from `glyphBounds` plus 12. As the cell is centred on the glyph, 6
    // shows above and below; change the two heights together.
    const auto cellHeight = (float) glyphRowHeight + 4.0f + 12.0f;
    // A glyph not chosen is still a mark to read on the screen (3:1), below the hovered one's brighter ink.
    const auto idleGlyph = mirrow::skin::withContrast (s.trackHigh.withAlpha ((juce::uint8) 191),
                                                       mirrow::skin::screenShades(), 3.0f);
    const auto hoverGlyph = mirrow::skin::withContrast (s.textDim, mirrow::skin::screenShades(), 3.0f);

    for (int i = 0; i < n; ++i)
    {
        const auto glyph = glyphBounds (i);
        const auto cell = juce::Rectangle<float> (cellWidth, cellHeight).withCentre (glyph.getCentre());
        const auto marked = isMarked && isMarked (i);
        const auto isSelected = i == selected;

        // Marked wins over selected for the cell's tint, and hover shows only on a cell that is
        // neither. The glyph colour below puts selected first instead.
        if (marked && isSelected)
            drawCell (g, cell, ink.withAlpha ((juce::uint8) 76), ink.withAlpha ((juce::uint8) 140), 0.07f);
        else if (marked)
            drawCell (g, cell, ink.withAlpha ((juce::uint8) 41), ink.withAlpha ((juce::uint8) 82), 0.05f);
        else if (isSelected)
            drawCell (g, cell, white.withAlpha ((juce::uint8) 14), white.withAlpha ((juce::uint8) 23), 0.06f);
        else if (i == hoverIndex && cell.getWidth() > 0.0f)
        {
            g.setColour (white.withAlpha ((juce::uint8) 6));
            g.fillRoundedRectangle (cell, 10.0f);
        }

        // Without a painter or room for a glyph, the cell's background still shows.
        if (! glyphPainter || glyph.getWidth() <= 0.0f || glyph.getHeight() <= 0.0f)
            continue;

        juce::Colour colour;
        if (isSelected)
            colour = ink;
        else if (marked)
            colour = ink.interpolatedWith (s.trackHigh, 0.35f);
        else if (i == hoverIndex)
            colour = hoverGlyph;
        else
            colour = idleGlyph;

        // Entries past the sixteenth have no slot in `levels`, so they are drawn without the glow.
        const auto level = i < (int) levels.size() ? smoothstep (levels[(size_t) i]) : 0.0f;
        if (level > 0.001f)
        {
            // The glow is the same glyph drawn wide and faint, then narrower and stronger, beneath
            // the final pass. All three strengths scale with `level`, so it fades as one.
            strokeWidth = 8.0f;
            g.setColour (mirrow::skin::withAlpha (ink, 0.14f * level));
            glyphPainter (g, i, glyph);
            strokeWidth = 4.0f;
            g.setColour (mirrow::skin::withAlpha (ink, 0.36f * level));
            glyphPainter (g, i, glyph);
            g.setColour (mirrow::skin::withAlpha (ink, 0.8f * level));
            if (cell.getWidth() > 1.0f)
                g.drawRoundedRectangle (cell.reduced (0.5f), 10.0f, 1.0f);
        }
        strokeWidth = 1.4f + 0.2f * level;
        g.setColour (colour.interpolatedWith (ink.brighter (0.9f), level));
        glyphPainter (g, i, glyph);
        // Restores the width that holds outside painting, so the glow's 8 or 4 never leaks into
        // other uses.
        strokeWidth = 1.0f;
    }

    const auto e = smoothstep (hoverLevel);
    // `lastHover` may predate a change of `labels`, hence the check against n.
    if (e >= 0.01f && lastHover >= 0 && lastHover < n && labels[lastHover].isNotEmpty())
    {
        const auto font = mirrow::theme::sans (8.5f);
        const auto text = labels[lastHover];
        const auto boxWidth = font.getStringWidthFloat (text) + 12.0f;
        const auto glyph = glyphBounds (lastHover);
        const auto w = (float) getWidth();
        // Keeps the label inside the component: a box 70 wide over a centre at 27 would start at
        // -8 and is moved to 0. A box wider than the component also starts at 0.
        const auto x = juce::jlimit (0.0f, std::max (0.0f, w - boxWidth), glyph.getCentreX() - boxWidth / 2.0f);
        // The box is 12 high and starts 20 above the glyph, leaving a gap of 8 unless the top edge
        // stops it.
        const juce::Rectangle<float> box (x, std::max (glyph.getY() - 20.0f, 0.0f), boxWidth, 12.0f);

        g.setColour (mirrow::skin::withAlpha (s.screenBottom, 0.94f * e));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (mirrow::skin::withAlpha (s.screenLine.brighter (0.4f), 0.9f * e));
        g.drawRoundedRectangle (box.reduced (0.5f), 6.0f, 1.0f);
        g.setColour (mirrow::skin::withAlpha (s.screenText, e));
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, false);
    }
}
} // namespace sorvane
