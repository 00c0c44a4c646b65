/*
 * Drives the oscMixer page through its callbacks, mouse events and key presses, then checks
 * layout, visibility, parameters and saved state. Two focus states run through the tests: the
 * mixer brought forward (mixerFocus) and one of four source panels raised (quadFocus, 1 to 4, with
 * 0 for none). The processor holds both flags, and they change as soon as the call is made; the
 * content's progress values and bounds follow over an animation. A test that animates can
 * therefore read the flags straight away, but must call finishAnimation() before it reads final
 * geometry.
 */
#include "editor/EditorFixture.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::mouseAt;
using torvik::testing::pumpMessages;

class ContentMixerPage : public torvik::testing::ContentTest
{
protected:
    // Each test starts with this page already showing, so a test that needs another page has to
    // switch to it and back itself.
    void SetUp() override { content.showSection (SorvaneContent::oscMixer); }

    /** Lets a running 16 ms focus animation (18 steps) finish. */
    void finishAnimation() { settleAnimations (700); }

    /** The project state's root attributes after a save. */
    std::unique_ptr<juce::XmlElement> savedState()
    {
        // Goes through the same binary block a host would store, so the tests see what is really
        // written. The result is null if the block does not hold JUCE's binary XML, and callers
        // dereference it unchecked.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Tests pass this straight to a component's keyPressed(), so keyboard focus plays no part in
    // where it lands.
    static juce::KeyPress escape() { return juce::KeyPress (juce::KeyPress::escapeKey); }
};

TEST_F (ContentMixerPage, ThePageAtRestSitsWhereItsLayoutSays)
{
    using R = juce::Rectangle<int>;
    // groupFrame() counts panels from 1. Frame 1 ends at x = 100 + 636 = 736 and frame 2 starts at
    // 752, which leaves a 16 px gap centred on x = 744.
    EXPECT_EQ (content.groupFrame (1).getBounds(), R (100, 148, 636, 136));
    EXPECT_EQ (content.groupFrame (2).getBounds(), R (752, 148, 548, 136));
    EXPECT_EQ (content.groupFrame (3).getBounds(), R (100, 288, 636, 176));
    EXPECT_EQ (content.groupFrame (4).getBounds(), R (752, 288, 548, 176));
    // This array is in construction order, not panel order: CAPTURE is index 0 here but panel 3
    // for setQuadFocus(). Use groupFrame() to reach a frame by its panel number.
    EXPECT_EQ (content.groupFrames[0].caption, "CAPTURE"); // constructed CAPTURE, SOLAR WIND, WAVES, BINARY STAR
    // The centre is (610 + 134, 172 + 134) = (744, 306), in the middle of the gap between the
    // frames. The knob below shares it: 720 + 24 = 744 and 282 + 24 = 306.
    EXPECT_EQ (content.radialMixer.getBounds(), R (610, 172, 268, 268));
    EXPECT_EQ (content.retrogradeKnob.getBounds(), R (720, 282, 48, 48));
    EXPECT_EQ (content.horizon.getBounds(), R (676, 272, 137, 68));
    EXPECT_EQ (content.waveSelector.getBounds(), R (112, 174, 324, 86));
    EXPECT_EQ (content.evaButton.getBounds(), R (176, 176, 56, 20));
    EXPECT_EQ (content.evaTimeValue.getBounds(), R (326, 176, 88, 20));
    EXPECT_EQ (content.pitchKnob.slider.getBounds(), R (449, 188, 48, 48));
    EXPECT_EQ (content.spreadKnob.slider.getBounds(), R (559, 188, 48, 48));
    EXPECT_EQ (content.intervalSelector.getBounds(), R (878, 174, 410, 86));
    EXPECT_EQ (content.loadButton.getBounds(), R (114, 311, 64, 20));
    EXPECT_EQ (content.noteKnob.slider.getBounds(), R (232, 328, 58, 58));
    EXPECT_EQ (content.boostButton.getBounds(), R (462, 350, 64, 20));
    EXPECT_EQ (content.retrigButton.getBounds(), R (538, 350, 64, 20));
    EXPECT_EQ (content.airlockButton.getBounds(), R (462, 382, 64, 20));
    EXPECT_EQ (content.fileShorter.getBounds(), R (534, 315, 18, 26));
    EXPECT_EQ (content.fileLonger.getBounds(), R (590, 315, 18, 26));
    EXPECT_EQ (content.takeStrip.getBounds(), R (114, 407, 494, 48));
    EXPECT_EQ (content.windToneKnob.slider.getBounds(), R (917, 328, 58, 58));
    EXPECT_EQ (content.windSyncButton.getBounds(), R (1232, 436, 56, 20));
    EXPECT_EQ (content.bodyKnob.caption.getBounds().getX(), 1006);
    EXPECT_EQ (content.beadTargets[0].getX(), 85);
    EXPECT_EQ (content.beadTargets[1].getX(), 1296);
    EXPECT_EQ (content.beadTargets[2].getBounds().getCentreY(), 321);
    EXPECT_TRUE (content.linkLine.getLength() > 8.0f);
    EXPECT_FALSE (content.focusVeil.isVisible());
}

TEST_F (ContentMixerPage, RetrogradesTextsStandClearOfTheFramesAndTheLinkLineRunsBelowThem)
{
    // Both lower frames end at 288 + 176 = 464 in the resting layout. Taking the larger keeps the
    // check right if their heights ever differ.
    const auto framesBottom = std::max (content.groupFrame (3).getBottom(), content.groupFrame (4).getBottom());
    const auto caption = content.retrogradeCaption.getBounds();
    const auto value = content.retrogradeValue.getBounds();
    // The value and its two step buttons are joined into one rectangle, so the checks below cover
    // the buttons as well as the text.
    const auto bars = content.barsValue.getBounds().getUnion (content.barsShorter.getBounds())
                          .getUnion (content.barsLonger.getBounds());

    // No text on a frame's border: caption, value and capture length all start below the frames.
    EXPECT_GT (caption.getY(), framesBottom);
    EXPECT_GE (value.getY(), caption.getBottom());
    EXPECT_GE (bars.getY(), value.getBottom());
    // 744 is the mixer's own centre line, 610 + 268 / 2.
    EXPECT_EQ (caption.getCentreX(), 744);
    // Rectangles that only share an edge do not count as intersecting, so this alone would let a
    // text touch a frame; the strict check against framesBottom above rules that out for the lower
    // frames.
    for (int quad = 1; quad <= 4; ++quad)
        for (const auto& r : { caption, value, bars })
            EXPECT_FALSE (r.intersects (content.groupFrame (quad).getBounds())) << quad;
    EXPECT_LE (bars.getBottom(), 558); // inside the screen

    // The link line runs from under them to the bottom row, the same after the mixer went forward and back.
    const auto line = content.linkLine;
    EXPECT_GT (line.getStartY(), (float) bars.getBottom());
    EXPECT_EQ (line.getEndY(), 582.0f);
    EXPECT_GT (line.getLength(), 8.0f);
    // The same callback toggles: this call brings the mixer forward, and the next one sends it
    // back.
    content.radialMixer.onRingButton();
    finishAnimation();
    // A hidden link line is kept as a line of zero length, not as a separate flag.
    EXPECT_EQ (content.linkLine.getLength(), 0.0f);
    content.radialMixer.onRingButton();
    finishAnimation();
    EXPECT_EQ (content.linkLine.getStart(), line.getStart());
    EXPECT_EQ (content.linkLine.getEnd(), line.getEnd());

    // Under a source panel's veil the line goes too, and comes back with the panel.
    content.setQuadFocus (3, true);
    finishAnimation();
    EXPECT_EQ (content.linkLine.getLength(), 0.0f);
    // Panel 0 means none, so this sends panel 3 back; the second argument asks for the animation.
    content.setQuadFocus (0, true);
    finishAnimation();
    EXPECT_EQ (content.linkLine.getStart(), line.getStart());
    EXPECT_EQ (content.linkLine.getEnd(), line.getEnd());
}

TEST_F (ContentMixerPage, ItsControlsShowOnlyOnItsPageAndTheArmsStandInForThreeKnobs)
{
    // A sample across the page's kinds of control, checked first as visible here and then as
    // hidden on another page.
    std::vector<juce::Component*> page { &content.radialMixer, &content.horizon, &content.takeStrip,
                                         &content.loadButton, &content.evaButton, &content.pitchKnob.slider,
                                         &content.windDensityKnob.slider, &content.muteButtons[3],
                                         &content.titleTargets[0], &content.beadTargets[3], &content.groupFrame (2) };
    for (auto* c : page)
        EXPECT_TRUE (c->isVisible()) << c->getName();
    // These knobs exist but stay hidden even on their own page, because the mixer's arms set the
    // same levels.
    for (auto* knob : { &content.pairKnob, &content.takeLevelKnob, &content.windLevelKnob })
        EXPECT_FALSE (knob->slider.isVisible());
    EXPECT_FALSE (content.takeStatus.isVisible());
    EXPECT_FALSE (content.clearButton.isVisible()); // no take

    content.showSection (SorvaneContent::sky);
    for (auto* c : page)
        EXPECT_FALSE (c->isVisible()) << c->getName();

    // The mixer's scope and star field run only while it is on screen.
    EXPECT_FALSE (content.radialMixer.isTimerRunning());
    content.showSection (SorvaneContent::oscMixer);
    EXPECT_TRUE (content.radialMixer.isTimerRunning());
}

TEST_F (ContentMixerPage, ArmsFadersAndMutesShareTheSourceParameters)
{
    // The count is taken before the gesture, so the check below measures only what this drag adds.
    const auto steps = undoSteps();
    // The begin and end calls bracket the drag: the two values sent between them must land as one
    // undo step, not two.
    content.radialMixer.onArmGesture (0, true);
    content.radialMixer.onArmValue (0, 0.3f);
    content.radialMixer.onArmValue (0, 0.35f);
    content.radialMixer.onArmGesture (0, false);
    EXPECT_NEAR (processor.parameters.getParameter ("waveLevel")->getValue(), 0.35f, 1e-4f);
    EXPECT_NEAR (content.radialMixer.arms[0].level, 0.35f, 1e-4f);
    // The arm holds the parameter's normalised 0 to 1 value, while the fader works in the
    // parameter's own units, so each is compared with a different reading.
    EXPECT_NEAR ((float) content.levelFaders[0].getValue(), plain ("waveLevel"), 1e-4f);
    EXPECT_EQ (undoSteps(), steps + 1);

    // Arms outside 0..3 are ignored.
    const auto pair = plain ("pair");
    // 4 is the first index past the end and -1 the last before the start. Neither may reach a
    // parameter, and pair is the one watched here.
    content.radialMixer.onArmValue (4, 0.9f);
    content.radialMixer.onArmValue (-1, 0.9f);
    EXPECT_FLOAT_EQ (plain ("pair"), pair);

    // The timer follows a host's change into the arm; a mute keeps the level.
    setPlain ("crackle", 0.3f);
    // Called directly, so the test does not have to wait for the timer to fire.
    content.timerCallback();
    EXPECT_NEAR (content.radialMixer.arms[3].level,
                 processor.parameters.getParameter ("crackle")->getValue(), 1e-4f);
    content.radialMixer.onRingButtonHover (true);
    EXPECT_EQ (content.statusLine.getText(), "Click to bring the mixer forward.");
    content.radialMixer.onRingButtonHover (false);
    // Leaving the button falls back to the mixer's general hint rather than clearing the line.
    EXPECT_EQ (content.statusLine.getText(), content.hintFor (content.radialMixer));
    content.muteButtons[3].triggerClick();
    // triggerClick() only posts the click; without pumping, the mute parameter would still hold
    // its old value.
    pumpMessages();
    EXPECT_GT (plain ("muteNoise"), 0.5f);
    EXPECT_FLOAT_EQ (plain ("crackle"), 0.3f);
    // Faders and mute buttons are indexed by panel number less one: 0 is WAVES and 1 is BINARY
    // STAR.
    EXPECT_EQ (content.levelFaders[0].getTitle(), "WAVES level");
    EXPECT_EQ (content.hintFor (content.muteButtons[1]),
               "Silence BINARY STAR without moving its arm. It comes back where you left it.");
}

TEST_F (ContentMixerPage, PitchMovesInWholeSemitonesUnlessShiftIsHeldAndDoubleClickTunesIt)
{
    auto& pitch = content.pitchKnob.slider;
    torvik::testing::dragBy (pitch, 0.0f, -37.0f);
    const auto dragged = plain ("pitch");
    // Rules out a drag that did nothing, since 0 would pass the whole-number check below.
    EXPECT_NE (dragged, 0.0f);
    EXPECT_FLOAT_EQ (dragged, std::round (dragged));

    const auto centre = pitch.getLocalBounds().getCentre().toFloat();
    pitch.mouseDoubleClick (mouseAt (pitch, centre, centre, false));
    EXPECT_FLOAT_EQ (plain ("pitch"), 0.0f);
}

TEST_F (ContentMixerPage, EvaSeedsItsWalkOnceAndDoubleClicksToggleWaves)
{
    setPlain ("wave", 7.0f);
    setPlain ("transitSet", 0.0f);
    content.evaButton.triggerClick();
    pumpMessages();
    // The set is a bit mask with one bit per wave. Starting empty with wave 7 chosen gives 128 + 2
    // + 16 = 146: the current wave's bit plus bits 1 and 4.
    EXPECT_EQ ((int) plain ("transitSet"), (1 << 7) | (1 << 1) | (1 << 4));
    EXPECT_TRUE (content.waveSelector.isMarked (1));
    EXPECT_FALSE (content.waveSelector.isMarked (2));

    // Off and on again keeps an existing set; a double click toggles one wave.
    content.evaButton.triggerClick();
    // The wave changes so that a second seeding would show: it would add bit 2, and the mask would
    // no longer be 146.
    setPlain ("wave", 2.0f);
    // Both clicks are still queued here, and the pump below delivers them in order, off and then
    // on.
    content.evaButton.triggerClick();
    pumpMessages();
    EXPECT_EQ ((int) plain ("transitSet"), (1 << 7) | (1 << 1) | (1 << 4));
    content.waveSelector.onDoubleClick (1);
    // Wave 1 was in the set, so the toggle takes it out: 146 - 2 = 144.
    EXPECT_EQ ((int) plain ("transitSet"), (1 << 7) | (1 << 4));
}

TEST_F (ContentMixerPage, TheMixerComesForwardIsSavedAndEscapeSendsItBack)
{
    content.radialMixer.onRingButton();
    // The flag turns with the call, before any animation step, so a save made mid-animation
    // already records the target state.
    EXPECT_TRUE (processor.mixerFocus.load());
    finishAnimation();
    EXPECT_FLOAT_EQ (content.mixerFocusProgress, 1.0f);
    // The mixer grows from 268 to 369 px and its centre moves left from x = 744 to about 700,
    // while its height on the page stays near 306. The knob below keeps to the same centre.
    EXPECT_EQ (content.radialMixer.getBounds(), juce::Rectangle<int> (516, 122, 369, 369));
    EXPECT_EQ (content.retrogradeKnob.getBounds(), juce::Rectangle<int> (668, 274, 65, 65));
    EXPECT_TRUE (content.focusVeil.isVisible());
    EXPECT_TRUE (content.focusVeil.snapshot.isValid());
    EXPECT_EQ (content.linkLine.getLength(), 0.0f);
    EXPECT_TRUE (savedState()->getBoolAttribute ("mixerFocus"));

    // Escape on the veil sends it back over the animation.
    EXPECT_TRUE (content.focusVeil.keyPressed (escape()));
    EXPECT_FALSE (processor.mixerFocus.load());
    finishAnimation();
    EXPECT_FLOAT_EQ (content.mixerFocusProgress, 0.0f);
    EXPECT_EQ (content.radialMixer.getBounds(), juce::Rectangle<int> (610, 172, 268, 268));
    EXPECT_FALSE (content.focusVeil.isVisible());
    EXPECT_FALSE (savedState()->getBoolAttribute ("mixerFocus"));

    // Escape reaching the mixer itself while it is forward does the same.
    content.setMixerFocus (true, false);
    EXPECT_TRUE (content.radialMixer.keyPressed (escape()));
    EXPECT_FALSE (processor.mixerFocus.load());
}

TEST_F (ContentMixerPage, ASourcePanelComesForwardAndAnotherPageSendsEverythingBack)
{
    const auto click = mouseAt (content.beadTargets[2], { 9.0f, 19.0f }, { 9.0f, 19.0f }, false);
    // Index 2 is panel 3. Pressing the mouse is enough to raise it; no release is sent.
    content.beadTargets[2].mouseDown (click);
    EXPECT_EQ (processor.quadFocus.load(), 3);
    finishAnimation();
    EXPECT_FLOAT_EQ (content.quadFocusProgress, 1.0f);
    EXPECT_TRUE (content.levelFaders[2].isVisible());
    EXPECT_FALSE (content.levelFaders[0].isVisible());
    // While the panel is raised its frame stops drawing its outline, and the veil holds a card
    // rectangle instead.
    EXPECT_FALSE (content.groupFrame (3).drawOutline);
    EXPECT_FALSE (content.focusVeil.card.isEmpty());
    // A raised panel's controls are moved by transforms and keep their bounds, unlike the mixer,
    // which gets new bounds when it comes forward.
    EXPECT_FALSE (content.loadButton.getTransform().isIdentity());
    EXPECT_TRUE (content.radialMixer.getTransform().isIdentity());
    EXPECT_EQ (savedState()->getIntAttribute ("quadFocus"), 3);

    // The mixer brought forward ends the panel's focus at once.
    content.setMixerFocus (true, false);
    // Only one thing can be forward at a time. The false argument skips the animation, so progress
    // and transforms are checked without waiting.
    EXPECT_EQ (processor.quadFocus.load(), 0);
    EXPECT_FLOAT_EQ (content.quadFocusProgress, 0.0f);
    EXPECT_TRUE (content.loadButton.getTransform().isIdentity());

    // A panel again, then another page: both flags cleared, nothing left moved, and the save says so.
    content.titleTargets[1].onDoubleClick (click);
    finishAnimation();
    EXPECT_EQ (processor.quadFocus.load(), 2);
    // The exclusion works the other way too: raising panel 2 has ended the mixer's focus.
    EXPECT_FALSE (processor.mixerFocus.load());
    content.showSection (SorvaneContent::texture);
    // No wait here: leaving the page drops the focus at once, so no later animation step can move
    // controls of a page that is no longer shown.
    EXPECT_EQ (processor.quadFocus.load(), 0);
    EXPECT_FALSE (processor.mixerFocus.load());
    EXPECT_TRUE (content.focusMoved.empty());
    EXPECT_FALSE (content.focusVeil.isVisible());
    for (auto& fader : content.levelFaders)
        EXPECT_FALSE (fader.isVisible());
    const auto state = savedState();
    EXPECT_EQ (state->getIntAttribute ("quadFocus"), 0);
    EXPECT_FALSE (state->getBoolAttribute ("mixerFocus"));
}

TEST_F (ContentMixerPage, TheVeilLightsItsBeadOnlyForTheRaisedPanelsBead)
{
    struct State
    {
        const char* name;
        bool mixer;
        int quad;
    };
    // Panel 0 in the last row can never equal a bead number, so the veil's bead must stay dark for
    // all four beads there.
    const State states[] = { { "CAPTURE raised", false, 3 }, { "WAVES raised", false, 1 }, { "mixer forward", true, 0 } };

    for (const auto& state : states)
    {
        // This runs for every row. It clears the mixer for the panel rows, and in the last row it
        // also ends the WAVES focus left by the row before.
        content.setMixerFocus (state.mixer, false);
        if (! state.mixer)
            content.setQuadFocus (state.quad, false);
        // Without a visible veil, the checks that its bead is dark would prove nothing.
        ASSERT_TRUE (content.focusVeil.isVisible()) << state.name;

        for (int s = 1; s <= 4; ++s)
        {
            SCOPED_TRACE (juce::String (state.name) + ", bead " + juce::String (s));
            auto& bead = content.beadTargets[(size_t) s - 1];
            bead.onHover (true);
            EXPECT_TRUE (content.groupFrame (s).beadLit);
            // True in only two of the twelve cases: bead 3 with CAPTURE raised and bead 1 with
            // WAVES raised. The frame's own bead lights in all twelve.
            EXPECT_EQ (content.focusVeil.beadLit, s == state.quad);

            bead.onHover (false);
            EXPECT_FALSE (content.groupFrame (s).beadLit);
            EXPECT_FALSE (content.focusVeil.beadLit);
        }
    }
}

TEST_F (ContentMixerPage, ASavedFocusReopensForwardAndClickingItsBeadAgainSendsItBack)
{
    content.setQuadFocus (4, false);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // A second processor and editor, so the focus can only have come from the saved block.
    torvik::testing::EditorFixture other;
    other.processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (other.processor->quadFocus.load(), 4);
    // The state is loaded before the editor opens, so the editor has to pick the focus up from the
    // processor rather than from a call to setQuadFocus().
    auto& reopened = other.open();
    reopened.showSection (SorvaneContent::oscMixer);
    // Nothing is pumped before this check: a restored focus must appear fully forward, not animate
    // there.
    EXPECT_FLOAT_EQ (reopened.quadFocusProgress, 1.0f);
    EXPECT_EQ (reopened.focusedQuad, 4);
    EXPECT_TRUE (reopened.levelFaders[3].isVisible());

    reopened.beadTargets[3].onClick (mouseAt (reopened.beadTargets[3], {}, {}, false));
    EXPECT_EQ (other.processor->quadFocus.load(), 0);
    EXPECT_EQ (reopened.focusedQuad, 4); // the panel going back is the one drawn
    pumpMessages (700);
    EXPECT_FLOAT_EQ (reopened.quadFocusProgress, 0.0f);
    EXPECT_FALSE (reopened.levelFaders[3].isVisible());
}

TEST_F (ContentMixerPage, EachMixerTickRepaintsTheHubOverItWhereTheTickRepaintedTheMixerAndNowhereElse)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to put the editor on";
    f.editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.editor->setVisible (true);

