/*
 * Checks a hint glow, a tween clock, a frame and a backdrop. The glow is driven by calling its
 * timer callback by hand, which makes its timing exact and independent of the machine, and its
 * brightness is read from a level or from painted pixels. The tween is the exception and runs on
 * real time through the message loop. The pictures are compared with the colours of the skin in
 * use.
 */
#include "platform/Skin.h"
#include "views/Frames.h"
#include "views/HintGlow.h"
#include "views/ViewFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;

/** Ticks a started glow until it hides itself; the number of ticks. */
int ticksUntilHidden (HintGlow& glow)
{
    glow.setVisible (true);
    int ticks = 0;
    // The cap ends the loop if a glow never hides itself; the wrong count then fails the test
    // instead of hanging it.
    while (glow.isVisible() && ticks < 1000)
    {
        glow.timerCallback();
        ++ticks;
    }
    return ticks;
}

TEST (HintGlow, PulsesOnceAndHidesOnTime)
{
    HintGlow glow (true);
    EXPECT_FLOAT_EQ (glow.glowLevel (1.25), 1.0f);
    EXPECT_FLOAT_EQ (glow.glowLevel (2.5), 0.0f);
    EXPECT_FLOAT_EQ (glow.glowLevel (-0.1), 0.0f);
    // Started here so that the later check can show that the glow stops its own clock when it
    // hides.
    glow.startTimer (33);
    // At 33 ticks for 1.1 s a tick is a thirtieth of a second, so 81 ticks make 2.7 s, a little
    // after the level has reached 0 at 2.5 s.
    EXPECT_EQ (ticksUntilHidden (glow), 81);
    EXPECT_FALSE (glow.isTimerRunning());

    HintGlow quick (false);
    quick.makeQuick();
    EXPECT_DOUBLE_EQ (quick.handOff, 0.45);
    EXPECT_FLOAT_EQ (quick.glowLevel (0.45), 1.0f);
    EXPECT_EQ (ticksUntilHidden (quick), 33); // 1.1 s

    // Waiting one second: dark and untouched for 30 ticks, lit after.
    HintGlow waiting (true);
    // A negative clock is a delay: at a thirtieth of a second per tick, -1 takes 30 ticks to reach
    // 0.
    waiting.clock = -1.0;
    waiting.setVisible (true);
    for (int tick = 0; tick < 30; ++tick)
    {
        waiting.timerCallback();
        EXPECT_EQ (waiting.level, 0.0f);
    }
    for (int tick = 0; tick < 5; ++tick)
        waiting.timerCallback();
    EXPECT_GT (waiting.level, 0.0f);
    EXPECT_TRUE (waiting.isVisible());
}

TEST (HintGlow, DrawsInTheHintColourOnlyWhileLit)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        ScopedSkin skin (name);
        HintGlow glow (false);
        glow.setBounds (0, 0, 100, 30);
        // The peak of the pulse, where the level is 1, so the edge is painted at its strongest.
        glow.clock = 1.25;
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = torvik::testing::snapshot (glow, scale);
            const auto edge = image.getPixelAt ((int) (50 * scale), (int) (1.4f * scale));
            EXPECT_LE (torvik::testing::colourDistance (edge.withAlpha ((juce::uint8) 255), mirrow::skin::current().hint), 6);
            EXPECT_GT (edge.getAlpha(), 150);
            // The middle stays clear at the peak too: the glow is drawn along the edge and does
            // not cover what lies under it.
            EXPECT_EQ (image.getPixelAt ((int) (50 * scale), (int) (15 * scale)).getAlpha(), 0);
        }
        glow.clock = 3.0;
        EXPECT_TRUE (torvik::testing::isUniform (torvik::testing::snapshot (glow)));
        // Back to the peak, so that the empty picture at 2 x 2 px is due to the size and not to
        // the time.
        glow.clock = 1.25;
        glow.setBounds (0, 0, 2, 2);
        EXPECT_TRUE (torvik::testing::isUniform (torvik::testing::snapshot (glow)));
    }
}

TEST (Tween, CallsItsCallbackOnEveryTick)
{
    Tween tween;
    int ticks = 0;
    tween.onTick = [&] { ++ticks; };
    tween.startTimer (16);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    tween.stopTimer();
    // About seven ticks fit into 120 ms; asking for two leaves room for a busy machine.
    EXPECT_GE (ticks, 2);
    Tween empty;
    empty.timerCallback(); // no callback: nothing happens
}

TEST (Frames, FrameOutlineFollowsTheSkinsFlag)
{
    ScopedSkin skin ("GRAPHITE");
    Frame frame;
    frame.setBounds (0, 0, 200, 100);
    const auto image = torvik::testing::snapshot (frame);
    const auto edge = image.getPixelAt (7, 50);
    EXPECT_NEAR (edge.getAlpha(), 148, 40);
    EXPECT_EQ (image.getPixelAt (3, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 0);

    // Changes the flag in the current skin itself; the frame reads it when painting, so the next
    // picture is empty.
    mirrow::skin::current().frames = false;
    EXPECT_TRUE (torvik::testing::isUniform (torvik::testing::snapshot (frame)));

    Backdrop backdrop;
    backdrop.setBounds (0, 0, 50, 20);
    const auto back = torvik::testing::snapshot (backdrop);
    EXPECT_EQ (back.getPixelAt (10, 0), mirrow::skin::current().backdrop);
    EXPECT_EQ (back.getPixelAt (10, 10), mirrow::skin::current().panel);
}
} // namespace
} // namespace sorvane
