/*
 * These tests drive the ring and the sky order view without a window: they set the ring's public
 * state, call its handlers directly and compare counters, dot positions or painted pixels. RingRig
 * ties a ring to a real processor, and the week and the parameters reach the ring through that
 * processor. The ring is moved by hand, by writing shownPosition or flip or by calling
 * timerCallback, so the results do not depend on real time. Only the button clicks in the sky
 * order test need the message loop. Painting tests sample single pixels for colours and count
 * differing pixels for repaint areas and the cached layer.
 */
#include "views/SkyOrder.h"
#include "views/WeekRing.h"

#include "views/SkyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

constexpr float pi = juce::MathConstants<float>::pi;

// The processor is declared before the ring, which holds a plain pointer to it, so the ring is
// destroyed first. The callbacks capture this, so a rig must stay where it was built. The hovers
// list keeps the reported values in order, which lets a test see repeats as well as the last
// state.
struct RingRig
{
    SorvaneProcessor p;
    WeekRing ring;
    int flips = 0;
    juce::Array<bool> hovers;

    RingRig()
    {
        ring.setSize (240, 240);
        ring.processor = &p;
        ring.innerRadius = 54.0f;
        ring.onFlip = [this] { ++flips; };
        ring.onHover = [this] (bool on) { hovers.add (on); };
    }

    // Turns polar into component coordinates. The y axis points down, so angles run clockwise from
    // three o'clock: 90 degrees is straight below the centre and -90 straight above.
    juce::Point<float> at (float radius, float degrees) const
    {
        return ring.centre() +
               juce::Point<float> (std::cos (degrees * pi / 180.0f), std::sin (degrees * pi / 180.0f)) * radius;
    }
};
} // namespace

TEST (WeekRing, RepaintsWhenThePlayheadOrTheEnvelopeMoves)
{
    RingRig rig;
    rig.p.readout.shownPosition = 0.2f;
    rig.ring.timerCallback(); // a ring that never drew repaints on its first tick
    EXPECT_EQ (rig.ring.timerRepaints, 1);
    EXPECT_FLOAT_EQ (rig.ring.shownPosition, 0.2f);

    // A move of 0.0004 of the week is too small to be worth a repaint, so the count has to stay at
    // 1.
    rig.p.readout.shownPosition = 0.2004f;
    rig.ring.timerCallback();
    EXPECT_EQ (rig.ring.timerRepaints, 1);

    // Measured from the attack the ring last showed, so the step is 0.004 whatever the parameter's
    // default is.
    setParameter (rig.p, "attack", rig.ring.shownAttack + 0.004f);
    rig.ring.timerCallback();
    EXPECT_EQ (rig.ring.timerRepaints, 1);
    // The new release takes the other sign from the shown one, so it is at least 0.3 away for any
    // default and has to trigger a repaint.
    const auto release = rig.ring.shownRelease > 0.0f ? -0.3f : 0.3f;
    setParameter (rig.p, "release", release);
    rig.ring.timerCallback();
    EXPECT_EQ (rig.ring.timerRepaints, 2);
    EXPECT_NEAR (rig.ring.shownRelease, release, 1.0e-6f);

    rig.ring.processor = nullptr; // without a processor the timer does nothing
    rig.ring.timerCallback();
    EXPECT_EQ (rig.ring.timerRepaints, 2);
}