    auto& mixer = content.radialMixer;
    auto& hub = content.horizon;
    ASSERT_TRUE (hub.isVisible());
    // The hub takes ownership of the image and deletes it, so this must be a plain new, and the
    // reference is good only while the hub keeps it.
    auto& counter = *new torvik::testing::RepaintCounter;
    hub.setCachedComponentImage (&counter);

    // Two seconds of the mixer's clock: its first showing tick draws it all, later ones only what moved.
    auto hubTicks = 0;
    for (int tick = 0; tick < 60; ++tick)
    {
        SCOPED_TRACE (tick);
        // The tick is called directly and no messages are pumped before the count is read, so
        // repaints from other timers cannot slip in.
        counter.count = 0;
        mixer.timerCallback();
        auto overHub = false;
        // The repainted areas are in the mixer's coordinates and the hub's bounds are in the
        // content's, so each area is converted before they are compared.
        for (const auto& area : mixer.lastTickRepaint())
            overHub = overHub || content.getLocalArea (&mixer, area).intersects (hub.getBounds());
        // Checks both directions: a missing hub repaint fails, and so does one on a tick that drew
        // nothing over the hub.
        EXPECT_EQ (counter.count > 0, overHub);
        hubTicks += overHub ? 1 : 0;
    }
    // Without this, a mixer that never repainted over the hub would pass every tick above.
    EXPECT_GT (hubTicks, 0);
    f.editor->removeFromDesktop();
}

TEST_F (ContentMixerPage, AClickOnTheRingTurnsTheScopeAndTheProjectKeepsIt)
{
    const auto before = processor.scopeOn.load();
    auto& mixer = content.radialMixer;
    const auto geo = mixer.geometry();
    // y grows downwards, so this is the point straight below the centre at the ring's radius.
    const auto onRing = geo.centre + juce::Point<float> (0.0f, geo.ring);
    ASSERT_TRUE (mixer.hitsRim (onRing));
    mixer.mouseDown (mouseAt (mixer, onRing, onRing, false));
    mixer.mouseUp (mouseAt (mixer, onRing, onRing, false));
    // The flag is read only after 600 ms of messages, so the scope need not turn within mouseUp()
    // itself.
    pumpMessages (600);
    EXPECT_NE (processor.scopeOn.load(), before);
    // The old value is passed as the default, so a missing attribute also fails: with before true
    // it would read true where false is expected.
    EXPECT_EQ (savedState()->getBoolAttribute ("scopeOn", before), ! before);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    sorvane::SorvaneProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.scopeOn.load(), ! before);
}
} // namespace
} // namespace sorvane
