/*
 * Tests a round mixer whose four arms set levels by their distance from the centre, and whose rim
 * and ring button act as controls. Presses and moves are given as an angle and a distance and go
 * straight to the component; results are read from the processor's parameters, its undo history
 * and scope flag, and the fixture's callback records. Drawing is checked on snapshots, often
 * against a newly made mixer in the same state, which shows up a stale cached layer. Deferred
 * clicks need the message loop pumped, while clock ticks are called by hand.
 */
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "views/MixerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvik::testing;

namespace
{
using Mixer = MixerFixture;

// Angles are in degrees and grow clockwise on screen from the right: 30 is four o'clock, 180 is
// nine o'clock and 300 is upper right. With a ring of 156 the rim still answers at 160, 4 pixels
// out, but no longer at 164.
TEST_F (Mixer, RingGeometryAndHitTest)
{
    const auto geo = mixer->geometry();
    EXPECT_FLOAT_EQ (geo.ring, 156.0f);
    EXPECT_TRUE (mixer->hitsRim (at (180.0f, 160.0f)));
    EXPECT_FALSE (mixer->hitsRim (at (180.0f, 164.0f)));

    EXPECT_TRUE (mixer->hitTest (200, 200 - 162));   // inside r + 7
    EXPECT_FALSE (mixer->hitTest (200, 200 - 165));  // past it, above
    const auto button = at (30.0f, 156.0f + 12.0f); // on the ring button at four o'clock
    EXPECT_TRUE (mixer->hitTest ((int) button.x, (int) button.y));
    // The button point lies 168 from the centre, past the general limit of 156 + 7 = 163, so it is
    // hit for the button's sake alone, and only while a processor is bound.
    mixer->bind (nullptr);
    EXPECT_FALSE (mixer->hitTest ((int) button.x, (int) button.y));
}

TEST_F (Mixer, LevelAndQuadrantFollowTheDistanceAndTheSideOnly)
{
    EXPECT_FLOAT_EQ (mixer->levelAt (at (10.0f, distanceFor (1.0f))), 1.0f);
    EXPECT_NEAR (mixer->levelAt (at (250.0f, distanceFor (0.0f))), 0.0f, 1.0e-5f);
    // Distances beyond either end are clamped: 5 lies inside the hub and gives 0, 300 lies far
    // outside the ring and gives 1.
    EXPECT_FLOAT_EQ (mixer->levelAt (at (250.0f, 5.0f)), 0.0f);
    EXPECT_FLOAT_EQ (mixer->levelAt (at (250.0f, 300.0f)), 1.0f);
    EXPECT_NEAR (mixer->levelAt (at (100.0f, distanceFor (0.3f))), 0.3f, 1.0e-5f);
    // Quadrants count upper left 0, upper right 1, lower left 2, lower right 3. The pairs 200/280
    // and 100/80 fall on either side of the vertical axis; at distance 10 the point is on the hub,
    // which belongs to no arm.
    EXPECT_EQ (mixer->quadrantAt (at (200.0f, 60.0f)), 0);
    EXPECT_EQ (mixer->quadrantAt (at (280.0f, 60.0f)), 1);
    EXPECT_EQ (mixer->quadrantAt (at (100.0f, 60.0f)), 2);
    EXPECT_EQ (mixer->quadrantAt (at (80.0f, 60.0f)), 3);
    EXPECT_EQ (mixer->quadrantAt (at (80.0f, 10.0f)), -1);
}

TEST_F (Mixer, EachArmDragsItsLevelInOneUndoStep)
{
    for (int arm = 0; arm < 4; ++arm)
    {
        const auto id = mixer->arms[(size_t) arm].paramID;
        SCOPED_TRACE (id);
        const auto before = normalised (id);
        const auto steps = processor.history.undoStack.size();
        const auto angle = mixer->arms[(size_t) arm].angle;

        // Pressed somewhere in the arm's quadrant, not on the arm itself: only the distance counts.
        dragThrough (*mixer, at (angle + 20.0f, distanceFor (0.2f)),
                     { at (angle - 10.0f, distanceFor (0.5f)), at (angle + 5.0f, distanceFor (0.9f)) });

        EXPECT_NEAR (normalised (id), 0.9f, 0.011f);
        EXPECT_NEAR (mixer->arms[(size_t) arm].level, normalised (id), 1.0e-6f);
        // A press and two moves make one undo entry, so a single undo below must bring back the
        // value from before the press, not the one at 0.5.
        EXPECT_EQ (processor.history.undoStack.size(), steps + 1);
        EXPECT_EQ (mixer->gestureArm, -1);

        processor.history.undo();
        EXPECT_NEAR (normalised (id), before, 1.0e-6f);
    }
}

TEST_F (Mixer, ThePressOnTheHubChangesNothing)
{
    const auto before = normalised ("waveLevel");
    const auto steps = processor.history.undoStack.size();
    // The arm is chosen at the press. Starting on the hub chooses none, so dragging on out to the
    // full-level distance must not pick one up along the way.
    dragThrough (*mixer, at (225.0f, 10.0f), { at (225.0f, distanceFor (1.0f)) });
    EXPECT_EQ (mixer->grabbedArm, -1);
    EXPECT_FLOAT_EQ (normalised ("waveLevel"), before);
    EXPECT_EQ (processor.history.undoStack.size(), steps);
}

TEST_F (Mixer, RightClickAsksForTheQuadrantsLearnMenuEvenOnTheRing)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    press (at (300.0f, 156.0f), 1, right); // on the rim, upper right
    EXPECT_EQ (learnedArm, 1);
    press (at (30.0f, 168.0f), 1, right); // on the ring button, lower right
    EXPECT_EQ (learnedArm, 3);
    EXPECT_EQ (ringButtonCalls, 0);
    // A serial still at 0 shows that neither right click was taken for a rim click, so no scope
    // toggle is left waiting to fire later.
    EXPECT_EQ (mixer->clickSerial, 0);
}

