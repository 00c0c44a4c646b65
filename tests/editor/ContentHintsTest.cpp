/*
 * Each test opens an editor on its own processor and drives the hints through showSection,
 * toggleHints and mouse events. showSection only queues a page's tour, so pumpMessages has to run
 * before the glows are checked, while toggleHints tours straight away. Three pieces of state work
 * together: hintsOn on the processor for this instance, touredPages with a bit for a page already
 * toured, and the stored setting that later instances start from. Hover texts take another path,
 * from mouseEnter through the hint map to the status line.
 */
#include "editor/EditorFixture.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::EditorFixture;
using torvik::testing::pumpMessages;

TEST (ContentHints, ThereAre27GlowsAnd26OfThemTour)
{
    EditorFixture f;
    auto& content = f.open();
    const auto tour = content.hintGlows();
    // The tour holds pointers to the glows themselves, so the absence of glow 19 is checked by
    // address.
    ASSERT_EQ (tour.size(), 26u);
    EXPECT_EQ (std::find (tour.begin(), tour.end(), &content.glow (19)), tour.end());
    EXPECT_FALSE (content.glow (3).round);
    EXPECT_TRUE (content.glow (6).round);
    EXPECT_FALSE (content.glow (11).round);
    EXPECT_DOUBLE_EQ (content.glow (12).period, 0.9);
    EXPECT_DOUBLE_EQ (content.glow (3).period, 2.5);
    EXPECT_EQ (content.glow (1).getComponentID(), "hintGlow");
}

TEST (ContentHints, APageToursOnceAndTurnsToursOffForLaterInstances)
{
    EditorFixture f;
    f.processor->hintsOn = true;
    // Set by hand so that SKY counts as not yet toured, whatever the processor started with.
    f.processor->touredPages = 0;
    settings::setHintsOn (true);
    auto& content = f.open();

    content.showSection (SorvaneContent::sky);
    pumpMessages();
    EXPECT_TRUE (content.glow (3).isVisible());
    EXPECT_TRUE (content.glow (9).isVisible());
    // The first ticks may have run on a slow machine: SKY's first glow starts now, its second three seconds later.
    EXPECT_NEAR (content.glow (3).clock, 0.0, 0.1);
    // A clock below zero is a wait in seconds. The second glow starts at -3, and -2.95 give or
    // take 0.1 accepts that start and up to 0.15 seconds of ticks after it.
    EXPECT_NEAR (content.glow (9).clock, -2.95, 0.1);
    // A glow reaches 5 pixels beyond the control it marks: the week menu at 123, 162 with size 330
    // by 36 gives 118, 157 with size 340 by 46.
    EXPECT_EQ (content.glow (3).getBounds(), juce::Rectangle<int> (118, 157, 340, 46));
    EXPECT_EQ (content.glow (9).getBounds(), juce::Rectangle<int> (118, 311, 340, 46));
    // SKY is page 0, so its mark is bit 0. This mark, not the stored setting, belongs to the
    // instance that toured.
    EXPECT_EQ (f.processor->touredPages & 1, 1);
    EXPECT_FALSE (settings::hintsOn());

    // Another page hides SKY's glows; SKY again does not tour again.
    content.showSection (SorvaneContent::midi);
    pumpMessages();
    EXPECT_FALSE (content.glow (3).isVisible());
    content.showSection (SorvaneContent::sky);
    pumpMessages();
    EXPECT_FALSE (content.glow (3).isVisible());
}

TEST (ContentHints, NoTourWithToursOffOrWhenThePageChangedMeanwhile)
{
    EditorFixture f;
    f.processor->hintsOn = false;
    auto& content = f.open();
    content.showSection (SorvaneContent::sky);
    pumpMessages();
    EXPECT_FALSE (content.glow (3).isVisible());
    EXPECT_EQ (f.processor->touredPages, 0);

    f.processor->hintsOn = true;
    content.showSection (SorvaneContent::sky);
    content.showSection (SorvaneContent::patches); // before the deferred tour of SKY runs
    pumpMessages();
    EXPECT_FALSE (content.glow (3).isVisible());
    // The queued tour finds another page up and gives way without setting SKY's bit, so SKY still
    // counts as not toured.
    EXPECT_EQ (f.processor->touredPages & 1, 0);
}

