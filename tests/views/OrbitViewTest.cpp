#include "views/OrbitView.h"

#include "look/Geometry.h"
#include "views/SkyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

constexpr float pi = juce::MathConstants<float>::pi;

juce::Point<float> onCircle (juce::Point<float> c, float radius, float degrees)
{
    return c + juce::Point<float> (std::cos (degrees * pi / 180.0f), std::sin (degrees * pi / 180.0f)) * radius;
}

/** A processor and an orbit view at its design size on the SKY page. */
struct OrbitRig
{
    SorvaneProcessor p;
    std::unique_ptr<OrbitView> view;
    int skyButtonCalls = 0;
    juce::StringArray hints;

    OrbitRig() { makeView(); }

    void makeView()
    {
        view = std::make_unique<OrbitView> (p);
        view->setSize (1292, 448);
        view->stopTimer(); // tests drive the timer themselves
        view->onSkyButton = [this] { ++skyButtonCalls; };
        view->onHint = [this] (const juce::String& text) { hints.add (text); };
    }

    juce::Point<float> centre() const { return view->centre(); }

    void press (juce::Point<float> at, int clicks = 1)
    {
        view->mouseDown (mouseAt (*view, at, juce::ModifierKeys::leftButtonModifier, clicks));
    }
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        view->mouseDrag (mouseAt (*view, to, juce::ModifierKeys::leftButtonModifier, 1, from, true));
    }
    void release (juce::Point<float> at, int clicks = 1)
    {
        view->mouseUp (mouseAt (*view, at, juce::ModifierKeys(), clicks));
    }
};

float normalised (SorvaneProcessor& p, const char* id)
{
    return p.parameters.getParameter (id)->getValue();
}
} // namespace

TEST (OrbitView, DotsStandAtTheirPhaseAngles)
{
    // Approach times (hours into the week) and the angles their dots take, jitter included: a week of n approaches
    // spans (last - first) x (n + 1) / n, so the last one stands short of the full turn.
    struct Row
    {
        double hours;
        float angle;
    };
    static constexpr Row fullWeek[] = { { 0, -103.0f },    { 5, -72.714f },   { 30, -34.124f }, { 77, 84.362f },
                                        { 100, 118.752f }, { 130, 193.842f }, { 150, 229.628f } };

    OrbitRig rig;
    setParameter (rig.p, "gravity", 0.0f);
    setParameter (rig.p, "width", 1.0f);

    std::vector<ostvel::Approach> approaches;
    for (const auto& row : fullWeek)
        approaches.push_back (approachAt (row.hours));
    rig.p.installWeek (approaches);
    rig.makeView();

    const auto week = rig.p.currentWeek();
    ASSERT_EQ (week->events.size(), std::size (fullWeek));
    const auto c = rig.centre();
    for (int i = 0; i < (int) std::size (fullWeek); ++i)
    {
        SCOPED_TRACE (fullWeek[i].hours);
        const auto dot = OrbitView::dotFor (week->events[(size_t) i], i, rig.view->shown, 0.0f, 0.0f, 0.0f, c.x);
        EXPECT_NEAR (dot.angle, fullWeek[i].angle, 0.01f);

        // The drawn point lies on that angle, give or take the slow wander of at most 1.6 px each way.
        const auto polar = onCircle (c, dot.radius, dot.angle);
        EXPECT_LE (juce::Point<float> (dot.x, dot.y).getDistanceFrom (polar), 1.6f * std::sqrt (2.0f) + 0.01f);
    }

    // One approach: one dot, 13 degrees before the top at the innermost depth (radius 90.65 at gravity 0).
    rig.p.installWeek ({ approachAt (40.0) });
    const auto single = rig.p.currentWeek();
    ASSERT_EQ (single->events.size(), 1u);
    const auto dot = OrbitView::dotFor (single->events[0], 0, rig.view->shown, 0.0f, 0.0f, 0.0f, c.x);
    EXPECT_FLOAT_EQ (dot.angle, -103.0f);
    EXPECT_NEAR (dot.radius, 90.65f, 1.0e-3f);

    // Width 0 squeezes the horizontal spread towards the innermost radius 58.8.
    auto narrow = rig.view->shown;
    narrow.width = 0.0f;
    const auto squeezed = OrbitView::dotFor (single->events[0], 0, narrow, 0.0f, 0.0f, 0.0f, c.x);
    EXPECT_NEAR (std::abs (squeezed.x - c.x),
                 (58.8f + (90.65f - 58.8f) * 0.35f) * std::abs (std::cos (-103.0f * pi / 180.0f)), 1.7f);
}

