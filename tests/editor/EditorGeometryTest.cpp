/*
 * These tests pin the arithmetic that sizes the editor's window and lays out a few of its parts,
 * as plain function calls with no editor open. A window's width is found first, from a stored
 * scale or from the display's work area, then held between 868 and 2240; the height follows from
 * the aspect, which changes when the deck is shown. The remaining tests check rectangles, repaint
 * areas, meter levels and an easing curve against values worked out by hand.
 */
#include "editor/EditorGeometry.h"
#include "editor/MeterLevels.h"
#include "editor/PlacementRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{
TEST (EditorGeometry, FirstWidthFollowsTheDisplaysWorkArea)
{
    struct Case
    {
        juce::Rectangle<int> workArea;
        bool deck;
        int width;
    };

    // The deck makes the content 978 high instead of 860, so the second case is (728 - 150) x 1400
    // / 978 = 827.4 before it is raised.
    const Case cases[] = {
        { { 0, 0, 1920, 1040 }, false, 1260 }, // room for 1448, held at the largest first width
        { { 0, 0, 1366, 728 }, true, 868 },    // 827 raised to the smallest width
        { { 0, 0, 1280, 800 }, false, 1058 },  // (800 - 150) x 1400 / 860 = 1058.1, truncated, below 0.95 x 1280
        { { 0, 0, 900, 2000 }, false, 868 },   // 0.95 x 900 = 855 raised to 868
        { { 0, 0, 3000, 300 }, false, 868 },   // at least 200 pixels of height are assumed
        { {}, false, 1260 },                   // no main display
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.workArea.toString() + (c.deck ? " deck" : ""));
        EXPECT_EQ (geometry::firstWidth (c.workArea, c.deck), c.width);
    }
}

TEST (EditorGeometry, StoredScaleIsClampedAndUnusableScalesCountAsAbsent)
{
    const juce::Rectangle<int> display { 0, 0, 1920, 1040 };
    // The width is the scale times 1400, held between 868 and 2240: 0.5 gives 700, raised to 868,
    // and 2.0 gives 2800, cut to 2240. Scales of 0.01 and below, NaN and infinity fall back to the
    // display's first width, 1260 here; clamping them instead would give 868 or 2240. The finite
    // 1.0e300 is still clamped, so the limit must apply before any conversion to int.
    const struct
    {
        double scale;
        int width;
    } cases[] = {
        { 1.0, 1400 },
        { 0.5, 868 },
        { 2.0, 2240 },
        { 0.9, 1260 },
        { 0.005, 1260 },
        { 0.01, 1260 },
        { -3.0, 1260 },
        { std::numeric_limits<double>::quiet_NaN(), 1260 },
        { std::numeric_limits<double>::infinity(), 1260 },
        { 1.0e300, 2240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        EXPECT_EQ (geometry::openingWidth (c.scale, display, false), c.width);
    }
}

TEST (EditorGeometry, TheWidestWindowFitsItsDisplaysWorkArea)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> workArea;
        juce::BorderSize<int> frame;
        bool deck;
        int width;
    };

    // The frame comes off the work area before the aspect is applied. With the title bar, 1080 -
    // 30 - 4 = 1046 pixels remain, and 1046 x 1400 / 860 = 1702.8, truncated to 1702. The deck's
    // row uses 978: 1080 x 1400 / 978 = 1546.01. Truncating matters, as rounding the width up
    // could push the height past the display.
    const Case cases[] = {
        { "a host's window on a 1920x1080 screen: the height is the limit", { 0, 0, 1920, 1080 }, {}, false, 1758 },
        { "a title bar of 30 and borders of 4 pixels", { 0, 0, 1920, 1080 }, { 30, 4, 4, 4 }, false, 1702 },
        { "the deck shown", { 0, 0, 1920, 1080 }, {}, true, 1546 },
        { "a narrow, tall display: the width is the limit", { 0, 0, 1200, 1900 }, {}, false, 1200 },
        { "a 4K display keeps the largest width", { 0, 0, 3840, 2160 }, {}, false, 2240 },
        { "a display too small for the smallest window", { 0, 0, 800, 600 }, {}, false, 868 },
        { "no work area", {}, {}, false, 2240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const geometry::WindowRoom room { c.workArea, c.frame };
        const auto width = geometry::widestFitting (room, c.deck);
        EXPECT_EQ (width, c.width);

        // The height the constrainer gives that width fits under the frame, unless the smallest window is too big.
        const auto limits = geometry::sizeLimits (&room, c.deck);
        EXPECT_EQ (limits.maxWidth, c.width);
        EXPECT_EQ (limits.maxHeight, juce::roundToInt (c.width / geometry::aspect (c.deck)));
        // The tightest row leaves nothing over: 1702 x 860 / 1400 = 1045.5 rounds to 1046, and
        // 1046 + 34 is exactly 1080. An empty work area sets no height to compare with, so it is
        // left out as well.
        if (c.width > geometry::smallestWidth && ! c.workArea.isEmpty())
            EXPECT_LE (limits.maxHeight + c.frame.getTopAndBottom(), c.workArea.getHeight());
    }

    // A window not on screen keeps the fixed limits.
    const auto unshown = geometry::sizeLimits (nullptr, false);
    // The heights are the widths over the aspect, rounded: 868 x 860 / 1400 = 533.2 and 2240 x 860
    // / 1400 = 1376.
    EXPECT_EQ (unshown.minWidth, 868);
    EXPECT_EQ (unshown.minHeight, 533);
    EXPECT_EQ (unshown.maxWidth, 2240);
    EXPECT_EQ (unshown.maxHeight, 1376);
}

