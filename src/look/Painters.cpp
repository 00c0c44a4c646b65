/*
 * Paints the skin's panels, plates, screens, rails and lamps straight from the current skin, so a
 * skin change shows at the next paint. The surface painters refuse an unusable rectangle, limit
 * the corner radius, fill the rounded body and then clip to it for the inner lights and shadows.
 * `plateShades` and `screenShades` paint nothing: they report the colours `drawPlate` and
 * `drawScreen` produce, and share constants with them so that the two stay in step. The ring
 * button and the rail bead share their fade and their bead.
 */
#include "look/Painters.h"

#include "platform/Skin.h"

#include <cmath>

namespace mirrow::skin
{
namespace
{
bool drawable (juce::Rectangle<float> r)
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth())
           && std::isfinite (r.getHeight()) && r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}

float safeCorner (juce::Rectangle<float> r, float corner)
{
    if (! std::isfinite (corner) || corner < 0.0f)
        return 0.0f;
    // A radius over half the shorter side would make the corners overlap: 8 on a 40 x 10 rectangle
    // becomes 5.
    return std::min (corner, 0.5f * std::min (r.getWidth(), r.getHeight()));
}

juce::Path rounded (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

void fillCircle (juce::Graphics& g, juce::Point<float> c, float diameter)
{
    g.fillEllipse (c.x - 0.5f * diameter, c.y - 0.5f * diameter, diameter, diameter);
}

// The rail's fade towards its ends: cos(offset x pi/2)^1.6 for offsets in -1..1.
float railFade (float offset)
{
    // The max keeps a cosine that rounds to just below 0 at the ends away from `pow`, which gives
    // NaN for a negative base with the exponent 1.6. At an offset of 0.5 the fade is 0.707^1.6,
    // about 0.57.
    return std::pow (std::max (0.0f, std::cos (offset * juce::MathConstants<float>::halfPi)), 1.6f);
}

juce::Colour fadedAlpha (juce::Colour c, float fade)
{
    return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (c.getAlpha() * fade)));
}

// The bead shared by the ring button and the rail: a halo when active, the bead, its highlight dot.
void fillBead (juce::Graphics& g, juce::Point<float> bead, juce::Point<float> highlight, juce::Colour colour, bool active)
{
    const auto& s = current();
    if (active)
    {
        // The halo goes under the bead: it is three times as wide and would tint the bead if drawn
        // later.
        g.setColour (s.text.withAlpha ((juce::uint8) 20));
        fillCircle (g, bead, 15.0f);
    }
    g.setColour (colour.interpolatedWith (s.text, active ? 0.75f : 0.45f));
    fillCircle (g, bead, 5.0f);
    g.setColour (juce::Colour (s.text).withAlpha (active ? 1.0f : 0.55f));
    fillCircle (g, highlight, 1.7f);
}
} // namespace

