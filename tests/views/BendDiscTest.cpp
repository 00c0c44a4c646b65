/*
 * Checks a disc control that picks one of eight bend ranges from a press, by sending it made-up
 * mouse events and reading the choice back from a real processor's parameter. The fixture joins
 * disc, processor and flip counter: a press either changes the parameter or calls the flip
 * callback, and the tests look at both. Further tests cover the hover reports, the copying of the
 * wheel values on the clock's tick and the painted pixels. Points are polar around (200, 200), so
 * they fit only the 400 px bounds set up first.
 */
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "support/ControlDriving.h"
#include "views/BendDisc.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvik::testing;

namespace
{
/** A 400 px disc (R = 104.5 around (200, 200)) on a real processor, counting its flip requests. */
class Disc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        disc.setBounds (0, 0, 400, 400);
        disc.processor = &processor;
        disc.onFlip = [this] { ++flips; };
    }

    /** A point at an angle (degrees from +x, y down) and a distance from the centre. */
    juce::Point<float> at (double degrees, float distance) const
    {
        const auto a = juce::degreesToRadians (degrees);
        return { 200.0f + distance * (float) std::cos (a), 200.0f + distance * (float) std::sin (a) };
    }

    // The raw value is the plain index held as a float, so it is rounded before it is compared
    // with whole numbers.
    int range() const { return juce::roundToInt (processor.parameters.getRawParameterValue ("bendRange")->load()); }

    void setRange (int index)
    {
        // The setter takes a value normalised to 0..1, so the index is converted first; passing
        // the bare index would not select that range.
        auto* p = processor.parameters.getParameter ("bendRange");
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    // Sends down and up at the same point straight to the disc, without a drag between them. The
    // click count goes into both events, so a double click is one call with clicks = 2.
    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        disc.mouseDown (mouseAt (disc, p, mods, clicks));
        disc.mouseUp (mouseAt (disc, p, mods, clicks));
    }

    // Must equal disc.radius() at 400 x 400, because the test points are multiples of it. The
    // radius test below includes that size and would show a mismatch.
    static constexpr float r = 104.5f;
    // Declared before the disc, so it is destroyed after it: the disc holds a plain pointer to
    // this processor.
    sorvane::SorvaneProcessor processor;
    sorvane::BendDisc disc;
    int flips = 0;
};

// The expected radii fit half the smaller side less 16, capped at 104.5. For 300 x 200 that is 100
// - 16 = 84; for 264 x 264 it would be 116, so the cap applies. A 20 px disc gives 10 - 16 = -6:
// the radius is not clamped at zero, and code using it has to cope with a negative value.
TEST_F (Disc, TheRingRadiusFollowsTheSmallerSideUpToItsLimit)
{
    struct Case
    {
        int w, h;
        float radius;
    };
    for (const auto& c : { Case { 100, 100, 34.0f }, Case { 400, 400, 104.5f }, Case { 264, 264, 104.5f },
                           Case { 300, 200, 84.0f }, Case { 20, 20, -6.0f } })
    {
        disc.setBounds (0, 0, c.w, c.h);
        EXPECT_FLOAT_EQ (disc.radius(), c.radius) << c.w << " x " << c.h;
    }
}