TEST (EditorGeometry, ChooserPartsShrinkWithTheirArea)
{
    // The caption takes 14 pixels and the row below it starts 2 lower, at 146 + 16 = 162. The
    // row's height is the area's less 18, here 54 - 18 = 36. Each button is 26 wide with a gap of
    // 5 beside the middle, which leaves 392 - 2 x 31 = 330.
    const auto roomy = placement::chooserParts ({ 92, 146, 392, 54 });
    EXPECT_EQ (roomy.caption, juce::Rectangle<int> (92, 146, 392, 14));
    EXPECT_EQ (roomy.previous, juce::Rectangle<int> (92, 162, 26, 36));
    EXPECT_EQ (roomy.next, juce::Rectangle<int> (458, 162, 26, 36));
    EXPECT_EQ (roomy.middle, juce::Rectangle<int> (123, 162, 330, 36));

    const auto low = placement::chooserParts ({ 0, 0, 200, 20 });
    EXPECT_EQ (low.caption.getHeight(), 14);
    EXPECT_EQ (low.previous.getHeight(), 2);

    // The caption is served first and shrinks only when the whole area is lower than 14; the
    // buttons then get a height of zero, not a negative one.
    const auto flat = placement::chooserParts ({ 0, 0, 200, 10 });
    EXPECT_EQ (flat.caption.getHeight(), 10);
    EXPECT_EQ (flat.previous.getHeight(), 0);

    // The previous button is cut first, so the next one gets the 40 - 26 = 14 pixels that remain
    // and the middle nothing.
    const auto narrow = placement::chooserParts ({ 0, 0, 40, 54 });
    EXPECT_EQ (narrow.previous.getWidth(), 26);
    EXPECT_EQ (narrow.next.getWidth(), 14);
    EXPECT_EQ (narrow.middle.getWidth(), 0);
}

TEST (EditorGeometry, ALinesRepaintAreaHoldsTheLineItReplacesAndTheOneThatReplacesIt)
{
    using R = juce::Rectangle<int>;
    // A default line runs from the origin to the origin and stands for no line. Were it counted,
    // the area would stretch to the top left corner.
    const juce::Line<float> none, under (744.0f, 501.0f, 744.0f, 582.0f), moved (700.0f, 520.0f, 700.0f, 582.0f);

    // A vertical line has no width: it must still count, coming back as well as going away.
    EXPECT_EQ (placement::linesArea (none, under, 3.0f), R (741, 498, 6, 87));
    EXPECT_EQ (placement::linesArea (under, none, 3.0f), R (741, 498, 6, 87));
    // Both lines are covered, with 3 pixels on each side: x from 700 - 3 to 744 + 3 is 50 wide,
    // and y from 501 - 3 to 582 + 3 is 87 high.
    EXPECT_EQ (placement::linesArea (under, moved, 3.0f), R (697, 498, 50, 87));
    EXPECT_TRUE (placement::linesArea (none, none, 3.0f).isEmpty());
}

TEST (EditorGeometry, MetersShowSixtyDecibelsAndFallGently)
{
    EXPECT_FLOAT_EQ (meterLevel (0.0f), 0.0f);
    EXPECT_NEAR (meterLevel (0.001f), 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (meterLevel (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (meterLevel (4.0f), 1.0f);
    // 0.1 is -20 dB, which lies 40 / 60 of the way up a scale from -60 to 0 dB. Gains above 1 stay
    // at the top, and NaN reads as silence.
    EXPECT_NEAR (meterLevel (0.1f), 2.0f / 3.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (meterLevel (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // A level that drops from full to nothing falls 22 % of the way each tick; a rise is instant.
    float shown = 1.0f;
    for (float expected : { 0.78f, 0.6084f, 0.474552f })
    {
        shown = meterFall (shown, 0.0f);
        EXPECT_NEAR (shown, expected, 1.0e-5f);
    }
    EXPECT_FLOAT_EQ (meterFall (shown, 0.9f), 0.9f);
}

TEST (EditorGeometry, SmoothstepEases)
{
    EXPECT_FLOAT_EQ (geometry::smoothstep (0.5f), 0.5f);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125. The midpoint alone would also pass for a straight
    // line.
    EXPECT_FLOAT_EQ (geometry::smoothstep (0.25f), 0.15625f);
}
} // namespace
} // namespace sorvane