TEST_F (Mixer, ASingleRimClickTogglesTheScopeLater)
{
    // Waits (up to 3 s) until the flag reads `expected`; the deferred click is a timer's message, which a busy
    // machine or a long run of earlier tests in this process may deliver late.
    auto waitFor = [this] (bool expected) {
        for (int step = 0; step < 150 && processor.scopeOn.load() != expected; ++step)
            pumpMessages (20);
        return processor.scopeOn.load() == expected;
    };

    processor.scopeOn = true;
    // Read before the press, so the measured span includes the whole delay. The check further down
    // allows 20 ms less than rimClickDelayMs for timer inaccuracy.
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    press (at (180.0f, 158.0f));
    EXPECT_TRUE (processor.scopeOn.load());   // not at once: a second click may still come
    pumpMessages (200);
    EXPECT_TRUE (processor.scopeOn.load());
    EXPECT_TRUE (waitFor (false));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - pressed, (double) sorvane::RadialMixer::rimClickDelayMs - 20.0);
    EXPECT_EQ (ringButtonCalls, 0);

    press (at (90.0f, 154.0f));
    EXPECT_TRUE (waitFor (true));
}

TEST_F (Mixer, ADoubleClickOnTheRimCancelsTheDeferredClick)
{
    processor.scopeOn = true;
    press (at (180.0f, 158.0f), 1);
    // The first press leaves a toggle waiting; the second, sent with a click count of 2, must
    // cancel it and call the ring button's action instead.
    press (at (180.0f, 158.0f), 2);
    EXPECT_EQ (ringButtonCalls, 1);
    EXPECT_EQ (mixer->clickSerial, 2);
    // This wait has to outlast rimClickDelayMs, or a toggle that was not cancelled would still be
    // pending and go unseen. The same holds for the other 600 ms waits.
    pumpMessages (600);
    EXPECT_TRUE (processor.scopeOn.load());
}

TEST_F (Mixer, TheRingButtonActsAtOnceAndCancelsAWaitingRimClick)
{
    // The flag starts off here, so a rim click that survived the button press would show by
    // turning it on.
    processor.scopeOn = false;
    press (at (180.0f, 158.0f));
    press (at (30.0f, 168.0f));
    EXPECT_EQ (ringButtonCalls, 1);
    pumpMessages (600);
    EXPECT_FALSE (processor.scopeOn.load());
}

