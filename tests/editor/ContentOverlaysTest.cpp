// The overlays as a person meets them in a window: opened by the pointer, closed by Escape, with the status line
// following them. The editor sits on the desktop; clicks, moves and keys go in through its window's peer, the way
// the system delivers them, so the framework's own focus and key routing decide where they land.

#include "EditorFixture.h"
#include "HeldJob.h"

#include "look/Geometry.h"
#include "support/FinishFileWork.h"
#include "support/PumpUntil.h"
#include "support/WindowSystemKeys.h"

#include <cmath>
#include <functional>
#include <set>

namespace torvik::testing
{
namespace
{
using Content = sorvane::SorvaneContent;

class Overlays : public ContentTest
{
protected:
    EditorWindow window { f };

    void SetUp() override { ASSERT_NE (window.peer, nullptr); }

    void pointer (juce::Component& c, juce::Point<float> local, bool held) { window.pointer (c, local, held); }

    /** Moves there, then presses and lets go `clicks` times in quick succession. */
    void click (juce::Component& c, juce::Point<float> local, int clicks = 1)
    {
        pointer (c, local, false);
        for (int i = 0; i < clicks; ++i)
        {
            pointer (c, local, true);
            pointer (c, local, false);
        }
    }

    /** Escape as the window hands a key to the editor. */
    bool pressEscape() { return window.peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); }

    /** An overlay the pointer opens: the page it is on, how the pointer opens it, whether it is open, and the
        component that shows it. */
    struct OverlayCase
    {
        const char* name;
        int page;
        std::function<void()> open;
        std::function<bool()> isOpen;
        std::function<juce::Component&()> overlay;
        bool againWithFocusElsewhere = false;
    };

    /** Every overlay of the editor that the pointer opens inside the window. */
    std::vector<OverlayCase> overlayCases();