TEST (OrbitView, DotsAndTextsStayFiniteForAnyWeekTheSkyAccepts)
{
    OrbitRig rig;

    std::vector<ostvel::Approach> oneMoment;
    for (int i = 0; i < 40; ++i)
        oneMoment.push_back (approachAt (10.0, "(" + juce::String (i) + ")", i % 3 == 0));

    std::vector<ostvel::Approach> largest;
    for (int i = 0; i < 12000; ++i)
    {
        auto a = approachAt (i * 168.0 / 12000.0, "(X" + juce::String (i) + ")", i % 7 == 0);
        a.missKm = i % 2 == 0 ? 1.0e300 : 0.0;
        a.speedKmS = 1.0e300;
        a.diameterKm = i % 3 == 0 ? 1.0e300 : 0.9994;
        largest.push_back (a);
    }

    const std::vector<std::vector<ostvel::Approach>> weeks{ oneMoment, { approachAt (0.0) }, largest };
    OrbitView::Snapshot extreme;
    for (int i = 0; i < OrbitView::Snapshot::size; ++i)
        extreme[i] = 1.0f;
    extreme.tone = -1.0f;

    for (const auto& approaches : weeks)
    {
        SCOPED_TRACE ((int) approaches.size());
        rig.p.installWeek (approaches);
        const auto week = rig.p.currentWeek();
        for (const auto& values : { rig.view->shown, extreme })
            for (int i = 0; i < (int) week->events.size(); ++i)
            {
                const auto d = OrbitView::dotFor (week->events[(size_t) i], i, values, 1234.5f, 1.0f, 0.999f, 646.0f);
                ASSERT_TRUE (std::isfinite (d.x) && std::isfinite (d.y) && std::isfinite (d.size) &&
                             std::isfinite (d.alpha))
                    << i;
            }

        for (const int index : { 0, (int) approaches.size() - 1 })
        {
            rig.p.readout.passingIndex = index;
            for (const auto& text : rig.view->readoutValues())
                EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
        }
        paintedImage (*rig.view, juce::Colours::black); // draws without tripping over the week
    }

    rig.p.readout.passingIndex = 0;
    EXPECT_EQ (rig.view->readoutValues()[1], juce::String (1.0e300 / 384400.0, 2, true) + " LD");
    rig.p.readout.passingIndex = 1;
    EXPECT_EQ (rig.view->readoutValues()[3], "999 m");
    rig.p.readout.passingIndex = 3;
    EXPECT_EQ (rig.view->readoutValues()[3], juce::String (1.0e300, 2, true) + " km");
}

TEST (OrbitView, TheReadoutShowsThePassingApproachOrDashes)
{
    OrbitRig rig;
    auto a = approachAt (0.0, "(2015 TB145)");
    a.missKm = 384400.0 * 1.25;
    a.speedKmS = 35.123;
    rig.p.installWeek ({ a, approachAt (20.0) });

    for (const int index : { -1, 2, 99 })
    {
        rig.p.readout.passingIndex = index;
        const auto values = rig.view->readoutValues();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (values[(size_t) i], "-") << index;
        EXPECT_EQ (values[6], "8 bars"); // the right column is always there
        EXPECT_EQ (values[7], "Spectrum / -1 oct");
    }

    rig.p.readout.passingIndex = 0;
    auto values = rig.view->readoutValues();
    EXPECT_EQ (values[0], "2015 TB145");
    EXPECT_EQ (values[1], "1.25 LD");
    EXPECT_EQ (values[2], "35.12 km/s");

    struct Row
    {
        double km;
        const char* text;
    };
    static constexpr Row diameters[] = {
        { 0.9994, "999 m" }, { 0.99996, "1000 m" }, { 1.0, "1.00 km" }, { 0.0, "0 m" }
    };
    for (const auto& row : diameters)
    {
        a.diameterKm = row.km;
        rig.p.installWeek ({ a });
        EXPECT_EQ (rig.view->readoutValues()[3], row.text);
    }

    // No week at all: dashes on the left, the right column still filled.
    setParameter (rig.p, "orbit", 5.0f);
    setParameter (rig.p, "wave", 8.0f);
    setParameter (rig.p, "interval", 4.0f);
    values = rig.view->readoutValues();
    EXPECT_EQ (values[6], "64 bars");
    EXPECT_EQ (values[7], "Rosin / +2 oct");
    EXPECT_EQ (values[4],
               rig.p.weekTitle().upToFirstOccurrenceOf (juce::String::fromUTF8 ("\xc2\xb7"), false, false).trim());
}