TEST_F (Mixer, ARimClickDoesNothingOnceTheMixerIsGone)
{
    processor.scopeOn = true;
    press (at (180.0f, 158.0f));
    // The mixer is destroyed while its deferred click is pending. The late message must notice
    // that and touch neither the mixer nor the processor's flag, which outlives it.
    mixer.reset();
    pumpMessages (600);
    EXPECT_TRUE (processor.scopeOn.load());
}

TEST_F (Mixer, WithoutAProcessorTheRingIsNoControl)
{
    mixer->bind (nullptr);
    processor.scopeOn = true;
    press (at (180.0f, 158.0f));
    pumpMessages (600);
    EXPECT_TRUE (processor.scopeOn.load());
    EXPECT_EQ (mixer->clickSerial, 0);
    // With no processor to read from, the glow falls back to a fixed 0.6.
    EXPECT_FLOAT_EQ (mixer->glowLevel(), 0.6f);

    mixer->mouseMove (mouseAt (*mixer, at (180.0f, 158.0f)));
    EXPECT_FALSE (mixer->rimHover);
}

TEST_F (Mixer, HoverFollowsTheRimAndTheButton)
{
    std::vector<juce::String> calls;
    mixer->onRimHover = [&] (bool on) { calls.push_back (on ? "rim on" : "rim off"); };
    mixer->onRingButtonHover = [&] (bool on) { calls.push_back (on ? "button on" : "button off"); };

    mixer->mouseMove (mouseAt (*mixer, at (180.0f, 158.0f)));
    mixer->mouseMove (mouseAt (*mixer, at (181.0f, 157.0f)));
    mixer->mouseMove (mouseAt (*mixer, at (30.0f, 158.0f))); // on the rim and the button: the button wins
    mixer->mouseExit (mouseAt (*mixer, at (30.0f, 158.0f)));

    // Callbacks come only on a change, so the second move along the rim adds nothing. On the way
    // to the button its \"on\" comes before the rim's \"off\", and since the rim is already off by
    // then, the exit reports the button alone.
    const std::vector<juce::String> expected { "rim on", "button on", "rim off", "button off" };
    EXPECT_EQ (calls, expected);
}

TEST_F (Mixer, EscapeSendsItBackOnlyWhileForward)
{
    int escapes = 0;
    mixer->onEscape = [&] { ++escapes; };
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // At focus 0 the key is returned unhandled, so it stays available to whatever else listens for
    // Escape. Shift+Escape is refused even when the mixer is forward.
    EXPECT_FALSE (mixer->keyPressed (escape));
    mixer->focus = 1.0f;
    EXPECT_FALSE (mixer->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (mixer->keyPressed (escape));
    EXPECT_EQ (escapes, 1);
}

TEST_F (Mixer, TheClockRunsOnlyWhileVisibleAndBound)
{
    mixer->setVisible (true);
    EXPECT_TRUE (mixer->isTimerRunning());
    EXPECT_EQ (mixer->getTimerInterval(), 33);
    mixer->setVisible (false);
    EXPECT_FALSE (mixer->isTimerRunning());
    mixer->setVisible (true);
    mixer->bind (nullptr);
    EXPECT_FALSE (mixer->isTimerRunning());

    // Every tick calls onTick, after its repaint, whether or not anything moved.
    int ticks = 0;
    mixer->onTick = [&] { ++ticks; };
    mixer->timerCallback();
    // Each tick adds a fixed 1/30 to the phase, whatever time has really passed: this one is
    // called by hand, with the timer stopped and no processor bound.
    EXPECT_NEAR (mixer->phase, 1.0f / 30.0f, 1.0e-7f);
    EXPECT_EQ (ticks, 1);
    mixer->timerCallback();
    EXPECT_EQ (ticks, 2);
}

//======================================================================================================================
juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    // Pixel (x, y) has its centre at x + 0.5, y + 0.5, so half a pixel is taken off before
    // rounding: a point at 10.5 reads pixel 10.
    return image.getPixelAt (juce::roundToInt (p.x - 0.5f), juce::roundToInt (p.y - 0.5f));
}