TEST (ContentHints, ClosingTheEditorWithATourPendingIsSafe)
{
    EditorFixture f;
    f.processor->hintsOn = true;
    auto& content = f.open();
    content.showSection (SorvaneContent::sky);
    // The processor has to let go of the editor before it is destroyed, as a JUCE host does; the
    // base class destructor asserts this. After the reset, content refers to a destroyed object,
    // so the last check reads the processor instead.
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    pumpMessages();
    EXPECT_EQ (f.processor->touredPages, 0);
}

TEST (ContentHints, AHoveredInnerKnobNamesItselfUnderItsHost)
{
    EditorFixture f;
    auto& content = f.open();
    // The middle of a 48 pixel inner knob.
    const auto at = juce::Point<float> (24.0f, 24.0f);
    content.mouseEnter (torvik::testing::mouseAt (content.innerShimmer, at, at, false, false));
    content.timerCallback();
    // Entry 2 of the bottom row is SPACE, the knob that SHIMMER sits inside. The two share one
    // caption, which is read after a tick both on entering and on leaving.
    EXPECT_EQ (content.bottomRow[2].caption.getText(), "SHIMMER");
    EXPECT_EQ (content.statusLine.getText(), content.hintFor (content.innerShimmer));

    content.mouseExit (torvik::testing::mouseAt (content.innerShimmer, at, at, false, false));
    content.timerCallback();
    EXPECT_TRUE (content.bottomRow[2].caption.getText().startsWith ("SPACE"));
    EXPECT_EQ (content.statusLine.getText(), "");
}

TEST (ContentHints, PointGlowsSitOnTheRimsOfTheirViewsWhenTheirPageTours)
{
    struct Case
    {
        int page;
        std::vector<std::pair<int, juce::Rectangle<int>>> glows;
    };
    // The four outer glows of the mixer page mirror each other about x = 700, the middle of the
    // design: 81 + 13.5 = 94.5 and 1292 + 13.5 = 1305.5 both lie 605.5 away from it.
    const Case cases[] = {
        { SorvaneContent::noSection, { { 20, { 861, 388, 27, 26 } } } },
        { SorvaneContent::sky, { { 22, { 824, 395, 27, 27 } } } },
        { SorvaneContent::midi, { { 23, { 782, 309, 27, 27 } } } },
        { SorvaneContent::oscMixer,
          { { 21, { 826, 348, 27, 27 } },
            { 24, { 81, 173, 27, 26 } },
            { 25, { 1292, 173, 27, 26 } },
            { 26, { 81, 308, 27, 26 } },
            { 27, { 1292, 308, 27, 26 } } } },
    };
    for (const auto& c : cases)
    {
        // A new editor for each case keeps one page's tour from hiding or delaying another's.
        // hintsOn is set by hand because a tour turns the stored setting off.
        EditorFixture f;
        f.processor->hintsOn = true;
        f.processor->touredPages = 0;
        auto& content = f.open();
        content.showSection (c.page);
        pumpMessages();
        for (const auto& [number, bounds] : c.glows)
        {
            EXPECT_TRUE (content.glow (number).isVisible()) << number;
            EXPECT_EQ (content.glow (number).getBounds(), bounds) << number;
        }
    }
}

TEST (ContentHints, ShowHintsToursThePageShownAgain)
{
    EditorFixture f;
    f.processor->hintsOn = true;
    f.processor->touredPages = 0;
    auto& content = f.open();
    content.showSection (SorvaneContent::sky);
    pumpMessages();
    EXPECT_FALSE (settings::hintsOn());

    content.toggleHints(); // off
    EXPECT_FALSE (f.processor->hintsOn);
    content.toggleHints(); // on again: forgets the toured pages and tours SKY at once
    EXPECT_TRUE (f.processor->hintsOn);
    EXPECT_EQ (f.processor->touredPages & 1, 1);
    EXPECT_TRUE (content.glow (22).isVisible());
    // The third glow of SKY waits two steps of three seconds, so it starts at -6. The lower bound
    // is strict: a clock still at exactly -6 would fail. No messages are pumped here, because this
    // tour is not queued.
    EXPECT_GT (content.glow (22).clock, -6.0);
    EXPECT_LT (content.glow (22).clock, -5.8);
}