TEST (OrbitView, ThePlayheadFollowsTheWeekPosition)
{
    OrbitRig rig;
    rig.view->timerCallback();
    for (int i = 0; i < 200; ++i) // settle the smoothing
        rig.view->timerCallback();

    rig.p.readout.shownPosition = 0.3f;
    rig.view->timerCallback();
    EXPECT_FLOAT_EQ (rig.view->weekPosition, 0.3f);

    // A move inside the threshold is not worth a repaint; the settled view then stays quiet.
    const auto repaints = rig.view->timerRepaints;
    rig.p.readout.shownPosition = 0.3003f;
    for (int i = 0; i < 10; ++i)
        rig.view->timerCallback();
    EXPECT_EQ (rig.view->timerRepaints, repaints);
    EXPECT_FLOAT_EQ (rig.view->weekPosition, 0.3f);

    rig.p.readout.shownPosition = 0.8f;
    rig.view->timerCallback();
    EXPECT_EQ (rig.view->timerRepaints, repaints + 1);

    // The playhead dot is drawn in the main text colour where the position puts it on the ring.
    const auto image = paintedImage (*rig.view, mirrow::skin::current().screenMid);
    const auto head =
        mirrow::skin::pointOnRing (rig.centre(), OrbitView::ringRadius, (0.8f * 360.0f - 90.0f) * pi / 180.0f);
    EXPECT_TRUE (near (image.getPixelAt (juce::roundToInt (head.x), juce::roundToInt (head.y)),
                       mirrow::skin::current().text, 8));
    const auto old =
        mirrow::skin::pointOnRing (rig.centre(), OrbitView::ringRadius, (0.3f * 360.0f - 90.0f) * pi / 180.0f);
    EXPECT_FALSE (
        near (image.getPixelAt (juce::roundToInt (old.x), juce::roundToInt (old.y)), mirrow::skin::current().text, 60));
}