TEST_F (Mixer, ASilentArmIsDrawnHollowWithoutAShaft)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto& s = mirrow::skin::current();

        const float levels[] = { 0.8f, 0.6f, 0.7f, 0.5f };
        for (size_t i = 0; i < 4; ++i)
            mixer->arms[i].level = levels[i];
        mixer->arms[2].silent = true;
        mixer->arms[2].activity = 1.0f; // a silent source shows no halo even with a meter

        const auto image = snapshot (*mixer);
        EXPECT_LT (colourDistance (pixel (image, mixer->tipOf (0)), sorvane::accentInk()), 12);
        EXPECT_LT (colourDistance (pixel (image, mixer->tipOf (2)), s.panel), 12);

        // Half-way along the shafts: the lit arm in its colour, the silent one only its faint guide.
        const auto middle = [&] (int arm) {
            return at (mixer->arms[(size_t) arm].angle, distanceFor (levels[arm] * 0.5f));
        };
        EXPECT_LT (colourDistance (pixel (image, middle (0)), sorvane::accentInk()), 30);
        // Two bounds frame the faint guide: far enough from the hint colour that no shaft is
        // there, yet far enough from the dim screen colour that something is still drawn.
        EXPECT_GT (colourDistance (pixel (image, middle (2)), s.hint), 60);
        EXPECT_GT (colourDistance (pixel (image, middle (2)), s.screenDim), 20);

        // The follower (SOLAR WIND) has a hollow tip too.
        EXPECT_LT (colourDistance (pixel (image, mixer->tipOf (3)), s.panel), 12);

        // With every level at 0 the tips sit on the hub's edge and no shaft is drawn.
        for (auto& arm : mixer->arms)
            arm.level = 0.0f;
        mixer->arms[2].silent = false;
        const auto down = snapshot (*mixer);
        EXPECT_LT (colourDistance (pixel (down, mixer->tipOf (0)), sorvane::accentInk()), 12);
        EXPECT_NEAR (mixer->tipOf (0).getDistanceFrom (mixer->geometry().centre), mixer->geometry().hub, 1.0e-3f);
        // middle() works from the local levels, not from the arms, so it still looks at
        // distanceFor (0.4) for arm 0, where the shaft was before the levels dropped to 0.
        EXPECT_GT (colourDistance (pixel (down, middle (0)), sorvane::accentInk()), 60);
    }
}

TEST_F (Mixer, ASmallMixerPaintsNothing)
{
    // Only the width is too small here, the height being ample. Painting stops altogether and
    // leaves the image transparent, but the centre still takes the mouse.
    mixer->setBounds (0, 0, 47, 300);
    const auto image = snapshot (*mixer);
    EXPECT_TRUE (isUniform (image));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_TRUE (mixer->hitTest (23, 150));
}

TEST_F (Mixer, TheScopeShowsTheOutputOnlyWhileOn)
{
    auto& readout = processor.readout;
    auto fill = [&] (float amplitude) {
        // A 220 Hz sine at 48 kHz, about 218 samples to a period, matching the fundamental given
        // below.
        for (int i = 0; i < sorvane::scopeSize; ++i)
            readout.scopeRing[(size_t) i]
                = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 48000.0);
        readout.scopeWrite = 1234;
        readout.fundamental = 220.0f;
    };

    auto differing = [] (const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    fill (0.5f);
    processor.scopeOn = false;
    const auto off = snapshot (*mixer);
    processor.scopeOn = true;
    const auto on = snapshot (*mixer);
    fill (0.0f);
    // Three pictures separate the two parts of the scope: off against silent leaves just the axis,
    // silent against on adds the trace of the 0.5 sine.
    const auto silent = snapshot (*mixer);

    EXPECT_GT (differing (off, silent), 100);  // the lensed axis alone
    EXPECT_GT (differing (silent, on), 1000);  // and the trace over it

    // Nothing of the scope lands on the hub or along an arm's band.
    const auto hub = mixer->geometry().centre + juce::Point<float> (0.0f, -mixer->geometry().hub * 0.6f);
    EXPECT_EQ (pixel (on, hub), pixel (off, hub));
}
} // namespace