juce::Colour withAlpha (juce::Colour colour, float alpha)
{
    // NaN would pass through `jlimit` unchanged. Infinities become 0 here too, so a broken value
    // gives a transparent colour.
    if (! std::isfinite (alpha))
        alpha = 0.0f;
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

void fillPanel (juce::Graphics& g, juce::Rectangle<float> rect, float corner, float strength)
{
    if (! drawable (rect))
        return;
    const auto& s = current();
    const auto r = safeCorner (rect, corner);
    g.setGradientFill (juce::ColourGradient (s.base.darker (0.55f), rect.getCentreX(), rect.getY(),
                                             s.panel.brighter (0.06f), rect.getCentreX(), rect.getBottom(), false));
    g.fillRoundedRectangle (rect, r);

    // The clip makes the two outlines uneven. Moved down 1.4 px, the 1.6 px stroke shows from 0.6
    // to 2.2 px below the top edge, while its bottom run falls outside; moved up 1.6 px, the
    // second shows above the bottom edge and loses its top run. The saved state gives the caller
    // its own clip back.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (rounded (rect, r));
    g.setColour (withAlpha (black, 0.55f * strength));
    g.drawRoundedRectangle (rect.translated (0.0f, 1.4f), r, 1.6f);
    g.setColour (withAlpha (s.text, 0.13f * strength));
    g.drawRoundedRectangle (rect.translated (0.0f, -1.6f), r, 1.2f);
}

void drawRaisedPanel (juce::Graphics& g, juce::Rectangle<float> rect, float corner, juce::Colour colour, bool down,
                      bool highlighted)
{
    if (! drawable (rect))
        return;
    fillPanel (g, rect, corner, 1.0f);

    auto face = juce::Rectangle<float> (rect.getX() + 1.8f, rect.getY() + 1.8f, std::max (0.0f, rect.getWidth() - 3.6f),
                                        std::max (0.0f, rect.getHeight() - 3.6f));
    if (down)
        face = face.translated (0.0f, 0.9f);
    // The margins of 1.8 px use up a rectangle 3.6 px wide or high, and then the recessed panel is
    // all that shows.
    if (! drawable (face))
        return;
    const auto r = safeCorner (face, corner);

    // A pressed face has no drop shadow, which together with its shift makes it look sunk. The
    // shadow comes before the face, which covers all but its lowest 1.6 px.
    if (! down)
    {
        g.setColour (black.withAlpha ((juce::uint8) 107));
        g.fillRoundedRectangle (face.translated (0.0f, 1.6f), r);
    }
    g.setGradientFill (juce::ColourGradient (colour.brighter (highlighted ? 0.17f : 0.09f), face.getCentreX(),
                                             face.getY(), colour.darker (down ? 0.42f : 0.3f), face.getCentreX(),
                                             face.getBottom(), false));
    g.fillRoundedRectangle (face, r);

    // The same clipped outlines as in `fillPanel`, but light at the top and dark at the bottom, so
    // that the face stands out where the panel recedes.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (rounded (face, r));
    g.setColour (withAlpha (current().text, down ? 0.14f : 0.34f));
    g.drawRoundedRectangle (face.translated (0.0f, 1.1f), r, 1.5f);
    g.setColour (black.withAlpha ((juce::uint8) 102));
    g.drawRoundedRectangle (face.translated (0.0f, -1.3f), r, 1.3f);
}

namespace
{
const auto plateHairline = white.withAlpha ((juce::uint8) 14);

juce::ColourGradient plateGradient (juce::Rectangle<float> rect)
{
    const auto& s = current();
    juce::ColourGradient gradient (s.plateTop, rect.getCentreX(), rect.getY(), s.plateBottom, rect.getCentreX(),
                                   rect.getBottom(), false);
    gradient.addColour (0.34, s.plateUpper);
    gradient.addColour (0.78, s.plateLower);
    return gradient;
}
} // namespace

std::array<juce::Colour, 2> plateShades (juce::Rectangle<float> rect, float y)
{
    const auto height = rect.getHeight();
    // A height outside the plate takes the nearest end, and a flat rectangle the top colour. For a
    // plate at y = 10 that is 40 high, y = 23.6 gives 13.6 / 40 = 0.34, the position of
    // `plateUpper`.
    const auto at = height > 0.0f && std::isfinite (y) ? juce::jlimit (0.0, 1.0, (double) ((y - rect.getY()) / height))
                                                        : 0.0;
    const auto shade = plateGradient (rect).getColourAtPosition (at);
    return { shade, shade.overlaidWith (plateHairline) };
}

void drawPlate (juce::Graphics& g, juce::Rectangle<float> rect, float corner)
{
    if (! drawable (rect))
        return;
    const auto r = safeCorner (rect, corner);
    g.setGradientFill (plateGradient (rect));
    g.fillRoundedRectangle (rect, r);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (rounded (rect, r));
    g.setColour (plateHairline);
    for (auto x = rect.getX(); x < rect.getRight(); x += 2.0f)
        g.fillRect (juce::Rectangle<float> (x, rect.getY(), 1.0f, rect.getHeight()));

    // The edge lines stop where the corners begin to curve. When the radius is half the plate's
    // width, nothing is left for them and they are dropped.
    const auto stripWidth = rect.getWidth() - 2.0f * r;
    if (stripWidth > 0.0f)
    {
        g.setColour (white.withAlpha ((juce::uint8) 26));
        g.fillRect (juce::Rectangle<float> (rect.getX() + r, rect.getY(), stripWidth, 1.5f));
        g.setColour (black.withAlpha ((juce::uint8) 56));
        g.fillRect (juce::Rectangle<float> (rect.getX() + r, rect.getBottom() - 1.5f, stripWidth, 1.5f));
    }
}

namespace
{
const auto screenSheen = white.withAlpha ((juce::uint8) 14);
} // namespace

std::array<juce::Colour, 4> screenShades()
{
    const auto& s = current();
    return { s.screenTop.overlaidWith (screenSheen), s.screenTop, s.screenMid, s.screenBottom };
}

void drawScreen (juce::Graphics& g, juce::Rectangle<float> rect, float corner)
{
    if (! drawable (rect))
        return;
    const auto& s = current();
    const auto r = safeCorner (rect, corner);
    // Drawn 1 px lower and before the body, which then covers it except along the bottom: the lit
    // rim reaches 1 px below rect.
    g.setColour (s.text.withAlpha ((juce::uint8) 36));
    g.fillRoundedRectangle (rect.translated (0.0f, 1.0f), r);

    juce::ColourGradient gradient (s.screenTop, rect.getCentreX(), rect.getY(), s.screenBottom, rect.getCentreX(),
                                   rect.getBottom(), false);
    gradient.addColour (0.6, s.screenMid);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (rect, r);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (rounded (rect, r));
    const auto x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
    g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 217), x, y, black.withAlpha ((juce::uint8) 0),
                                             x, y + 9.0f, false));
    g.fillRect (juce::Rectangle<float> (x, y, w, 9.0f));
    // Past its end point a gradient keeps its last colour, here a transparent one, so filling the
    // whole rectangle lightens only the upper left part.
    g.setGradientFill (juce::ColourGradient (screenSheen, x, y, screenSheen.withAlpha ((juce::uint8) 0),
                                             x + 0.34f * w, y + 0.62f * h, false));
    g.fillRect (rect);
    g.setColour (white.withAlpha ((juce::uint8) 13));
    g.fillRect (juce::Rectangle<float> (x, y + h - 1.0f, w, 1.0f));
}

