/*
 * Checks where the views of the sky page sit, when they show, and how they move and repaint. Two
 * tweened states run through the tests, the ring's flip to the sky order and the sky chooser. For
 * both, the processor holds a flag that changes at once, while a progress value in the content
 * runs to 0 or 1 over time. Tests therefore read the flag straight away but let the tweens finish
 * before checking the end state. Changing the page cuts a tween short, and calling timerCallback
 * by hand takes the place of waiting for the timer.
 */
#include "EditorFixture.h"
#include "support/RepaintCounter.h"

using namespace torvik::testing;
using Section = sorvane::SorvaneContent::Section;

namespace
{
/** Lets a tween run its course. */
class SkyPageTest : public ContentTest
{
protected:
    // Needed between starting a flip and checking where it ends. Without it the progress values
    // are read part way.
    void runTweens() { settleAnimations (1400); }
};
} // namespace

TEST_F (SkyPageTest, TheSkyViewsTakeTheirPlacesOnTheSkyPage)
{
    content.showSection (Section::sky);

    // The ring, the globe cap and the sky order share the centre (700, 329): 535 + 165, 653 + 47
    // and 577 + 123 all give 700. Moving one means moving the other two. The chooser is centred at
    // the same x but higher, at y 300.
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        {&content.originDiagram, {1188, 146, 120, 366}}, {&content.originCard, {881, 319, 293, 147}},
        {&content.skyReadout, {881, 146, 293, 163}},     {&content.weekRing, {535, 164, 330, 330}},
        {&content.globeCap, {653, 282, 94, 94}},         {&content.skyOrder, {577, 206, 246, 246}},
        {&content.skyChooser, {528, 128, 344, 344}},
    };
    for (const auto& [component, bounds] : places)
    {
        SCOPED_TRACE (component->getName() + " " + typeid (*component).name());
        EXPECT_EQ (component->getBounds(), bounds);
    }
    EXPECT_EQ (content.weekRing.innerRadius, 54.0f);
    EXPECT_EQ (content.globeCap.radius, 27.0f);
    EXPECT_EQ (content.originDiagram.variant, 0);
    EXPECT_EQ (content.originCard.variant, 1);
}

TEST_F (SkyPageTest, TheSkyViewsShowOnTheSkyPageOnlyAndTheOrbitViewWithNoPage)
{
    for (auto section : {Section::noSection, Section::sky, Section::oscMixer, Section::patches, Section::midi})
    {
        SCOPED_TRACE (section);
        content.showSection (section);
        const auto onSky = section == Section::sky;
        // The list names its element type because the views are of different classes, and
        // deduction would not settle on their common base.
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &content.weekRing, &content.skyReadout, &content.originDiagram, &content.originCard, &content.globeCap,
                 &content.installWeekButton, &content.weekStatus})
            EXPECT_EQ (c->isVisible(), onSky);
        EXPECT_EQ (content.orbitView.isVisible(), section == Section::noSection);
        // These three belong to the flip and the chooser, so showing a page must not bring them up
        // by itself.
        EXPECT_FALSE (content.skyOrder.isVisible());
        EXPECT_FALSE (content.focusVeil.isVisible());
        EXPECT_FALSE (content.skyChooser.isVisible());
    }
}

TEST_F (SkyPageTest, TheTimerRepaintsTheSkyViewsOnlyWhenWhatTheyShowMoves)
{
    // The readout as blocks that have seen no approach yet leave it (a processor with no block derives it from its
    // week at once, and the first passing approach would start the diagram's flash).
    processor.readout.passingIndex = -1;
    content.showSection (Section::sky);
    content.timerCallback(); // the first tick draws what is there

    // The components own their cached images; these stay until the end of the test.
    auto& readout = *new RepaintCounter;
    auto& card = *new RepaintCounter;
    auto& diagram = *new RepaintCounter;
    auto& ring = *new RepaintCounter;
    auto& orbit = *new RepaintCounter;
    const std::pair<juce::Component*, RepaintCounter*> watched[] = {{&content.skyReadout, &readout},
                                                                    {&content.originCard, &card},
                                                                    {&content.originDiagram, &diagram},
                                                                    {&content.weekRing, &ring},
                                                                    {&content.orbitView, &orbit}};
    // The counter replaces the component's cached image and so sees its repaints. It is zeroed
    // after being attached, so whatever attaching causes is not counted.
    for (auto& [component, counter] : watched)
    {
        component->setCachedComponentImage (counter);
        counter->count = 0;
    }

    // Nothing changes between these ticks, so a single repaint in any of the watched views is a
    // failure.
    for (int tick = 0; tick < 16; ++tick)
        content.timerCallback();
    for (auto& [component, counter] : watched)
        EXPECT_EQ (counter->count, 0) << typeid (*component).name();

    // A meter moving beyond the readout's threshold repaints the readout alone.
    processor.readout.shownPull = 0.5f;
    content.timerCallback();
    EXPECT_EQ (readout.count, 1);
    EXPECT_EQ (card.count, 0);

    // A new approach passing redraws both cards once, and the diagram while its flash runs.
    setPlain ("gravity", 0.0f);
    processor.readout.passingIndex = 0;
    content.timerCallback();
    EXPECT_EQ (card.count, 1);
    EXPECT_EQ (diagram.count, 1);
    // The passing index is the same as on the last tick, so the card must stay as drawn.
    content.timerCallback();
    EXPECT_EQ (card.count, 1);
    EXPECT_EQ (ring.count, 0);
    EXPECT_EQ (orbit.count, 0);

    // Setting nullptr makes each component delete its counter. The references above are dead after
    // this loop, so counts have to be read before it.
    for (auto& [component, counter] : watched)
        component->setCachedComponentImage (nullptr);
}