// The angles in the table fit eight positions spread 220 / 7 = 31.43 degrees apart, from -200
// (position 0) to 20 (position 7). A point at 180 degrees, the same as -180, is 20 from position 0
// and 11.43 from position 1, so 1 wins. Straight down is 70 degrees from both ends, and the tie
// goes to the lower index.
TEST_F (Disc, APressPicksTheNearestRangeOrFlips)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    // The ring button sits at 120 degrees clockwise from twelve o'clock, that is 30 degrees from +x.
    const auto button = at (30.0, r + 5.0f);
    struct Case
    {
        const char* what;
        juce::Point<float> point;
        juce::ModifierKeys mods;
        int clicks;
        float flipAmount;
        bool withFlip;
        int range; // expected choice; 2 (the starting one) when nothing is picked
        int flips;
    };
    // The rows come in pairs on either side of a limit: 0.56 r against 0.54 r for the dead centre,
    // one click against two on the ring band, flip amount 0.5 against 0.6 for the side that faces
    // the user. With r = 104.5 the band's edges r - 7 and r + 7 lie at 97.5 and 111.5.
    const Case cases[] = {
        { "straight up: positions 3 and 4 tie, the lower wins", at (-90.0, 0.8f * r), left, 1, 0.0f, true, 3, 0 },
        { "straight down: positions 0 and 7 tie around the circle", at (90.0, 0.8f * r), left, 1, 0.0f, true, 0, 0 },
        { "left, nearer position 1 than 0", at (180.0, 0.7f * r), left, 1, 0.0f, true, 1, 0 },
        { "beyond the ring, no flip callback", at (-11.43, 1.4f * r), left, 1, 0.0f, false, 6, 0 },
        { "just outside 0.55 r", at (-42.86, 0.56f * r), left, 1, 0.0f, true, 5, 0 },
        { "inside 0.55 r", at (-42.86, 0.54f * r), left, 1, 0.0f, true, 2, 0 },
        { "the hub", at (0.0, 0.0f), left, 1, 0.0f, true, 2, 0 },
        { "single click on the ring band", at (-90.0, r + 6.0f), left, 1, 0.0f, true, 2, 0 },
        { "double click on the ring band", at (-90.0, r - 6.0f), left, 2, 0.0f, true, 2, 1 },
        { "the ring band without a flip callback picks", at (-90.0, r), left, 1, 0.0f, false, 3, 0 },
        { "the ring button", button, left, 1, 0.0f, true, 2, 1 },
        { "right click on the ring button picks the nearest", button, right, 1, 0.0f, true, 7, 0 },
        { "turned over: beyond r + 7 flips back", at (-90.0, r + 20.0f), left, 1, 0.6f, true, 2, 1 },
        { "turned over: between 0.55 r and r - 7 is ignored", at (-90.0, 0.7f * r), left, 1, 0.6f, true, 2, 0 },
        { "half turned: still picks", at (-90.0, 0.7f * r), left, 1, 0.5f, true, 3, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row starts from range 2 and no flips, since the row before may have changed both.
        // An expected range of 2 therefore means that the press picked nothing.
        setRange (2);
        flips = 0;
        disc.flipAmount = c.flipAmount;
        // An empty callback is a case of its own: the ring band then stops being a flip area and
        // picks a range like the rest of the disc.
        disc.onFlip = c.withFlip ? std::function<void()> ([this] { ++flips; }) : nullptr;
        press (c.point, c.mods, c.clicks);
        EXPECT_EQ (range(), c.range);
        EXPECT_EQ (flips, c.flips);
    }
}

TEST_F (Disc, StraightUpChoosesFourSemitonesAndEveryNumberItsOwnRange)
{
    setRange (0);
    press (at (-90.0, 0.8f * r));
    EXPECT_EQ (processor.parameters.getParameter ("bendRange")->getCurrentValueAsText(), "4 st");

    for (int k = 0; k < 8; ++k)
    {
        // Starts from the neighbouring range, wrapping from 7 to 0, so a press that did nothing
        // could not pass by finding k already chosen.
        setRange ((k + 1) % 8);
        // The label's distance is 0.93 * 104.5 - 15 = 82.2 px, outside the dead centre (57.5 px)
        // and inside the ring band (97.5 px), so a single click there picks.
        press (at (sorvane::BendDisc::positionAngle (k), 0.93f * r - 15.0f)); // on the number's label
        EXPECT_EQ (range(), k);
        EXPECT_EQ (processor.parameters.getParameter ("bendRange")->getCurrentValueAsText(),
                   juce::String (sorvane::BendDisc::semitones[(size_t) k]) + " st");
    }
}