namespace
{
TEST_F (Mixer, TheCachedDiscFollowsTheSkinTheSizeAndTheGlow)
{
    // A new mixer has nothing cached and must draw everything, so a difference of 0 from it proves
    // that the kept disc is up to date.
    auto fresh = [this] {
        auto other = std::make_unique<sorvane::RadialMixer>();
        other->setBounds (mixer->getBounds());
        other->arms = mixer->arms;
        other->bind (&processor);
        return other;
    };

    ScopedSkin graphite ("GRAPHITE");
    // This first snapshot fills the cache; the next one, with nothing changed, must leave the
    // redraw count at 1.
    snapshot (*mixer);
    EXPECT_EQ (mixer->discLayer.redraws, 1);
    const auto first = snapshot (*mixer);
    EXPECT_EQ (mixer->discLayer.redraws, 1); // copied, not drawn again
    EXPECT_EQ (differingPixels (first, snapshot (*fresh())), 0);

    {
        ScopedSkin bone ("BONE");
        const auto cached = snapshot (*mixer);
        EXPECT_EQ (differingPixels (cached, snapshot (*fresh())), 0);
        EXPECT_GT (differingPixels (cached, first), 1000); // the disc shows the new skin's screen
    }

    mixer->setBounds (10, 20, 320, 320);
    EXPECT_EQ (differingPixels (snapshot (*mixer), snapshot (*fresh())), 0);

    // Nothing is set on the mixer itself here: it has to find out from the processor that the kept
    // disc no longer fits.
    processor.parameters.getParameter ("gravity")->setValueNotifyingHost (0.1f);
    EXPECT_EQ (differingPixels (snapshot (*mixer), snapshot (*fresh())), 0);
}
} // namespace