void drawStrip (juce::Graphics& g, juce::Rectangle<float> rect)
{
    if (! drawable (rect))
        return;
    const auto light = isLight (current());
    const auto shade = withAlpha (black, light ? 0.16f : 0.45f);
    // The ends are the same black at alpha 0, so the line fades in and out over the outer 8% of
    // its length.
    juce::ColourGradient gradient (shade.withAlpha ((juce::uint8) 0), rect.getX(), rect.getY(),
                                   shade.withAlpha ((juce::uint8) 0), rect.getRight(), rect.getY(), false);
    gradient.addColour (0.08, shade);
    gradient.addColour (0.92, shade);
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (rect.getX(), rect.getY(), rect.getWidth(), 1.0f));
    g.setColour (withAlpha (white, light ? 0.6f : 0.1f));
    g.fillRect (juce::Rectangle<float> (rect.getX(), rect.getY() + 1.0f, rect.getWidth(), 1.0f));
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
{
    if (! (radius > 0.0f) || ! (thickness > 0.0f) || ! std::isfinite (radius) || ! std::isfinite (from)
        || ! std::isfinite (to) || ! std::isfinite (thickness) || ! std::isfinite (centre.x) || ! std::isfinite (centre.y))
        return;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Point<float> ringButtonBead (juce::Point<float> centre, float radius)
{
    // This angle runs from three o'clock, clockwise because y grows downwards, so 30 degrees here
    // is 120 in the clock angles of the arcs. A distance of radius + 6 puts the bead between the
    // arcs at + 3.5 and + 8.5. For a radius of 20 it lies about 22.5 right of the centre and 13
    // below.
    const auto a = juce::degreesToRadians (30.0f);
    return centre + juce::Point<float> (std::cos (a), std::sin (a)) * (radius + 6.0f);
}

void drawRingButton (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool active)
{
    if (! (radius > 0.0f) || ! std::isfinite (radius) || ! std::isfinite (centre.x) || ! std::isfinite (centre.y))
        return;
    const auto& s = current();
    const auto tint = colour.interpolatedWith (s.text, 0.28f);

    for (int j = 0; j < 16; ++j)
    {
        // Sixteen pieces of 1.375 degrees cover 22 degrees centred on the bead. Each has one flat
        // tint, faded by the offset of its middle: the first has -10.3125 / 11 = -0.9375 and a
        // fade of about 0.02, the two in the middle about 0.99.
        const auto h = 1.375f * (float) j - 11.0f;
        const auto from = juce::degreesToRadians (120.0f + h);
        const auto to = juce::degreesToRadians (120.0f + h + 1.375f);
        g.setColour (fadedAlpha (tint, railFade ((h + 0.6875f) / 11.0f)));
        for (const auto r : { radius + 3.5f, radius + 8.5f })
        {
            juce::Path segment;
            segment.addCentredArc (centre.x, centre.y, r, r, 0.0f, from, to, true);
            g.strokePath (segment, juce::PathStrokeType (1.0f));
        }
    }

    // In radians, about 29.6 degrees; with radius + 7 it sets the highlight a little further out
    // than the bead's centre.
    const auto a = 0.5166174f;
    fillBead (g, ringButtonBead (centre, radius),
              centre + juce::Point<float> (std::cos (a), std::sin (a)) * (radius + 7.0f), colour, active);
}

void drawBead (juce::Graphics& g, float x, float direction, float y, juce::Colour colour, bool active)
{
    if (! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (direction))
        return;
    const auto& s = current();
    const auto tint = colour.interpolatedWith (s.text, 0.28f);
    for (int j = 0; j < 16; ++j)
    {
        // The ring button's arcs as straight lines: sixteen pieces of 2 px from y - 16 to y + 16.
        // The fades are the same, since the first offset is again -15 / 16 = -0.9375.
        const auto top = y - 16.0f + 2.0f * (float) j;
        g.setColour (fadedAlpha (tint, railFade ((top + 1.0f - y) / 16.0f)));
        for (const auto railX : { x + 3.5f * direction, x + 8.5f * direction })
            g.drawLine (railX, top, railX, top + 2.0f, 1.0f);
    }

    const juce::Point<float> bead (x + 6.0f * direction, y);
    fillBead (g, bead, { bead.x - 0.4f * direction, y - 1.0f }, colour, active);
}

juce::Colour lampColour (juce::Colour colour, float value, bool fold)
{
    auto v = std::isfinite (value) ? value : 0.0f;
    // Folding makes the lamp dimmest at 0.5 and brightest at 0 and 1; 0.75 gives 0.5.
    if (fold)
        v = 2.0f * std::abs (v - 0.5f);
    v = juce::jlimit (0.0f, 1.0f, v);
    const auto& s = current();
    // With the default lamp fields, v = 1 multiplies both brightness and saturation by 1.16, and v
    // = 0 by 0.74 and 0.82.
    return colour.withMultipliedBrightness (s.lampBase + s.lampRange * v).withMultipliedSaturation (0.82f + 0.34f * v);
}
} // namespace mirrow::skin