TEST (ContentHints, PagesWithoutATourNeitherMarkThemselvesNorWriteTheSetting)
{
    EditorFixture f;
    f.processor->hintsOn = true;
    f.processor->touredPages = 0;
    settings::setHintsOn (true);
    auto& content = f.open();
    content.showSection (SorvaneContent::patches);
    pumpMessages();
    // PATCHES has no glows to tour. Marking it, or turning the setting off, would use up the tours
    // of later instances before one had been seen.
    EXPECT_EQ (f.processor->touredPages, 0);
    EXPECT_TRUE (settings::hintsOn());
}

TEST (ContentHints, HoveringRetrogradeLightsItAndADragOffItKeepsItLit)
{
    EditorFixture f;
    auto& content = f.open();
    content.showSection (SorvaneContent::oscMixer);
    auto& knob = content.retrogradeKnob;
    const auto at = knob.getLocalBounds().getCentre().toFloat();
    EXPECT_NEAR (knob.getAlpha(), 0.45f, 0.01f);

    content.mouseEnter (torvik::testing::mouseAt (knob, at, at, false, false));
    EXPECT_FLOAT_EQ (knob.getAlpha(), 1.0f);
    EXPECT_EQ (content.statusLine.getText(), content.hintFor (knob));

    // Leaving with the button held (a drag off the knob) keeps it lit; a later exit without the button dims it.
    content.mouseExit (torvik::testing::mouseAt (knob, at, at, true, true));
    EXPECT_TRUE (content.retrogradeHover);
    content.timerCallback();
    EXPECT_FLOAT_EQ (knob.getAlpha(), 1.0f);
    // The light and the text part ways here: the knob stays lit for the drag, but its text goes as
    // soon as the pointer leaves.
    EXPECT_EQ (content.statusLine.getText(), "");
    content.mouseExit (torvik::testing::mouseAt (knob, at, at, false, false));
    EXPECT_FALSE (content.retrogradeHover);
    EXPECT_NEAR (knob.getAlpha(), 0.45f, 0.01f);
}

TEST (ContentHints, EveryControlOfTheHintMapShowsItsTextAndLeavingClearsIt)
{
    EditorFixture f;
    auto& content = f.open();
    // Keeps the loop below from passing on an empty or half-filled map.
    ASSERT_GT (content.hintMap.size(), 60u);
    const auto at = juce::Point<float> (1.0f, 1.0f);
    for (const auto& [control, text] : content.hintMap)
    {
        content.mouseEnter (torvik::testing::mouseAt (*control, at, at, false, false));
        EXPECT_EQ (content.statusLine.getText(), text) << control->getName();
        content.mouseExit (torvik::testing::mouseAt (*control, at, at, false, false));
        EXPECT_EQ (content.statusLine.getText(), "") << control->getName();
    }

    // The chrome's texts, word for word.
    const std::pair<juce::Component*, const char*> chrome[] = {
        { &content.aboutButton, "About TORVIK and its author." },
        { &content.killButton, "Silence the patch" },
        { &content.keyboardButton, "Play TORVIK from a screen keyboard" },
        { &content.patchPrevious, "Step to the previous patch" },
        { &content.redoButton, "Redo what UNDO took back." },
        { &content.bottomRow[7].slider, "Output level." },
        { &content.tabs[(size_t) SorvaneContent::midi], "Which MIDI controller each control answers to." },
    };
    // The loop above compares the map with itself, so these literals are what catches a changed
    // wording or a text tied to the wrong control.
    for (const auto& [control, text] : chrome)
        EXPECT_EQ (content.hintFor (*control), text);

    // A control without a text leaves the line as it is.
    content.showHint ("kept");
    content.mouseEnter (torvik::testing::mouseAt (content.statusLine, at, at, false, false));
    EXPECT_EQ (content.statusLine.getText(), "kept");
}
} // namespace
} // namespace sorvane