TEST_F (SkyPageTest, ANewApproachFlashesTheDiagramWhileTheSkyIsHeard)
{
    struct Case
    {
        float gravity;
        int passing;
        bool flash;
    };
    // The order matters, as each passing index is compared with the one before. Gravity at 0.004
    // is too low to flash, and -1 means nothing is passing. Index 2 is then new and flashes, but
    // the same index on the next tick does not.
    const Case cases[] = {{0.004f, 3, false}, {0.5f, -1, false}, {0.5f, 2, true}, {0.5f, 2, false}};

    processor.readout.shownPull = 0.1f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.passing);
        // Zero means no flash has started. It is put back for each case so that a flash from an
        // earlier one neither blocks nor fakes the result.
        content.originDiagram.flashStart = 0;
        setPlain ("gravity", c.gravity);
        processor.readout.passingIndex = c.passing;
        content.timerCallback();
        EXPECT_EQ (content.originDiagram.flashStart != 0, c.flash);
        if (c.flash)
            EXPECT_FLOAT_EQ (content.originDiagram.flashLevel, 0.22f);
    }

    // A second approach within the flash's length does not flash again.
    const auto start = content.originDiagram.flashStart = juce::Time::getMillisecondCounter();
    processor.readout.passingIndex = 4;
    content.timerCallback();
    EXPECT_EQ (content.originDiagram.flashStart, start);
}

TEST_F (SkyPageTest, TheRingFlipsToTheSkyOrderAndBackWhenThePageIsLeft)
{
    content.showSection (Section::sky);
    // The callback is called directly, so no mouse event is needed. The processor's flag must be
    // set before the tween has run.
    content.weekRing.onFlip();
    EXPECT_TRUE (processor.ringFlipped.load());
    runTweens();

    EXPECT_EQ (content.ringFlipProgress, 1.0f);
    EXPECT_EQ (content.weekRing.flip, 1.0f);
    EXPECT_TRUE (content.skyOrder.isVisible());
    EXPECT_TRUE (content.focusVeil.isVisible());
    EXPECT_EQ (content.focusVeil.getBounds(), content.ringFlipTarget);
    EXPECT_FALSE (content.focusVeil.snapshot.isNull());
    // Both start as true, so a false afterwards can only have been written by the call. The orbit
    // knob lies faded out under the sky order and must not catch its clicks.
    bool self = true, children = true;
    content.orbitKnob.slider.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_EQ (content.orbitKnob.slider.getAlpha(), 0.0f);
    EXPECT_FALSE (content.weekRing.neighbourPictures.empty());

    // Leaving the page puts the ring back at once.
    content.showSection (Section::oscMixer);
    EXPECT_FALSE (processor.ringFlipped.load());
    EXPECT_EQ (content.ringFlipProgress, 0.0f);
    EXPECT_EQ (content.weekRing.flip, 0.0f);
    EXPECT_FALSE (content.skyOrder.isVisible());
    EXPECT_FALSE (content.focusVeil.isVisible());
    EXPECT_TRUE (content.weekRing.getTransform().isIdentity());

    // Escape on the sky order turns the ring back over the tween.
    content.showSection (Section::sky);
    content.flipWeekRing (true);
    runTweens();
    content.skyOrder.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (processor.ringFlipped.load());
    // The flag is already down but the progress is still above 0, which tells an animated return
    // from the direct reset above.
    EXPECT_GT (content.ringFlipProgress, 0.0f);
    runTweens();
    EXPECT_EQ (content.ringFlipProgress, 0.0f);
    EXPECT_FALSE (content.skyOrder.isVisible());
    content.orbitKnob.slider.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
}