TEST (WeekRing, DotsStandAtTheirMomentsAndLightNearThePlayhead)
{
    RingRig rig;
    rig.p.installWeek ({ approachAt (30.0) });
    const auto week = rig.p.currentWeek();
    ASSERT_EQ (week->events.size(), 1u);

    // One approach: no jitter, so it sits 8 degrees before its phase angle at the inner radius + 14.
    rig.ring.shownPosition = -1.0f;
    auto dot = rig.ring.dotFor (week->events[0], 0);
    // Phase 0 is at twelve o'clock, -90 degrees, so 8 degrees earlier gives -98. The radius is 54
    // + 14 = 68.
    EXPECT_FLOAT_EQ (dot.angle, -98.0f);
    EXPECT_FLOAT_EQ (dot.radius, 68.0f);
    EXPECT_EQ (dot.passing, 0.0f); // no playhead lights nothing

    // Just ahead of the playhead the attack window counts, just behind it the release window.
    rig.ring.shownAttack = 1.0f;
    rig.ring.shownRelease = -1.0f;
    // This also covers the wrap at the week's end: forward from 0.96 to phase 0 is 1 - 0.96 =
    // 0.04, not 0.96 backwards.
    rig.ring.shownPosition = 0.96f; // the approach at phase 0 is 0.04 ahead
    EXPECT_GT (rig.ring.dotFor (week->events[0], 0).passing, 0.1f);
    rig.ring.shownPosition = 0.04f; // 0.04 behind: the short release window has closed
    EXPECT_EQ (rig.ring.dotFor (week->events[0], 0).passing, 0.0f);

    // Approaches all at one moment, with extreme measurements, still give finite dots.
    std::vector<ostvel::Approach> crowd;
    for (int i = 0; i < 500; ++i)
    {
        auto a = approachAt (12.0);
        // Zero would upset a division or a logarithm, and 1.0e300 is far beyond a float's limit of
        // about 3.4e38. Either could leak infinity or NaN into a dot's place or size.
        a.missKm = i % 2 == 0 ? 0.0 : 1.0e300;
        crowd.push_back (a);
    }
    rig.p.installWeek (crowd);
    const auto crowded = rig.p.currentWeek();
    for (int k = 0; k < (int) crowded->events.size(); ++k)
    {
        // The index goes in along with the event, since these events share one moment and one
        // phase.
        const auto d = rig.ring.dotFor (crowded->events[(size_t) k], k);
        ASSERT_TRUE (std::isfinite (d.at.x) && std::isfinite (d.at.y) && std::isfinite (d.size)) << k;
        EXPECT_NEAR (d.angle, -90.0f, 8.0f); // phase 0, jitter within 8 degrees either way
    }

    // Dots keep clear of what sits under the centre.
    const ostvel::WeekEvent below{ 188.0 / 360.0, 1.0f, 0.0f, 0.0f, false }; // straight down
    // A turn of 188 degrees from twelve o'clock, less the 8 degree offset, is -90 + 188 - 8 = 90,
    // which is six o'clock.
    dot = rig.ring.dotFor (below, 0);
    // Here the dot must be at least 54 + 52 = 106 from the centre, while the one near twelve
    // o'clock sat at 68.
    EXPECT_GE (dot.radius, rig.ring.innerRadius + 52.0f);
}

