#include "views/FrameTimer.h"
#include "views/HeldKeyboard.h"

#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sorvane
{
namespace
{
using torvik::testing::pumpUntil;

/** A component with a clock that counts its ticks and runs what a test gives it on each. */
struct Ticking : juce::Component, FrameTimer
{
    int ticks = 0;
    std::function<void()> onTick;
    void timerCallback() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }
};


bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** A window on the desktop holding a component. */
struct Window
{
    juce::Component top;
    explicit Window (juce::Component& inside)
    {
        top.setSize (200, 100);
        inside.setBounds (0, 0, 100, 50);
        top.addAndMakeVisible (inside);
        top.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        top.setVisible (true);
    }
};
} // namespace

TEST (FrameTimer, TicksOnTheFrameworkTimerOffScreenAndOnTheDisplayRefreshOnScreen)
{
    Ticking clock;
    clock.startTimer (20);
    EXPECT_TRUE (clock.isTimerRunning());
    EXPECT_EQ (clock.getTimerInterval(), 20);
    EXPECT_FALSE (clock.ticksOnDisplay());
    ASSERT_TRUE (pumpUntil ([&] { return clock.ticks >= 3; })) << "no window: the framework's timer ticks it";

    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    // Put on screen while running, the window's refresh takes over; taken off, the framework's timer again.
    {
        Window window (clock);
        EXPECT_TRUE (clock.ticksOnDisplay());
        const auto before = clock.ticks;
        ASSERT_TRUE (pumpUntil ([&] { return clock.ticks >= before + 3; }));
        window.top.removeFromDesktop();
        EXPECT_FALSE (clock.ticksOnDisplay());
        const auto offScreen = clock.ticks;
        ASSERT_TRUE (pumpUntil ([&] { return clock.ticks >= offScreen + 3; }));
        window.top.removeChildComponent (&clock);
    }

    clock.stopTimer();
    EXPECT_FALSE (clock.isTimerRunning());
    const auto stopped = clock.ticks;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (clock.ticks, stopped);
}

TEST (FrameTimer, AClockOnScreenTicksNoFasterThanItsIntervalAndMayDeleteItselfInItsTick)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    // Started before its window exists, it moves onto the window's refresh when shown.
    auto clock = std::make_unique<Ticking>();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    clock->startTimer (33);
    Window window (*clock);
    EXPECT_TRUE (clock->ticksOnDisplay());

    // The n-th tick comes no earlier than n intervals after the start, whatever the display's rate (a busy machine
    // makes it later, never earlier).
    ASSERT_TRUE (pumpUntil ([&] { return clock->ticks >= 12; }));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (elapsed, 12 * 33.0 - 1.0) << "ticks came faster than the interval";

    // A clock deleting itself in its own tick, on the display's refresh, leaves nothing behind.
    Ticking* raw = clock.get();
    raw->onTick = [&clock] { clock.reset(); };
    ASSERT_TRUE (pumpUntil ([&] { return clock == nullptr; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
}

TEST (FrameTimer, AClockFollowsTheComponentItIsGivenAndOutlivesIt)
{
    struct Plain : FrameTimer
    {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    } clock;

    // Not a component and following none: the framework's timer.
    clock.startTimer (15);
    ASSERT_TRUE (pumpUntil ([&] { return clock.ticks >= 2; }));

    auto followed = std::make_unique<juce::Component>();
    clock.follow (*followed);
    EXPECT_FALSE (clock.ticksOnDisplay());
    if (haveDisplay())
    {
        Window window (*followed);
        EXPECT_TRUE (clock.ticksOnDisplay());
        const auto before = clock.ticks;
        ASSERT_TRUE (pumpUntil ([&] { return clock.ticks >= before + 2; }));
        window.top.removeChildComponent (followed.get());
    }

    // The component it followed is deleted: it ticks on.
    followed.reset();
    EXPECT_FALSE (clock.ticksOnDisplay());
    const auto orphaned = clock.ticks;
    ASSERT_TRUE (pumpUntil ([&] { return clock.ticks >= orphaned + 2; }));
}

TEST (HeldKeyboard, LooksForKeyChangesOnItsOwnClockWhileVisibleWithTheFrameworksTimerOff)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    /** Counts how often middle C is drawn. */
    struct Counting : HeldKeyboard
    {
        using HeldKeyboard::HeldKeyboard;
        int middleCDrawn = 0;
        void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                            juce::Colour line, juce::Colour text) override
        {
            middleCDrawn += note == 60 ? 1 : 0;
            HeldKeyboard::drawWhiteNote (note, g, area, isDown, isOver, line, text);
        }
    };

    juce::MidiKeyboardState state;
    Counting keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard.setAvailableRange (36, 84);
    const auto frameworkTimer = [&keyboard] { return ((juce::Timer&) keyboard).isTimerRunning(); };
    EXPECT_FALSE (frameworkTimer());
    Window window (keyboard);
    window.top.setSize (600, 100);
    keyboard.setBounds (0, 0, 600, 90);
    EXPECT_FALSE (frameworkTimer());
    ASSERT_TRUE (pumpUntil ([&] { return keyboard.middleCDrawn > 0; })) << "the first paint";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    // A note played from elsewhere is drawn on the next look.
    auto drawn = keyboard.middleCDrawn;
    state.noteOn (1, 60, 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return keyboard.middleCDrawn > drawn; }));

    // Hidden it looks at nothing; shown again it draws what changed meanwhile.
    keyboard.setVisible (false);
    state.noteOff (1, 60, 0.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    drawn = keyboard.middleCDrawn;
    keyboard.setVisible (true);
    EXPECT_TRUE (pumpUntil ([&] { return keyboard.middleCDrawn > drawn; }));
    EXPECT_FALSE (frameworkTimer());
}
} // namespace sorvane