TEST_F (SkyPageTest, TheSkyOrderButtonsSetTheWeekOrderWithoutAnUndoStep)
{
    content.showSection (Section::sky);
    const auto steps = undoSteps();
    const auto seed = processor.skySeed.load();

    content.skyOrder.reverseButton.triggerClick();
    // triggerClick posts the click as a message, so nothing has happened until messages are
    // pumped.
    pumpMessages();
    EXPECT_TRUE (processor.skyReverse.load());
    EXPECT_EQ (processor.skySeed.load(), seed);

    content.skyOrder.randomButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (processor.skyRandom.load());
    // Random order draws a new seed, while reversing left the old one alone. Neither goes through
    // the undo history.
    EXPECT_NE (processor.skySeed.load(), seed);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (SkyPageTest, TheSkyChooserOpensWithNoPageAndClosesWhenAPageIsShown)
{
    content.showSection (Section::noSection);
    content.orbitView.onSkyButton();
    EXPECT_TRUE (processor.skyChooserOpen.load());
    runTweens();
    EXPECT_EQ (content.skyChooserProgress, 1.0f);
    EXPECT_TRUE (content.skyChooser.isVisible());
    EXPECT_EQ (content.orbitView.skyFade, 1.0f);

    content.showSection (Section::sky);
    EXPECT_FALSE (processor.skyChooserOpen.load());
    EXPECT_FALSE (content.skyChooser.isVisible());
    EXPECT_EQ (content.orbitView.skyFade, 0.0f);

    // Opened while a page shows: the flag is set, nothing shows until no page is shown.
    content.setSkyChooserOpen (true);
    // The flag and what is seen are separate: a page on screen keeps the chooser hidden although
    // it is marked open.
    EXPECT_TRUE (processor.skyChooserOpen.load());
    EXPECT_FALSE (content.skyChooser.isVisible());
    EXPECT_EQ (content.orbitView.skyFade, 0.0f);

    // Its steppers step the built-in week, wrapping, one undo step each.
    content.showSection (Section::noSection);
    const auto steps = undoSteps();
    content.skyChooser.prevButton.triggerClick();
    pumpMessages();
    // Stepping back from week 0 wraps to 29, the last of the 30 built-in weeks.
    EXPECT_EQ ((int)plain ("week"), 29);
    EXPECT_EQ (undoSteps(), steps + 1);

    // Its title is the week's name without the date.
    content.timerCallback();
    const auto title = processor.weekTitle();
    // The title is cut at the middle dot, given here as its two UTF-8 bytes, and trimmed. If there
    // is no dot, upToFirstOccurrenceOf returns the whole title.
    EXPECT_EQ (content.skyChooser.titleButton.getButtonText(),
               title.upToFirstOccurrenceOf (juce::String::fromUTF8 ("\xc2\xb7"), false, false).trim());
}

TEST (SkyPageReopen, AReopenedEditorStartsTheFlipsAtTheirEnd)
{
    EditorFixture f;
    // Both flags are set before the editor opens, because they live in the processor and outlast
    // an editor. The progress values must start at 1 without a tween, so none is run here.
    f.processor->ringFlipped.store (true);
    f.processor->skyChooserOpen.store (true);
    auto& content = f.open (1.0);
    EXPECT_EQ (content.ringFlipProgress, 1.0f);
    EXPECT_EQ (content.skyChooserProgress, 1.0f);
    EXPECT_TRUE (content.skyChooser.isVisible());
    EXPECT_EQ (content.orbitView.skyFade, 1.0f);
}

TEST_F (SkyPageTest, MovingTheChoosersGravityDialFlashesTheGlowAroundGravity)
{
    // isShowing() needs a window on the desktop, not just a visible flag, so the editor is given a
    // temporary one.
    f.editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.editor->setVisible (true);
    auto& glow = content.glow (19);

    // Hidden dial: no flash.
    content.showSection (Section::sky);
    // The synchronous notification runs the listeners before setValue returns, so the glow can be
    // checked at once. The later value of 0.3 differs from 0.7 because a slider does not notify
    // when its value stays the same.
    content.skyChooser.gravitySlider.setValue (0.7, juce::sendNotificationSync);
    EXPECT_FALSE (glow.isVisible());

    content.showSection (Section::noSection);
    content.setSkyChooserOpen (true);
    runTweens();
    ASSERT_TRUE (content.skyChooser.isShowing());
    content.skyChooser.gravitySlider.setValue (0.3, juce::sendNotificationSync);
    EXPECT_TRUE (glow.isVisible());
    // The glow surrounds the Gravity knob in the bottom row and not the dial that was moved,
    // reaching 4 pixels beyond it on each side.
    EXPECT_EQ (glow.getBounds(), content.bottomRow[0].slider.getBounds().expanded (4));
    EXPECT_EQ (glow.level, 1.0f);
    EXPECT_NEAR (plain ("gravity"), 0.3f, 1.0e-4f);

    // Takes back addToDesktop, so the window is gone before the fixture is torn down.
    f.editor->removeFromDesktop();
}

TEST_F (SkyPageTest, TheVeilsDismissTurnsTheRingBack)
{
    content.showSection (Section::sky);
    content.flipWeekRing (true);
    runTweens();
    ASSERT_TRUE (content.focusVeil.isVisible());

    // Dismissing the veil must follow the same way back as Escape: the flag falls at once, and the
    // veil and the sky order disappear when the tween ends.
    content.focusVeil.onDismiss();
    EXPECT_FALSE (processor.ringFlipped.load());
    runTweens();
    EXPECT_EQ (content.ringFlipProgress, 0.0f);
    EXPECT_FALSE (content.focusVeil.isVisible());
    EXPECT_FALSE (content.skyOrder.isVisible());
}