TEST (OrbitView, EachArcDragsItsParameterInOneUndoStep)
{
    OrbitRig rig;
    for (int arc = 0; arc < 4; ++arc)
    {
        const auto& row = OrbitView::arcs[(size_t) arc];
        SCOPED_TRACE (row.id);
        const auto before = normalised (rig.p, row.id);
        const auto steps = rig.p.history.undoStack.size();

        const auto from = onCircle (rig.centre(), OrbitView::arcRadius, 0.5f * (row.start + row.end));
        const auto to =
            onCircle (rig.centre(), OrbitView::arcRadius + 10.0f, row.start + 0.25f * (row.end - row.start));
        ASSERT_EQ (rig.view->arcAt (from), arc);
        rig.press (from);
        EXPECT_NEAR (normalised (rig.p, row.id), 0.5f, 1.0e-3f);
        rig.drag (from, to);
        rig.release (to);

        EXPECT_NEAR (normalised (rig.p, row.id), 0.25f, 1.0e-3f);
        EXPECT_EQ (rig.p.history.undoStack.size(), steps + 1);

        // Past the end (inside the 8 degree margin) the value holds at 1.
        const auto beyond = onCircle (rig.centre(), OrbitView::arcRadius, row.end + 6.0f);
        rig.press (beyond);
        rig.release (beyond);
        EXPECT_FLOAT_EQ (normalised (rig.p, row.id), 1.0f);
        EXPECT_EQ (rig.p.history.undoStack.size(), steps + 2);

        rig.p.history.undo();
        rig.p.history.undo();
        EXPECT_NEAR (normalised (rig.p, row.id), before, 1.0e-4f);

        // A double click restores the default.
        rig.view->mouseDoubleClick (mouseAt (*rig.view, from, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_NEAR (normalised (rig.p, row.id), rig.p.parameters.getParameter (row.id)->getDefaultValue(), 1.0e-6f);
    }

    // The label zone only hints; a press there changes nothing.
    const auto label = rig.view->labelBounds (0).getCentre();
    ASSERT_EQ (rig.view->arcAt (label), -1);
    const auto gravity = normalised (rig.p, "gravity");
    rig.press (label);
    rig.release (label);
    EXPECT_EQ (normalised (rig.p, "gravity"), gravity);
    rig.view->mouseMove (mouseAt (*rig.view, label));
    EXPECT_EQ (rig.hints.strings.getLast(), OrbitView::arcs[0].hint);
}

TEST (OrbitView, TheRimMovesTheWeekOffset)
{
    OrbitRig rig;
    const auto start = onCircle (rig.centre(), OrbitView::ringRadius, 0.0f); // three o'clock: a quarter of the week
    const auto end = onCircle (rig.centre(), OrbitView::ringRadius + 5.0f, -45.0f);
    ASSERT_EQ (rig.view->partAt (start), (int) OrbitView::rimPart);

    rig.press (start);
    rig.drag (start, start + juce::Point<float> (0.0f, 2.0f)); // 2 px is still a click
    EXPECT_TRUE (rig.view->rimClickPending);
    EXPECT_FLOAT_EQ (rig.p.readout.shownPosition, 0.0f);

    rig.drag (start, onCircle (rig.centre(), OrbitView::ringRadius, 9.0f)); // 3 px or more moves the week
    EXPECT_FALSE (rig.view->rimClickPending);
    EXPECT_NEAR (rig.p.readout.shownPosition, 99.0f / 360.0f, 1.0e-4f);

    rig.drag (start, end);
    rig.release (end);
    EXPECT_NEAR (rig.p.readout.shownPosition, 0.125f, 1.0e-4f);
    EXPECT_NEAR ((double) rig.p.parameters.state.getProperty ("weekOffset"), 0.125, 1.0e-4);

    // Nothing was posted: the week stays put after the double-click time.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (OrbitView::rimClickDelayMs + 150);
    EXPECT_NEAR (rig.p.readout.shownPosition, 0.125f, 1.0e-4f);
    EXPECT_EQ (rig.skyButtonCalls, 0);
}

TEST (OrbitView, ARimClickMovesTheWeekOnlyWhenNoSecondClickOrEndFollows)
{
    OrbitRig rig;
    const auto left = onCircle (rig.centre(), OrbitView::ringRadius, 180.0f); // nine o'clock: three quarters
    auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (OrbitView::rimClickDelayMs + 150); };

    // A single click moves the week once the double-click time has passed.
    rig.press (left);
    rig.release (left);
    EXPECT_FLOAT_EQ (rig.p.readout.shownPosition, 0.0f);
    pump();
    EXPECT_NEAR (rig.p.readout.shownPosition, 0.75f, 1.0e-4f);

    // A double click toggles the chooser once and never moves the week.
    rig.p.setWeekOffset (0.5f);
    const auto right = onCircle (rig.centre(), OrbitView::ringRadius, 0.0f);
    rig.press (right);
    rig.release (right);
    rig.press (right, 2);
    rig.release (right, 2);
    rig.view->mouseDoubleClick (mouseAt (*rig.view, right, juce::ModifierKeys::leftButtonModifier, 2));
    pump();
    EXPECT_EQ (rig.skyButtonCalls, 1);
    EXPECT_NEAR (rig.p.readout.shownPosition, 0.5f, 1.0e-4f);

    // The sky button within the double-click time cancels a rim click too.
    rig.press (left);
    rig.release (left);
    const auto button = onCircle (rig.centre(), OrbitView::ringRadius + 4.0f, 30.0f);
    ASSERT_TRUE (rig.view->hitsSkyButton (button));
    rig.press (button);
    pump();
    EXPECT_EQ (rig.skyButtonCalls, 2);
    EXPECT_NEAR (rig.p.readout.shownPosition, 0.5f, 1.0e-4f);

    // A click whose view is gone before it fires does nothing.
    rig.press (left);
    rig.release (left);
    rig.view.reset();
    pump();
    EXPECT_NEAR (rig.p.readout.shownPosition, 0.5f, 1.0e-4f);
}

TEST (OrbitView, ThePressesAndHintsOfTheChooserState)
{
    OrbitRig rig;
    const auto far = juce::Point<float> (40.0f, 420.0f);
    const auto inside = rig.centre() + juce::Point<float> (0.0f, 120.0f);

    rig.press (far);
    rig.release (far);
    EXPECT_EQ (rig.skyButtonCalls, 0);

    rig.view->skyFade = 1.0f;
    rig.press (inside);
    rig.release (inside);
    EXPECT_EQ (rig.skyButtonCalls, 0);
    rig.press (far);
    EXPECT_EQ (rig.skyButtonCalls, 1);

    // A right click on the rim or the sky button opens nothing and toggles nothing.
    const auto button = onCircle (rig.centre(), OrbitView::ringRadius + 4.0f, 30.0f);
    rig.view->mouseDown (mouseAt (*rig.view, button, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rig.skyButtonCalls, 1);

    rig.view->mouseMove (mouseAt (*rig.view, button));
    EXPECT_EQ (rig.hints.strings.getLast(), "Click to go back to the sky.");
    rig.view->skyFade = 0.0f;
    rig.view->mouseMove (mouseAt (*rig.view, button));
    EXPECT_EQ (rig.hints.strings.getLast(), "Click to choose your sky.");
    rig.view->mouseMove (mouseAt (*rig.view, rig.centre()));
    EXPECT_EQ (rig.hints.strings.getLast(),
               "The anchor the sky has chosen, how strongly, and the two it is next closest to.");
    rig.view->mouseExit (mouseAt (*rig.view, rig.centre()));
    EXPECT_TRUE (rig.hints.strings.getLast().isEmpty());
    EXPECT_EQ (rig.view->hoverPart, -1);
}

TEST (OrbitView, TheLearnMenuNamesTheBoundController)
{
    OrbitRig rig;
    const auto index = rig.p.parameterIndexOf ("gravity");
    ASSERT_GE (index, 0);

    auto texts = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
        return items;
    };

    rig.p.unbindParameter (index);
    auto items = texts (rig.view->learnMenu (0));
    EXPECT_TRUE (items.contains ("Learn MIDI controller"));
    EXPECT_TRUE (items.contains ("Not assigned (off)"));

    rig.p.bindController (7, index);
    items = texts (rig.view->learnMenu (0));
    EXPECT_TRUE (items.contains ("Learn a different controller"));
    EXPECT_TRUE (items.contains ("Forget CC7"));

    rig.view->learnMenuResult (0, 2);
    EXPECT_EQ (rig.p.findController (index), -1);
    rig.view->learnMenuResult (0, 4);
    EXPECT_EQ (rig.p.findController (index), 11);
    rig.view->learnMenuResult (0, 1);
    EXPECT_EQ (rig.p.learnTarget.load(), index);
}

TEST (OrbitView, PaintsInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        SkinScope skin (name);
        const auto& s = mirrow::skin::current();

        OrbitRig rig;
        rig.p.installWeek ({ approachAt (0.0, "(H)", true), approachAt (80.0) });
        setParameter (rig.p, "gravity", 0.0f);
        rig.makeView();
        for (auto& w : rig.view->weights)
            w = 0.0f;
        rig.view->weights[4] = 1.0f; // IRON leads
        rig.view->weekPosition = 0.5f;

        const auto image = paintedImage (*rig.view, s.screenMid);
        const auto week = rig.p.currentWeek();
        const auto hazard = OrbitView::dotFor (week->events[0], 0, rig.view->shown, rig.view->clock, rig.view->drift,
                                               rig.view->weekPosition, rig.centre().x);
        EXPECT_LT (
            colourDistance (image.getPixelAt (juce::roundToInt (hazard.x), juce::roundToInt (hazard.y)), s.hazard), 60);

        // The ring on its left edge, the playhead on the ring at half the week, the strip's playhead line.
        EXPECT_GT (colourDistance (image.getPixelAt (450, 182), s.screenMid), 6);
        // Marks on the screen stay visible in the light skin, whose main text is dark.
        const auto mark = mirrow::skin::isLight (s) ? s.screenText : s.text;
        EXPECT_TRUE (near (image.getPixelAt (646, 182 + 196), mark, 8));
        EXPECT_GT (colourDistance (image.getPixelAt (646, 448 - 46 - 8), s.screenMid), 60);

        // The title names the leading anchor: some of its letters are drawn in the title box.
        int lit = 0;
        for (int x = 646 - 60; x < 646 + 60; ++x)
            for (int y = 160; y < 184; ++y)
                lit += colourDistance (image.getPixelAt (x, y), s.screenMid) > 80 ? 1 : 0;
        EXPECT_GT (lit, 40);
    }
}
} // namespace sorvane