TEST_F (Disc, WithoutAProcessorAPressDoesNothing)
{
    setRange (2);
    // Only the disc loses its pointer. The fixture's processor lives on, so range() can still show
    // that its parameter kept the value 2. The flip callback stays set, yet the double click on
    // the band must not call it either.
    disc.processor = nullptr;
    press (at (-90.0, 0.8f * r));
    press (at (-90.0, r), juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (range(), 2);
    EXPECT_EQ (flips, 0);
}

TEST_F (Disc, TheRingButtonsHoverIsReportedOnChangeOnlyAndNeedsAFlipCallback)
{
    std::vector<bool> reports;
    disc.onButtonHover = [&] (bool on) { reports.push_back (on); };
    const auto bead = mirrow::skin::ringButtonBead ({ 200.0f, 200.0f }, r);
    disc.mouseMove (mouseAt (disc, bead));
    // One pixel further is still on the button, so this move must add no report. The five events
    // thus give four reports: on, off, on, off.
    disc.mouseMove (mouseAt (disc, bead.translated (1.0f, 0.0f)));
    disc.mouseMove (mouseAt (disc, at (-90.0, 0.5f * r)));
    disc.mouseMove (mouseAt (disc, bead));
    disc.mouseExit (mouseAt (disc, { 399.0f, 399.0f }));
    EXPECT_EQ (reports, (std::vector<bool> { true, false, true, false }));
    EXPECT_FALSE (disc.buttonHover);

    // Without a flip callback the button does not react to the pointer, so the same move leaves
    // both the flag and the list as they were.
    disc.onFlip = nullptr;
    disc.mouseMove (mouseAt (disc, bead));
    EXPECT_FALSE (disc.buttonHover);
    EXPECT_EQ (reports.size(), 4u);
}

TEST_F (Disc, TheClockFollowsTheWheelsBeyondATinyChange)
{
    processor.readout.pitchBend = -0.5f;
    processor.readout.modWheel = 0.25f;
    disc.timerCallback();
    EXPECT_FLOAT_EQ (disc.pitchWheel, -0.5f);
    EXPECT_FLOAT_EQ (disc.modWheel, 0.25f);

    // Both wheels move by 0.0015, too little to be taken over, so the disc keeps its earlier
    // values.
    processor.readout.pitchBend = -0.5015f;
    processor.readout.modWheel = 0.2515f;
    disc.timerCallback();
    EXPECT_FLOAT_EQ (disc.pitchWheel, -0.5f);
    EXPECT_FLOAT_EQ (disc.modWheel, 0.25f);

    // The mod wheel is now 0.01 away from the shown 0.25. One change large enough takes over both
    // wheels, which is why the pitch wheel also arrives at its pending -0.5015.
    processor.readout.modWheel = 0.26f;
    disc.timerCallback();
    EXPECT_FLOAT_EQ (disc.pitchWheel, -0.5015f);
    EXPECT_FLOAT_EQ (disc.modWheel, 0.26f);
}

TEST_F (Disc, TheClockRunsOnlyWhileTheDiscIsVisible)
{
    // A JUCE component starts out invisible, so the clock must not run before the first setVisible
    // (true).
    EXPECT_FALSE (disc.isTimerRunning());
    disc.setVisible (true);
    EXPECT_TRUE (disc.isTimerRunning());
    disc.setVisible (false);
    EXPECT_FALSE (disc.isTimerRunning());
}

/** The disc painted in each skin: the marker, the wheel arc, the needle and the ring button. */
TEST_F (Disc, TheFaceShowsTheRangeTheWheelsAndTheButtonInEachSkin)
{
    setRange (6);
    for (const auto& name : mirrow::skin::names())
    {
        ScopedSkin skin (name);
        SCOPED_TRACE (name);
        const auto& s = mirrow::skin::current();
        const auto d = 0.93f * r;

        disc.pitchWheel = -1.0f;
        // Small enough to count as zero: the picture is compared below with one painted at exactly
        // 0.
        disc.modWheel = 0.002f;
        const auto still = snapshot (disc);
        // The marker of "12 st" is filled with the base colour.
        const auto marker = at (sorvane::BendDisc::positionAngle (6), d).roundToInt();
        EXPECT_LT (colourDistance (still.getPixelAt (marker.x, marker.y), s.base), 12);
        // Full bend down lays the needle along -200 degrees; nothing points straight up.
        const auto down = at (-200.0, 0.4f * r).roundToInt();
        const auto up = at (-90.0, 0.4f * r).roundToInt();
        EXPECT_GT (still.getPixelAt (down.x, down.y).getAlpha(), 120);
        EXPECT_EQ (still.getPixelAt (up.x, up.y).getAlpha(), 0);

        // A mod wheel of 0.002 draws no arc; 0.5 lights the foot's arc from its start.
        disc.modWheel = 0.0f;
        const auto none = snapshot (disc);
        // The arc begins at clock 120 degrees, so this point is 20 degrees into it. Subtracting 90
        // turns a clock angle into the angle from +x that at() expects.
        const auto onArc = at (120.0 - 90.0 + 20.0, 0.62f * r).roundToInt(); // clock 140 degrees
        EXPECT_EQ (none.getPixelAt (onArc.x, onArc.y), still.getPixelAt (onArc.x, onArc.y));
        disc.modWheel = 0.5f;
        const auto moving = snapshot (disc);
        // The 2 px arc may straddle pixels: take the most covered one around the point.
        auto lit = moving.getPixelAt (onArc.x, onArc.y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (moving.getPixelAt (onArc.x + dx, onArc.y + dy).getAlpha() > lit.getAlpha())
                    lit = moving.getPixelAt (onArc.x + dx, onArc.y + dy);
        EXPECT_GT (lit.getAlpha(), 150);
        EXPECT_GT (colourDistance (lit, none.getPixelAt (onArc.x, onArc.y)), 40);

        // While the disc turns over with the pointer on its button, the button stays above the blurred copy.
        disc.buttonHover = true;
        const auto bead = mirrow::skin::ringButtonBead ({ 200.0f, 200.0f }, r).roundToInt();
        disc.flipAmount = 0.0f;
        // Taken with the hover already on, so the comparison with the turning disc differs in the
        // flip amount alone.
        const auto flat = snapshot (disc).getPixelAt (bead.x, bead.y);
        disc.flipAmount = 0.7f;
        const auto turning = snapshot (disc);
        EXPECT_LT (colourDistance (turning.getPixelAt (bead.x, bead.y), flat), 16);
        // ... while the marker fades into the blur.
        EXPECT_GT (colourDistance (turning.getPixelAt (marker.x, marker.y), s.base), 12);
        // The same disc is painted again in the next skin, so the turn and the hover are undone
        // here.
        disc.flipAmount = 0.0f;
        disc.buttonHover = false;
    }
}
} // namespace
