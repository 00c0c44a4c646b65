// The bend disc's painting: the face, and the turn-over to the temperament picker.

#include "views/BendDisc.h"

#include "look/Fonts.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "views/SoftCopy.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** Every colour channel v becomes 255 - (255 - v) x (1 - f), alpha unchanged. */
juce::Colour lightened (juce::Colour colour, float f)
{
    // With f = 0.21875 a channel of 0 becomes 55.78, cut to 55; 255 stays 255.
    auto channel = [f] (juce::uint8 v) {
        return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) v) * (1.0f - f)));
    };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

juce::Point<float> along (juce::Point<float> c, float radius, double degrees)
{
    // With y pointing down, growing angles turn clockwise: -90 is straight up and 0 is to the
    // right. A clockArc angle is this one plus 90.
    const auto a = juce::degreesToRadians (degrees);
    return { c.x + radius * (float) std::cos (a), c.y + radius * (float) std::sin (a) };
}

/** An arc between two clock angles in degrees (0 at twelve o'clock, clockwise). */
juce::Path clockArc (juce::Point<float> c, float radius, float from, float to)
{
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, juce::degreesToRadians (from), juce::degreesToRadians (to),
                       true);
    return arc;
}
} // namespace

// Paints from back to front, so later shapes cover earlier ones: rings, track and numbers, marker,
// wheel arc, needle, hub. It changes no state, which lets paint call it for the plain face, the
// fading face and the soft copy alike.
void BendDisc::drawDisc (juce::Graphics& g) const
{
    const auto& skin = mirrow::skin::current();
    const auto c = centre();
    const auto r = radius();
    if (r <= 0.0f)
        return;
    // The number track runs between the two rings: at r = 104.5 it lies at about 97.2, with the
    // rings at 104.5 and 89.9.
    const auto d = 0.93f * r;

    auto circle = [c] (float radius) { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c); };
    g.setColour (lightened (skin.screenLine, 0.21875f));
    g.drawEllipse (circle (r), 1.0f);
    g.setColour (skin.screenLine);
    g.drawEllipse (circle (0.86f * r), 1.0f);

    // On light captions the accent is strong enough; on dark ones it is lightened to read on the screen.
    const auto highlight = skin.caption.getPerceivedBrightness() < 0.5f ? lightened (skin.accent, 6.0f / 11.0f)
                                                                         : skin.accent;

    g.setColour (skin.track);
    // Clock angles -110 and 110 equal screen angles -200 and 20, so the track ends exactly at
    // positions 0 and 7. Changing positionAngle means changing these too.
    g.strokePath (clockArc (c, d, -110.0f, 110.0f),
                  juce::PathStrokeType (skin.lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto selected = selectedPosition();
    g.setFont (mirrow::theme::mono (10.0f));
    for (int k = 0; k < (int) semitones.size(); ++k)
    {
        const auto a = positionAngle (k);
        // The selected position gets no tick because the marker is drawn there.
        if (k != selected)
        {
            g.setColour (skin.trackHigh);
            g.drawLine ({ along (c, d - 3.0f, a), along (c, d + 3.0f, a) }, skin.lineWidth);
        }
        g.setColour (k == selected ? highlight : lightened (skin.screenDim, 2.0f / 7.0f).withAlpha ((juce::uint8) 191));
        g.drawText (juce::String (semitones[(size_t) k]),
                    juce::Rectangle<float> (24.0f, 14.0f).withCentre (along (c, d - 15.0f, a)),
                    juce::Justification::centred, false);
    }

    const auto marker = juce::Rectangle<float> (7.0f, 7.0f).withCentre (along (c, d, positionAngle (selected)));
    // The base fill hides the track behind the marker before the outline goes on.
    g.setColour (skin.base);
    if (skin.squareRings)
        g.fillRect (marker);
    else
        g.fillEllipse (marker);
    g.setColour (highlight);
    if (skin.squareRings)
        g.drawRect (marker, 1.2f);
    else
        g.drawEllipse (marker, 1.2f);

    g.setColour (skin.screenLine);
    g.strokePath (clockArc (c, 0.62f * r, 120.0f, 240.0f), juce::PathStrokeType (2.0f));
    if (modWheel > 0.003f)
    {
        g.setColour (highlight.withAlpha ((juce::uint8) 217));
        // The arc fills clockwise from lower right through the foot to lower left. A wheel at 0.5
        // ends at 180, six o'clock; the cap at 1 keeps it within 240.
        g.strokePath (clockArc (c, 0.62f * r, 120.0f, 120.0f + 120.0f * juce::jmin (modWheel, 1.0f)),
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // A NaN or infinite bend counts as centred, so the needle always has a usable angle.
    const auto bend = juce::jlimit (-1.0f, 1.0f, std::isfinite (pitchWheel) ? pitchWheel : 0.0f);
    g.setColour (skin.screenText.withAlpha ((juce::uint8) 217));
    // Bend 0 gives -90, straight up; -1 and 1 give -200 and 20, the angles of the first and last
    // numbers.
    g.drawLine ({ c, along (c, 0.66f * r, 110.0 * bend - 90.0) }, 1.4f);

    // Drawn after the needle to cover its start at the centre.
    const auto hub = juce::Rectangle<float> (8.0f, 8.0f).withCentre (c);
    g.setColour (skin.base);
    g.fillEllipse (hub);
    g.setColour (skin.screenText);
    g.drawEllipse (hub, 1.0f);
}

void BendDisc::paint (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto c = centre();
    const auto r = radius();
    const auto rim = skin.screenLine.brighter (0.28f);

    if (flipAmount <= 0.001f)
    {
        drawDisc (g);
    }
    else
    {
        if (flipAmount < 0.999f)
        {
            // The layer fades the finished face as one picture, so overlapping strokes don't show
            // through each other. At flipAmount 0.25 it has 0.75 opacity.
            g.beginTransparencyLayer (1.0f - flipAmount);
            drawDisc (g);
            g.endTransparencyLayer();
        }

        juce::Path clip;
        // The clip ends a pixel inside the ring, and the lower bound of 0 keeps its size from
        // going negative on a tiny disc.
        const auto inner = juce::jmax (r - 1.0f, 0.0f);
        clip.addEllipse (juce::Rectangle<float> (2.0f * inner, 2.0f * inner).withCentre (c));
        // The size passed is a third of the disc, rounded up, plus 2: a width of 241 gives 81 + 2
        // = 83.
        drawSoftCopy (g, {}, (int) std::ceil ((float) getWidth() / 3.0f) + 2,
                      (int) std::ceil ((float) getHeight() / 3.0f) + 2, 0.5f * flipAmount, clip,
                      [this] (juce::Graphics& sg) {
                          drawDisc (sg);
                          for (const auto& [picture, offset] : neighbourPictures)
                              sg.drawImageAt (picture, offset.x, offset.y);
                      });

        // The ring is redrawn sharply over the copy, so the edge stays visible at full strength
        // throughout the turn.
        g.setColour (rim);
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c), 1.0f);
    }

    // Painted last and outside the fading layer, so the button keeps full opacity on both sides.
    // The radius check is repeated because drawDisc's early return doesn't end paint.
    if (r > 0.0f)
        mirrow::skin::drawRingButton (g, c, r, rim, buttonHover);
}
} // namespace sorvane