    /** Lets the overlays' tweens run to their end, and the status line follow. */
    void settle()
    {
        settleAnimations (100);
        pumpMessages (50);
    }
};

/** The point of a ring at a clock angle (degrees, 0 at twelve, clockwise) and radius. */
juce::Point<float> onClock (juce::Point<float> centre, float radius, float degrees)
{
    const auto a = juce::degreesToRadians (degrees);
    return centre + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
}

/** The first point of a component's area (scanned in 2 px steps) for which `hits` holds. */
juce::Point<float> firstPoint (const juce::Component& c, const std::function<bool (juce::Point<float>)>& hits)
{
    for (int y = 0; y < c.getHeight(); y += 2)
        for (int x = 0; x < c.getWidth(); x += 2)
            if (hits ({ (float) x, (float) y }))
                return { (float) x, (float) y };
    ADD_FAILURE() << "no such point on " << c.getName();
    return {};
}

std::vector<Overlays::OverlayCase> Overlays::overlayCases()
{
    return {
        { "the week ring's flip, by a double click on its rim", Content::sky,
          [this]
          {
              auto& ring = content.weekRing;
              const auto r = std::min (ring.getWidth(), ring.getHeight()) / 2.0f - 12.0f;
              click (ring, onClock (ring.centre(), r, 300.0f), 2);
          },
          [this] { return processor.ringFlipped.load(); }, [this]() -> juce::Component& { return content.skyOrder; },
          true },
        { "the temperament picker, by the bend disc's ring button", Content::midi,
          [this]
          {
              auto& disc = content.bendDisc;
              click (disc, onClock (disc.centre(), disc.radius() + 5.0f, 120.0f));
          },
          [this] { return processor.discFlipped.load(); },
          [this]() -> juce::Component& { return content.temperPick; } },
        { "the sky chooser, by the orbit view's sky button", Content::noSection,
          [this]
          {
              auto& orbit = content.orbitView;
              click (orbit, firstPoint (orbit, [&orbit] (auto p) { return orbit.hitsSkyButton (p); }));
          },
          [this] { return processor.skyChooserOpen.load(); },
          [this]() -> juce::Component& { return content.skyChooser; } },
        { "the mixer, by a double click on its rim", Content::oscMixer,
          [this]
          {
              auto& mixer = content.radialMixer;
              click (mixer, firstPoint (mixer, [&mixer] (auto p) { return mixer.hitsRim (p); }), 2);
          },
          [this] { return processor.mixerFocus.load(); }, [this]() -> juce::Component& { return content.focusVeil; } },
        { "the mixer, by its ring button", Content::oscMixer,
          [this]
          {
              auto& mixer = content.radialMixer;
              click (mixer, firstPoint (mixer, [&mixer] (auto p) { return mixer.hitsButton (p); }));
          },
          [this] { return processor.mixerFocus.load(); }, [this]() -> juce::Component& { return content.focusVeil; } },
        { "a source panel, by a double click on its title", Content::oscMixer,
          [this]
          {
              auto& title = content.titleTargets[1];
              click (title, title.getLocalBounds().getCentre().toFloat(), 2);
          },
          [this] { return processor.quadFocus.load() > 0; },
          [this]() -> juce::Component& { return content.focusVeil; }, true },
        { "the About card, by its button", Content::sky,
          [this]
          {
              auto& button = content.aboutButton;
              click (button, button.getLocalBounds().getCentre().toFloat());
          },
          [this] { return content.aboutPanel.isVisible(); },
          [this]() -> juce::Component& { return content.aboutPanel; }, true },
    };
}

TEST_F (Overlays, EscapeClosesWhatThePointerOpened)
{
    for (const auto& c : overlayCases())
    {
        SCOPED_TRACE (c.name);
        content.showSection (c.page);
        pumpMessages (100);

        c.open();
        ASSERT_TRUE (c.isOpen());
        settle();
        EXPECT_TRUE (c.overlay().isShowing());
        EXPECT_TRUE (c.overlay().hasKeyboardFocus (true));

        EXPECT_TRUE (pressEscape());
        EXPECT_FALSE (c.isOpen());
        settle();
        EXPECT_FALSE (c.overlay().isVisible());

        // Opened again and the focus taken elsewhere on the content: Escape still closes it (once per kind of
        // overlay: a flip, a panel over the veil, a card).
        if (! c.againWithFocusElsewhere)
            continue;
        c.open();
        ASSERT_TRUE (c.isOpen());
        settle();
        content.grabKeyboardFocus();
        EXPECT_TRUE (pressEscape());
        EXPECT_FALSE (c.isOpen());
        settle();
    }

    // With nothing open, Escape is left to others.
    content.grabKeyboardFocus();
    EXPECT_FALSE (pressEscape());
}

TEST_F (Overlays, EscapeWithNoPauseClosesWhatThePointerOpened)
{
    // Pressed right after the click that opens it, before any tick of its animation has shown it or handed it the
    // keyboard focus: first with the focus where the click left it, then with the focus elsewhere on the content.
    for (const auto& c : overlayCases())
    {
        SCOPED_TRACE (c.name);
        content.showSection (c.page);
        pumpMessages (100);

        for (const auto focusElsewhere : { false, true })
        {
            SCOPED_TRACE (focusElsewhere ? "focus elsewhere" : "focus where the click left it");
            // Apart from the clicks before by more than a double click's time, so that they do not count as one.
            pumpMessages (juce::MouseEvent::getDoubleClickTimeout() + 50);
            c.open();
            ASSERT_TRUE (c.isOpen());
            if (focusElsewhere)
                content.grabKeyboardFocus();
            EXPECT_TRUE (pressEscape());
            EXPECT_FALSE (c.isOpen());
            settle();
            EXPECT_FALSE (c.overlay().isVisible());
        }
    }
}

// While a job runs the status line says "Press Escape to stop.", and Escape does that first, wherever the keys are:
// in the search field (holding text, or clicked with Escape right behind the click), on the content, in any overlay.
// The place's own Escape (clearing the search, closing the overlay) waits for the next one.
TEST_F (Overlays, EscapeStopsARunningJobBeforeAnythingElse)
{
    const auto escapeStopsAJob = [this] (bool lineFirst)
    {
        HeldJob job;
        if (processor.fileWork.start (job.make (true)).isNotEmpty() || ! job.reached.wait (60000))
            return false;
        if (lineFirst)
            EXPECT_TRUE (pumpUntil ([this] { return content.statusLine.getText()
                                                    == "Installing 412 of 1,000 patches. Press Escape to stop."; }))
                << content.statusLine.getText();
        const auto taken = pressEscape();
        job.gate.signal();
        const auto ended = finishFileWork (processor.fileWork);
        EXPECT_TRUE (taken);
        return ended && job.sawStop.load();
    };

    auto& search = content.patchGrid.searchField;
    for (const auto clicked : { false, true })
    {
        SCOPED_TRACE (clicked ? "the search field, clicked just before" : "the search field, holding the keys");
        content.showSection (Content::patches);
        search.editor().setText ("Pad", true);
        pumpMessages (50);
        if (clicked)
            click (search.editor(), search.editor().getLocalBounds().getCentre().toFloat());
        else
        {
            search.editor().grabKeyboardFocus();
            pumpMessages (50);
        }
        ASSERT_TRUE (search.isFocused());
        EXPECT_TRUE (escapeStopsAJob (! clicked));
        pumpMessages (50);
        EXPECT_EQ (search.text(), "Pad") << "the search waits for the next Escape";
        pressEscape();
        pumpMessages (50);
        EXPECT_EQ (search.text(), "");
    }

    {
        SCOPED_TRACE ("the content, as a knob leaves it");
        content.showSection (Content::oscMixer);
        content.learnableControls[0]->slider.grabKeyboardFocus();
        pumpMessages (50);
        EXPECT_TRUE (escapeStopsAJob (false));
    }

    // Each overlay that takes the keys once (the mixer's two openings and a panel's share the veil).
    std::set<juce::Component*> tried;
    for (const auto& c : overlayCases())
    {
        if (! tried.insert (&c.overlay()).second)
            continue;
        SCOPED_TRACE (c.name);
        content.showSection ((Content::Section) c.page);
        settle();
        c.open();
        settle();
        ASSERT_TRUE (c.isOpen());
        EXPECT_TRUE (escapeStopsAJob (false));
        pumpMessages (50);
        EXPECT_TRUE (c.isOpen()) << "the overlay waits for the next Escape";
        EXPECT_TRUE (pressEscape());
        settle();
        EXPECT_FALSE (c.isOpen());
    }
}

TEST_F (Overlays, EscapeFromTheWindowSystemReachesAnOverlayOpeningOnABusyMessageThread)
{
    // Every frame holds the message thread 40 ms, longer than the display's frame, as a slow or loaded machine
    // does; Escape comes through the window system's server a few frames after the opening click, while the
    // overlay's animation (over two seconds at this pace) has only begun. It must close the overlay within a few
    // frames, not when the animation ends.
    struct BusyFrames : juce::ComponentPeer::VBlankListener
    {
        explicit BusyFrames (juce::ComponentPeer& p) : peer (p) {}
        void onVBlank() override
        {
            if (! holding)
                return;
            if (framesToEscape > 0 && --framesToEscape == 0)
                sent = sendEscapeThroughWindowSystem (peer);
            juce::Thread::sleep (40);
        }
        juce::ComponentPeer& peer;
        bool holding = false;
        int framesToEscape = 0;
        bool sent = false;
    } busy { *window.peer };

    window.peer->addVBlankListener (&busy);
    for (const auto& c : overlayCases())
    {
        SCOPED_TRACE (c.name);
        content.showSection (c.page);
        pumpMessages (100);

        c.open();
        ASSERT_TRUE (c.isOpen());
        busy.holding = true;
        busy.framesToEscape = 3;
        busy.sent = false;
        while (busy.framesToEscape > 0)
            pumpMessages (10);
        if (! busy.sent)
        {
            window.peer->removeVBlankListener (&busy);
            GTEST_SKIP() << "no window system server to send a key through";
        }

        const auto sentAt = juce::Time::getMillisecondCounterHiRes();
        while (c.isOpen() && juce::Time::getMillisecondCounterHiRes() - sentAt < 3000.0)
            pumpMessages (10);
        const auto waited = juce::Time::getMillisecondCounterHiRes() - sentAt;
        EXPECT_FALSE (c.isOpen()) << "still open " << waited << " ms after Escape";
        EXPECT_LT (waited, 600.0);
        busy.holding = false;
        settle();
        EXPECT_FALSE (c.overlay().isVisible());
    }
    window.peer->removeVBlankListener (&busy);
}

TEST_F (Overlays, TheStatusLineFollowsAnOverlayOpeningUnderThePointer)
{
    // The mixer's ring button: the text turns with the click.
    content.showSection (Content::oscMixer);
    pumpMessages (100);
    auto& mixer = content.radialMixer;
    const auto button = firstPoint (mixer, [&mixer] (auto p) { return mixer.hitsButton (p); });
    pointer (mixer, button, false);
    EXPECT_EQ (content.statusLine.getText(), "Click to bring the mixer forward.");
    click (mixer, button);
    EXPECT_EQ (content.statusLine.getText(), "Click to send the mixer back.");
    settle();
    // Sent back from the keyboard: whatever the pointer is over now, the line no longer offers to send it back.
    EXPECT_TRUE (pressEscape());
    settle();
    EXPECT_NE (content.statusLine.getText(), "Click to send the mixer back.");

    // The bend disc: its ring button, then the picker in its place says what the picker shows.
    content.showSection (Content::midi);
    pumpMessages (100);
    setPlain ("temperament", 1.0f);
    auto& disc = content.bendDisc;
    const auto discButton = onClock (disc.centre(), disc.radius() + 5.0f, 120.0f);
    pointer (disc, discButton, false);
    EXPECT_EQ (content.statusLine.getText(), "Click to choose a temperament.");
    click (disc, discButton);
    EXPECT_EQ (content.statusLine.getText(), "Click to go back to BEND RANGE.");
    settle();
    auto& pick = content.temperPick;
    pointer (pick, { pick.getWidth() / 2.0f, pick.getHeight() / 2.0f + 30.0f }, false);
    pumpMessages (50);
    EXPECT_EQ (content.statusLine.getText(), "Just: Pure thirds, sweet in one key.");
    EXPECT_TRUE (pressEscape());
    settle();
    pointer (disc, disc.centre(), false);
    pumpMessages (50);
    EXPECT_EQ (content.statusLine.getText(), content.hintFor (disc));
    EXPECT_TRUE (content.hintFor (disc).startsWith ("How far the pitch wheel bends"));

    // The sky button: once the chooser is up, it says how to go back.
    content.showSection (Content::noSection);
    pumpMessages (100);
    auto& orbit = content.orbitView;
    const auto skyButton = firstPoint (orbit, [&orbit] (auto p) { return orbit.hitsSkyButton (p); });
    pointer (orbit, skyButton, false);
    EXPECT_EQ (content.statusLine.getText(), "Click to choose your sky.");
    click (orbit, skyButton);
    settle();
    pumpMessages (50);
    EXPECT_EQ (content.statusLine.getText(), "Click to go back to the sky.");
}
} // namespace
} // namespace torvik::testing