TEST (WeekRing, TheButtonAndTheBandFlipTheRing)
{
    RingRig rig;
    const auto r = rig.ring.ringRadius();
    // The button lies at the lower right, and the point is 4 pixels beyond the ring's radius. The
    // band point at 200 degrees is on the far side, well away from it.
    const auto button = rig.at (r + 4.0f, 30.0f);
    const auto band = rig.at (r, 200.0f);
    const auto inside = rig.at (r * 0.5f, 200.0f);
    const auto outside = juce::Point<float> (2.0f, 2.0f);

    EXPECT_TRUE (rig.ring.hitTest ((int) band.x, (int) band.y));
    // JUCE hands a click to whatever lies behind when hitTest returns false, so the inside and the
    // corners must refuse it.
    EXPECT_FALSE (rig.ring.hitTest ((int) inside.x, (int) inside.y));
    EXPECT_FALSE (rig.ring.hitTest ((int) outside.x, (int) outside.y));

    // One click on the band does nothing; the flip needs the click count of 2 passed in the next
    // call. The button flips on a single click.
    rig.ring.mouseDown (mouseAt (rig.ring, band));
    EXPECT_EQ (rig.flips, 0);
    rig.ring.mouseDown (mouseAt (rig.ring, band, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (rig.flips, 1);
    rig.ring.mouseDown (mouseAt (rig.ring, button));
    EXPECT_EQ (rig.flips, 2);
    rig.ring.mouseDown (mouseAt (rig.ring, button, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rig.flips, 2);

    // Flipped: a click beside the ring turns it back; inside it the sky order's buttons take the clicks.
    rig.ring.flip = 1.0f;
    EXPECT_TRUE (rig.ring.hitTest ((int) outside.x, (int) outside.y));
    EXPECT_FALSE (rig.ring.hitTest ((int) inside.x, (int) inside.y));
    // Calling mouseDown directly skips hitTest, which is why both are checked.
    rig.ring.mouseDown (mouseAt (rig.ring, outside));
    EXPECT_EQ (rig.flips, 3);

    rig.ring.mouseMove (mouseAt (rig.ring, button));
    rig.ring.mouseMove (mouseAt (rig.ring, button));
    rig.ring.mouseMove (mouseAt (rig.ring, band));
    // Three moves give two reports: the second move over the button changes nothing, so it is not
    // reported again.
    EXPECT_EQ (rig.hovers, juce::Array<bool> ({ true, false }));
}

TEST (WeekRing, ReverseAndRandomiseChangeTheSkyOrder)
{
    RingRig rig;
    SkyOrder order;
    order.setSize (240, 240);
    // The view knows no processor; this callback is its only way to change the order here.
    order.onOrderChanged = [&rig] (bool reverse, bool random) { rig.p.setWeekOrder (reverse, random); };

    // Centred across: (240 - 150) / 2 = 45. The first button ends at 79 + 30 = 109, which leaves
    // 12 pixels before the second.
    EXPECT_EQ (order.reverseButton.getBounds(), juce::Rectangle<int> (45, 79, 150, 30));
    EXPECT_EQ (order.randomButton.getBounds(), juce::Rectangle<int> (45, 121, 150, 30));

    // Asks for the current week on each call, so lists taken before and after a click can be
    // compared.
    const auto names = [&rig]
    {
        juce::StringArray list;
        for (const auto& a : rig.p.currentWeek()->approaches)
            list.add (a.name);
        return list;
    };
    const auto played = names();
    // With a short list a shuffle could easily come back in the played order, and the check on the
    // random order would mean little.
    ASSERT_GT (played.size(), 3);

    order.reverseButton.triggerClick();
    // triggerClick only posts a message, so nothing changes until the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (order.reverseButton.getToggleState());
    EXPECT_TRUE (rig.p.getSkyReverse());
    const auto reversed = names();
    EXPECT_EQ (reversed[0], played[played.size() - 1]);
    EXPECT_EQ (reversed[reversed.size() - 1], played[0]);

    // Both clicks are handled in the one run of the loop below: the first switches reverse off,
    // the second switches random on.
    order.reverseButton.triggerClick();
    order.randomButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (rig.p.getSkyReverse());
    EXPECT_TRUE (rig.p.getSkyRandom());
    EXPECT_NE (names(), played);

    // The flip update shows the flags without clicking again.
    order.showOrder (true, false);
    EXPECT_TRUE (order.reverseButton.getToggleState());
    EXPECT_FALSE (order.randomButton.getToggleState());
    // Had showOrder called onOrderChanged with (true, false), random would now be off in the
    // processor.
    EXPECT_TRUE (rig.p.getSkyRandom());

    int closes = 0;
    order.onClose = [&closes] { ++closes; };
    // Escape counts only without modifiers. Returning false lets JUCE offer the key to the parent
    // component.
    EXPECT_FALSE (order.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (order.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (order.keyPressed (juce::KeyPress ('a')));
}

TEST (WeekRing, PaintsInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        // The skin is set before the colours are read and the rig is built, so both belong to the
        // same skin.
        SkinScope skin (name);
        const auto& s = mirrow::skin::current();
        RingRig rig;
        rig.p.installWeek ({ approachAt (0.0, "(H)", true), approachAt (100.0) });
        // Half the week is half a turn from twelve o'clock: -90 + 180 = 90 degrees, where the knob
        // is sampled below.
        rig.ring.shownPosition = 0.5f;

        auto image = paintedImage (rig.ring, s.screenMid);
        const auto r = rig.ring.ringRadius();
        // The playhead knob at six o'clock: screen bottom inside, screen text around it.
        const auto knob = rig.at (r, 90.0f);
        EXPECT_TRUE (near (image.getPixelAt ((int) knob.x, (int) knob.y), s.screenBottom, 10));
        // Seven pixels above the knob's middle the sample meets its outline, where blended edges
        // need a wider tolerance than the flat inside.
        EXPECT_TRUE (near (image.getPixelAt ((int) knob.x, (int) (knob.y - 7.0f)), s.screenText, 60));
        // A day mark at twelve o'clock.
        EXPECT_GT (colourDistance (image.getPixelAt ((int) rig.ring.centre().x, (int) (rig.ring.centre().y - r + 4.0f)),
                                   s.screenMid),
                   20);
        // The hazardous approach's dot.
        const auto dot = rig.ring.dotFor (rig.p.currentWeek()->events[0], 0);
        EXPECT_LT (
            colourDistance (image.getPixelAt (juce::roundToInt (dot.at.x), juce::roundToInt (dot.at.y)), s.hazard), 70);

        // Fully flipped, the sharp dots are gone and only a soft copy remains.
        rig.ring.flip = 1.0f;
        image = paintedImage (rig.ring, s.screenMid);
        // The same pixel and the same limit of 70 as before the flip, now from the other side.
        EXPECT_GT (
            colourDistance (image.getPixelAt (juce::roundToInt (dot.at.x), juce::roundToInt (dot.at.y)), s.hazard), 70);
    }
}
} // namespace sorvane

namespace sorvane
{
TEST (WeekRing, APlayheadMoveChangesOnlyTheAreaItRepaints)
{
    RingRig rig;
    std::vector<ostvel::Approach> approaches;
    // One approach in every 7 of the week's 168 hours gives 24 dots round the ring, every third
    // one hazardous, so the moves pass dots of both kinds.
    for (int h = 0; h < 168; h += 7)
        approaches.push_back (approachAt ((double) h, "(A)", h % 21 == 0));
    rig.p.installWeek (approaches);
    const auto background = mirrow::skin::current().screenMid;

    // The last pair crosses the end of the week, from 0.97 on to 0.02.
    for (const auto [from, to] : { std::pair { 0.10f, 0.13f }, std::pair { 0.50f, 0.52f }, std::pair { 0.97f, 0.02f } })
    {
        SCOPED_TRACE (from);
        rig.ring.shownPosition = from;
        const auto before = paintedImage (rig.ring, background);
        juce::RectangleList<int> area;
        // The area is gathered at the old position and again at the new one, because a move must
        // both wipe the old playhead and draw the new.
        rig.ring.addPlayheadArea (area);
        rig.ring.shownPosition = to;
        rig.ring.addPlayheadArea (area);
        const auto after = paintedImage (rig.ring, background);

        // Without this check the next one would also pass if nothing had moved at all.
        EXPECT_GT (differingPixels (before, after), 50); // the move shows
        EXPECT_EQ (differingPixels (before, after, &area), 0);
    }
}

TEST (WeekRing, TheCachedCirclesFollowTheSkinAndTheSize)
{
    RingRig rig;
    rig.ring.shownPosition = 0.3f;
    const auto first = paintedImage (rig.ring, juce::Colours::black); // fills the cache in GRAPHITE at 240 by 240
    EXPECT_EQ (rig.ring.ringLayer.redraws, 1);
    paintedImage (rig.ring, juce::Colours::black);
    EXPECT_EQ (rig.ring.ringLayer.redraws, 1); // copied, not drawn again

    // Builds a ring with the rig's settings but an empty cache, so any difference from the rig's
    // ring comes from a stale layer. It returns a pointer because components cannot be copied or
    // moved.
    auto fresh = [&rig] (int size) {
        auto ring = std::make_unique<WeekRing>();
        ring->processor = &rig.p;
        ring->setSize (size, size);
        ring->innerRadius = 54.0f;
        ring->shownPosition = 0.3f;
        return ring;
    };

    {
        SkinScope skin ("BONE");
        const auto cached = paintedImage (rig.ring, juce::Colours::black);
        EXPECT_EQ (differingPixels (cached, paintedImage (*fresh (240), juce::Colours::black)), 0);
        // The circles and ticks are in the new skin's colours.
        const auto mark = juce::Point<int> ((int) rig.ring.centre().x, (int) (rig.ring.centre().y - rig.ring.ringRadius() + 4.0f));
        EXPECT_NE (cached.getPixelAt (mark.x, mark.y), first.getPixelAt (mark.x, mark.y));
        EXPECT_GT (differingPixels (cached, first), 300);
    }

    // The inner radius stays 54 in both rings, so only the size can make the cached circles out of
    // date.
    rig.ring.setSize (300, 300);
    EXPECT_EQ (differingPixels (paintedImage (rig.ring, juce::Colours::black),
                                paintedImage (*fresh (300), juce::Colours::black)),
               0);
}
} // namespace sorvane
