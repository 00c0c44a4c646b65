// The group frame's painting: the outline with the caption's gap in its top edge, the caption and the meter.

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "views/Frames.h"

namespace sorvane
{
namespace
{
/** Frames this small draw nothing. */
bool drawable (const juce::Component& c)
{
    return c.getWidth() - 1 >= 20 && c.getHeight() - 1 >= 20;
}

constexpr float meterRoom = 52.0f;
} // namespace

juce::Font GroupFrame::captionFont() const
{
    const auto size = 10.0f * juce::jlimit (1.0f, 1.45f, (float) (getHeight() - 1) / 64.0f);
    return mirrow::theme::sansTracked (size, true, 0.15f);
}

float GroupFrame::gapStart (float captionWidth) const
{
    const auto gap = captionWidth + 14.0f + (meter >= 0.0f ? meterRoom : 0.0f);
    return captionRight ? juce::jmax ((float) getWidth() - 0.5f - 12.0f - gap, 4.5f) : 12.5f;
}

juce::Rectangle<float> GroupFrame::meterArea() const
{
    if (meter < 0.0f || ! drawable (*this))
        return {};

    const auto font = captionFont();
    const auto captionWidth = font.getStringWidthFloat (caption);
    const auto top = font.getHeight() * 0.5f + 0.5f;
    const auto x = captionRight ? gapStart (captionWidth) + 5.0f : captionWidth + 14.0f + 17.5f;
    return { x, top - 2.0f, 44.0f, 4.0f };
}

float GroupFrame::captionWidthIn (const juce::Font& font)
{
    if (font.getHeight() != measuredHeight || caption != measuredCaption)
    {
        measuredCaption = caption;
        measuredHeight = font.getHeight();
        measuredWidth = font.getStringWidthFloat (caption);
    }
    return measuredWidth;
}

void GroupFrame::paint (juce::Graphics& g)
{
    if (! drawable (*this))
        return;

    const auto& skin = mirrow::skin::current();
    const auto font = captionFont();
    const auto fh = font.getHeight();
    const auto captionWidth = captionWidthIn (font);
    const auto clip = g.getClipBounds();
    const auto right = (float) getWidth() - 0.5f;
    const auto bottom = (float) getHeight() - 0.5f;
    const auto top = fh * 0.5f + 0.5f;
    const auto gap = captionWidth + 14.0f + (meter >= 0.0f ? meterRoom : 0.0f);
    const auto from = gapStart (captionWidth);
    const auto to = juce::jmin (right - 4.0f, from + gap);
    constexpr float corner = 4.0f;
    constexpr float left = 0.5f;
    constexpr float halfPi = juce::MathConstants<float>::halfPi;
    constexpr float pi = juce::MathConstants<float>::pi;

    if (drawOutline)
    {
        // The stroke is what strokePath would make for this context's pixel scale, kept while nothing it depends
        // on changes.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const std::array<float, 6> key { from, to, top, right, bottom, scale };
        if (key != outlineKey || outlineStroke.isEmpty())
        {
            juce::Path outline;
            outline.startNewSubPath (to, top);
            outline.lineTo (right - corner, top);
            outline.addCentredArc (right - corner, top + corner, corner, corner, 0.0f, 0.0f, halfPi);
            outline.lineTo (right, bottom - corner);
            outline.addCentredArc (right - corner, bottom - corner, corner, corner, 0.0f, halfPi, pi);
            outline.lineTo (left + corner, bottom);
            outline.addCentredArc (left + corner, bottom - corner, corner, corner, 0.0f, pi, pi + halfPi);
            outline.lineTo (left, top + corner);
            outline.addCentredArc (left + corner, top + corner, corner, corner, 0.0f, pi + halfPi, 2.0f * pi);
            outline.lineTo (from, top);
            outlineStroke.clear();
            juce::PathStrokeType (1.0f).createStrokedPath (outlineStroke, outline, {}, scale);
            outlineKey = key;
        }
        g.setColour (skin.screenLine.brighter (0.28f));
        g.fillPath (outlineStroke);
    }

    // The caption stays inside the gap; a caption too long for it is cut with an ellipsis.
    const auto x = juce::roundToInt (from + 5.0f + (captionRight && meter >= 0.0f ? meterRoom : 0.0f));
    const auto width = juce::jmin (juce::roundToInt (captionWidth + 14.0f), juce::roundToInt (to) - x);
    const juce::Rectangle<int> captionBox (x, juce::roundToInt (top - fh * 0.5f), juce::jmax (width, 0),
                                           juce::roundToInt (fh));
    // A repaint that does not reach the caption or the meter (the mixer's disc over the frames' corners) skips
    // them; the margin covers the glyphs' and the rounded ends' anti-aliasing.
    if (clip.intersects (captionBox.expanded (4)))
    {
        g.setFont (font);
        g.setColour (skin.screenText.withMultipliedAlpha (0.92f));
        g.drawText (caption, captionBox, juce::Justification::centredLeft, true);
    }

    if (meter >= 0.0f && clip.intersects (meterArea().getSmallestIntegerContainer().expanded (2)))
    {
        const auto area = meterArea();
        g.setColour (skin.screenLine.brighter (0.18f));
        g.fillRoundedRectangle (area, 2.0f);
        const auto level = juce::jlimit (0.0f, 1.0f, meter);
        if (level > 0.004f)
        {
            g.setColour (accentInk());
            g.fillRoundedRectangle (area.withWidth (juce::jmax (44.0f * level, 2.0f)), 2.0f);
        }
    }
}
} // namespace sorvane