namespace
{
TEST_F (Mixer, TheFrontLayerFollowsTheArmsTheHoversAndTheFocusButNotTheClock)
{
    // Any state that affects the picture must be copied here. A new field left out would make the
    // comparison fail although the cached layer is right.
    auto fresh = [this] {
        auto other = std::make_unique<sorvane::RadialMixer>();
        other->setBounds (mixer->getBounds());
        other->arms = mixer->arms;
        other->focus = mixer->focus;
        other->phase = mixer->phase;
        other->rimHover = mixer->rimHover;
        other->ringButtonHover = mixer->ringButtonHover;
        other->bind (&processor);
        return other;
    };
    // Gives the number of differing pixels, not a yes or no, so 0 means a match.
    auto matchesFresh = [&] { return differingPixels (snapshot (*mixer, 0.9f), snapshot (*fresh(), 0.9f)); };

    for (size_t i = 0; i < 4; ++i)
    {
        // The levels become 0.2, 0.4, 0.6 and 0.8, so setting arm 1 to 0.9 below is a real change.
        mixer->arms[i].level = 0.2f + 0.2f * (float) i;
        mixer->arms[i].activity = 0.6f;
    }
    const auto first = snapshot (*mixer, 0.9f);
    EXPECT_EQ (mixer->frontLayer.redraws, 1);

    // The clock moves the stars and streaks under and over the layer, which stays as it was drawn.
    mixer->phase += 2.0f;
    const auto later = snapshot (*mixer, 0.9f);
    EXPECT_EQ (mixer->frontLayer.redraws, 1);
    EXPECT_GT (differingPixels (first, later), 50);
    EXPECT_EQ (matchesFresh(), 0);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up, each applied on top of those before it. Every entry must therefore alter
    // something its predecessors left alone, or no redraw would be counted.
    const Change changes[] = {
        { "a level", [&] { mixer->arms[1].level = 0.9f; } },
        { "a silent arm", [&] { mixer->arms[2].silent = true; } },
        { "the rim hover", [&] { mixer->rimHover = true; } },
        { "the button hover", [&] { mixer->ringButtonHover = true; } },
        { "the focus", [&] { mixer->focus = 0.5f; } },
        { "the size", [&] { mixer->setBounds (0, 0, 330, 330); } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        const auto before = snapshot (*mixer, 0.9f);
        // Read after the \"before\" snapshot, which has brought the layer up to date, so the
        // single redraw expected next belongs to this change alone.
        const auto redraws = mixer->frontLayer.redraws;
        change.apply();
        const auto after = snapshot (*mixer, 0.9f);
        EXPECT_EQ (mixer->frontLayer.redraws, redraws + 1);
        EXPECT_GT (differingPixels (before, after), 0);
        EXPECT_EQ (matchesFresh(), 0);
    }
}

TEST_F (Mixer, ATickChangesNothingOutsideWhatItRepaints)
{
    auto& readout = processor.readout;
    for (int i = 0; i < sorvane::scopeSize; ++i)
        readout.scopeRing[(size_t) i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 48000.0);
    readout.scopeWrite = 1234;
    readout.fundamental = 220.0f;
    processor.scopeOn = true;

    for (const auto [level, gravity] : { std::pair { 0.0f, 1.0f }, std::pair { 0.5f, 0.0f }, std::pair { 1.0f, 1.0f } })
    {
        SCOPED_TRACE (level);
        processor.parameters.getParameter ("gravity")->setValueNotifyingHost (gravity); // the lens and the streaks
        for (auto& arm : mixer->arms)
        {
            arm.level = level;
            arm.activity = 0.9f;
        }
        const auto before = snapshot (*mixer);
        // Phase and activity are all that differ between the two snapshots, standing for what
        // moves from tick to tick; levels and gravity stay put within a round.
        mixer->phase += 1.0f;
        for (auto& arm : mixer->arms)
            arm.activity = 0.3f;
        const auto after = snapshot (*mixer);

        const juce::RectangleList<int> area (mixer->tickArea().getBounds());
        EXPECT_GT (differingPixels (before, after), 100);
        // With the area passed in, only pixels outside it are counted. One difference there would
        // mean a tick leaves old pixels on screen, because it does not repaint that spot.
        EXPECT_EQ (differingPixels (before, after, &area), 0);
        // It leaves out the figures outside the ring and the top and bottom of the disc's square.
        const auto geo = mixer->geometry();
        EXPECT_FALSE (area.containsPoint (geo.centre.toInt() + juce::Point<int> (175, 175)));
        // With a ring of 156 this point is 140 straight below the centre and must be left out,
        // while the one 153 to the right must be covered: the area is wide but not as tall as the
        // disc.
        EXPECT_FALSE (area.containsPoint (geo.centre.toInt() + juce::Point<int> (0, (int) (0.9f * geo.ring))));
        EXPECT_TRUE (area.containsPoint (geo.centre.toInt() + juce::Point<int> ((int) (geo.ring - 3.0f), 0)));
    }
}
TEST_F (Mixer, TheStarsStepFiveTimesASecondWhileNoSourceSoundsAndTenOtherwise)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to put the mixer on";
    processor.scopeOn = false;
    mixer->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    mixer->setVisible (true);

    for (const auto activity : { 0.0f, 0.5f })
    {
        SCOPED_TRACE (activity);
        for (auto& arm : mixer->arms)
            arm.activity = 0.0f;
        // One sounding arm out of four is enough to bring the faster rate.
        mixer->arms[2].activity = activity;
        mixer->timerCallback(); // what the picture shows changed: everything is repainted
        int steps = 0;
        for (int tick = 0; tick < 60; ++tick) // two seconds of the 30 Hz clock
        {
            // The ticks are called by hand with no message pumping in between, so the real timer,
            // started by showing the mixer, cannot slip extra ones into the count.
            mixer->timerCallback();
            if (! mixer->lastTickRepaint().isEmpty())
            {
                ++steps;
                EXPECT_EQ (mixer->lastTickRepaint().getBounds(), mixer->tickArea().getRectangle (0));
            }
        }
        // Sixty ticks are two seconds: ten steps a second make 20, one every third tick, and five
        // a second make 10, one every sixth. The margin of 1 allows for where in a step the count
        // begins.
        EXPECT_NEAR (steps, activity > 0.0f ? 20 : 10, 1);
    }
    mixer->removeFromDesktop();
}
} // namespace
