/*
 * Pins down the painters' geometry, colours and pixels. Hit areas, corner radii, ring points and
 * lamp colours are checked as plain return values, while the drawing functions run through
 * paintInto and are judged by sampled pixels or by the whole image staying uniform. Where a result
 * is compared with a skin's values, a ScopedSkin is set up first and the expected colours come
 * from current(). Colour tolerances leave room for rounding and blending.
 */
#include "look/Geometry.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirrow::skin
{
namespace
{
using torvik::testing::colourDistance;
using torvik::testing::paintInto;
using torvik::testing::ScopedSkin;

// Turns a clock angle, 0 at the top and growing clockwise, into a point. Taking off 90 degrees
// moves the zero to the x axis, and as y grows downwards the turn stays clockwise: 120 becomes 30
// degrees, so at distance 80 from (200, 150) the point is about (269.3, 190).
juce::Point<float> atClock (juce::Point<float> centre, float distance, float clockDegrees)
{
    const auto a = juce::degreesToRadians (clockDegrees - 90.0f);
    return centre + juce::Point<float> (std::cos (a), std::sin (a)) * distance;
}

TEST (Painters, RingButtonHitArea)
{
    const juce::Point<float> centre (200.0f, 150.0f);
    const float r = 80.0f;
    struct Row
    {
        float distance, clock;
        bool hit;
    };
    // The rows bracket each edge of the hit area. Along the radius it reaches from 4 inside the
    // ring to just over 15.5 outside; around the ring 13.5 degrees either side of 120 still hits
    // and 15 does not. 300 and -60 are the same direction, opposite the button, given both ways to
    // cover negative angles.
    const Row rows[] = {
        { r, 120.0f, true },         { r + 15.5f, 120.0f, true },  { r - 4.0f, 120.0f, true },
        { r - 4.1f, 120.0f, false }, { r + 15.7f, 120.0f, false }, { r, 106.5f, true },
        { r, 133.5f, true },         { r, 135.0f, false },         { r, 105.0f, false },
        { r, 300.0f, false },        { r, -60.0f, false },         { 0.0f, 120.0f, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.distance) + " at " + juce::String (row.clock));
        EXPECT_EQ (hitsRingButton (atClock (centre, row.distance, row.clock), centre, r), row.hit);
    }
}

TEST (Painters, CornerRadiusAndRingPoints)
{
    ScopedSkin skin ("GRAPHITE");
    // The first two values fit 0.42 of the size with a ceiling of 7: 10 gives 4.2, while 30 would
    // give 12.6 and is held at 7. Zero, negative and NaN sizes all come out as 0.
    EXPECT_FLOAT_EQ (cornerRadius (10.0f), 4.2f);
    EXPECT_FLOAT_EQ (cornerRadius (30.0f), 7.0f);
    EXPECT_FLOAT_EQ (cornerRadius (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (cornerRadius (-3.0f), 0.0f);
    EXPECT_FLOAT_EQ (cornerRadius (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    const juce::Point<float> c (10.0f, 20.0f);
    const auto diagonal = juce::MathConstants<float>::pi / 4.0f;
    auto p = pointOnRing (c, 10.0f, diagonal);
    EXPECT_NEAR (p.getDistanceFrom (c), 10.0f, 1e-4f);
    // An infinite radius falls back to the centre itself instead of giving a non-finite point.
    EXPECT_EQ (pointOnRing (c, std::numeric_limits<float>::infinity(), 1.0f), c);

    // The same angle and radius now land on a square of half-width 10 around (10, 20). The
    // diagonal goes to its corner (20, 30), about 14.1 from the centre, where the round ring kept
    // the distance at 10.
    current().squareRings = true;
    p = pointOnRing (c, 10.0f, diagonal);
    EXPECT_NEAR (p.x, 20.0f, 1e-4f); // on the square's corner
    EXPECT_NEAR (p.y, 30.0f, 1e-4f);
    p = pointOnRing (c, 10.0f, 0.3f);
    EXPECT_NEAR (p.x, 20.0f, 1e-4f); // on the square's right side
}

TEST (Painters, LampColourScalesBrightnessAndSaturation)
{
    ScopedSkin skin ("GRAPHITE");
    const auto colour = juce::Colour::fromHSV (0.6f, 0.5f, 0.5f, 1.0f);
    // Level 0 scales the brightness by 0.86, from 0.5 to 0.43, and level 1 by 1.02, to 0.51;
    // saturation at level 1 grows by 1.16, to 0.58.
    EXPECT_NEAR (lampColour (colour, 0.0f, false).getBrightness(), 0.5f * 0.86f, 0.01f);
    EXPECT_NEAR (lampColour (colour, 1.0f, false).getBrightness(), 0.5f * 1.02f, 0.01f);
    EXPECT_NEAR (lampColour (colour, 1.0f, false).getSaturation(), 0.5f * 1.16f, 0.01f);
    // Folded: the middle is dark, both ends bright.
    EXPECT_EQ (lampColour (colour, 0.5f, true), lampColour (colour, 0.0f, false));
    EXPECT_EQ (lampColour (colour, 0.0f, true), lampColour (colour, 1.0f, false));
    // Levels above 1 are held at 1, and NaN counts as 0.
    EXPECT_EQ (lampColour (colour, 7.0f, false), lampColour (colour, 1.0f, false));
    EXPECT_EQ (lampColour (colour, std::numeric_limits<float>::quiet_NaN(), false), lampColour (colour, 0.0f, false));
}

TEST (Painters, CollapsedOrNonFiniteAreasDrawNothing)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // One rectangle each for a zero width, a negative height, a NaN position and a NaN width.
    const juce::Rectangle<float> bad[] = { { 5.0f, 5.0f, 0.0f, 10.0f }, { 5.0f, 5.0f, 10.0f, -4.0f },
                                           { nan, 5.0f, 10.0f, 10.0f }, { 5.0f, 5.0f, nan, 10.0f } };
    for (const auto& r : bad)
    {
        const auto image = paintInto (40, 40, [&] (juce::Graphics& g) {
            fillPanel (g, r, 4.0f, 1.0f);
            drawRaisedPanel (g, r, 4.0f, juce::Colours::red, false, true);
            drawPlate (g, r, 4.0f);
            drawScreen (g, r, 4.0f);
            drawStrip (g, r);
        });
        EXPECT_TRUE (torvik::testing::isUniform (image));
    }
    // Each call spoils one argument with a zero, a negative or a NaN and keeps the others usable,
    // so a stray mark points to the guard for that argument.
    const auto arcs = paintInto (40, 40, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        strokeArc (g, { 20.0f, 20.0f }, 0.0f, 0.0f, 2.0f, 2.0f);
        strokeArc (g, { 20.0f, 20.0f }, 10.0f, 0.0f, nan, 2.0f);
        strokeArc (g, { 20.0f, 20.0f }, 10.0f, 0.0f, 2.0f, 0.0f);
        drawRingButton (g, { 20.0f, 20.0f }, -5.0f, juce::Colours::white, true);
        drawBead (g, nan, 1.0f, 20.0f, juce::Colours::white, true);
    });
    EXPECT_TRUE (torvik::testing::isUniform (arcs));
}

TEST (Painters, PicturesInBothSkinsAndScales)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        ScopedSkin skin (name);
        const auto& s = current();
        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (name) + " x" + juce::String (scale));

            // The ring button's bead, at its computed position, in the bead colour.
            const juce::Point<float> centre (60.0f, 50.0f);
            const auto colour = juce::Colour (0xff3070c0);
            for (const auto active : { false, true })
            {
                const auto image = paintInto (120, 120, [&] (juce::Graphics& g) {
                    drawRingButton (g, centre, 30.0f, colour, active);
                }, juce::Colours::transparentBlack, scale);
                // Positions are worked out in unscaled units and multiplied by the scale to find
                // the image pixel.
                const auto bead = ringButtonBead (centre, 30.0f) * scale;
                // The bead is the button's colour moved towards the skin's text colour, three
                // quarters of the way when active and 0.45 when not.
                const auto expected = colour.interpolatedWith (s.text, active ? 0.75f : 0.45f);
                EXPECT_LE (colourDistance (image.getPixelAt ((int) (bead.x - 1.0f * scale), (int) bead.y), expected), 3);
                // Nothing at the opposite side of the ring.
                EXPECT_EQ (image.getPixelAt ((int) ((centre.x - 36.0f) * scale), (int) (centre.y * scale)).getAlpha(), 0);
            }

            // The plate: hairlines every 2 px make neighbouring columns differ, the gradient darkens downwards.
            const auto plate = paintInto (60, 40, [] (juce::Graphics& g) { drawPlate (g, { 0.0f, 0.0f, 60.0f, 40.0f }, 4.0f); },
                                          juce::Colours::transparentBlack, scale);
            // Checked at scale 1 only: at scale 2 the pixel columns 20 and 21 both lie in unscaled
            // column 10, so they would not fall on either side of a hairline's edge.
            if (scale == 1.0f)
                EXPECT_GT (plate.getPixelAt (20, 20).getBrightness(), plate.getPixelAt (21, 20).getBrightness());
            // Both samples share a column, so the hairlines affect them alike and the difference
            // comes from the gradient.
            EXPECT_GT (plate.getPixelAt ((int) (21 * scale), (int) (8 * scale)).getBrightness(),
                       plate.getPixelAt ((int) (21 * scale), (int) (36 * scale)).getBrightness());

            // The screen: dark inner shadow at the top, the bottom stop near the foot, the top stop under the shadow.
            const auto screen = paintInto (60, 60, [] (juce::Graphics& g) { drawScreen (g, { 0.0f, 0.0f, 60.0f, 60.0f }, 0.0f); },
                                           juce::Colours::transparentBlack, scale);
            EXPECT_LE (colourDistance (screen.getPixelAt ((int) (55 * scale), (int) (57 * scale)), s.screenBottom), 8);
            // The expected colour is a third of the way from the top stop to the middle one: 12 px
            // down, with the middle stop at 36, which is 0.6 of the 60 px height.
            EXPECT_LE (colourDistance (screen.getPixelAt ((int) (55 * scale), (int) (12 * scale)), s.screenTop.interpolatedWith (s.screenMid, 12.0f / 36.0f)), 8);
            EXPECT_LT (screen.getPixelAt ((int) (55 * scale), 0).getBrightness(), s.screenTop.getBrightness());
        }
    }
}

TEST (Painters, StripShadesFollowTheSkinsBrightness)
{
    struct Row
    {
        const char* skin;
        float shade, light;
    };
    for (const auto& row : { Row { "GRAPHITE", 0.45f, 0.1f }, Row { "BONE", 0.16f, 0.6f } })
    {
        SCOPED_TRACE (row.skin);
        ScopedSkin skin (row.skin);
        const auto image = paintInto (100, 4, [] (juce::Graphics& g) { drawStrip (g, { 0.0f, 0.0f, 100.0f, 4.0f }); });
        // Alpha is compared in 8-bit steps: GRAPHITE's shade of 0.45 is about 115 and BONE's 0.16
        // about 41. Row 0 holds the shade and row 1 the light line under it, and the shade fades
        // to less than a quarter of its middle strength at the left end.
        EXPECT_NEAR (image.getPixelAt (50, 0).getAlpha(), juce::roundToInt (row.shade * 255.0f), 2);
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), image.getPixelAt (50, 0).getAlpha() / 4);
        EXPECT_NEAR (image.getPixelAt (50, 1).getAlpha(), juce::roundToInt (row.light * 255.0f), 2);
    }
}
} // namespace
} // namespace mirrow::skin
