/*
 * Checks a row of labelled segments that edits one parameter by mouse or through its accessibility
 * handler. The fixture attaches a nine-label selector, and the tests send it events or values,
 * then read back the selected index, the parameter and the count of undo steps. In the fade test
 * bound functions supply the current entry, and advance() is called by hand in place of the timer,
 * with wouldAdvance() telling whether a tick still has work.
 */
#include "views/SegmentSelector.h"
#include "views/ViewFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::dragThrough;
using torvik::testing::mouseAt;

// Nine entries leave eight gaps, so entry i stands for the normalised value i / 8: entry 3 is
// 0.375.
const juce::StringArray nine { "A", "B", "C", "D", "E", "F", "G", "H", "I" };

class SegmentSelectorTest : public ViewFixture
{
protected:
    // The base fixture goes first because attach() needs its parameter tree. A failed ASSERT here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        ViewFixture::SetUp();
        selector.setBounds (0, 0, 300, 40);
        ASSERT_TRUE (selector.attach (tree.parameters, "wave", nine));
    }

    void click (float x)
    {
        selector.mouseDown (mouseAt (selector, { x, 20.0f }));
        selector.mouseUp (mouseAt (selector, { x, 20.0f }));
    }

    // A member of the derived class is destroyed before those of the base fixture, so the selector
    // goes before the parameters it is attached to.
    SegmentSelector selector;
};

TEST_F (SegmentSelectorTest, GeometryOfTheRow)
{
    EXPECT_FLOAT_EQ (selector.margin(), 6.0f);
    // The centres run from margin to margin: (300 - 2 * 6) / 8 = 36.
    EXPECT_FLOAT_EQ (selector.segmentStep(), 36.0f);
    // Neighbouring entries meet halfway between their centres: 6 and 42 meet at 24, so 23 is entry
    // 0 and 25 is entry 1. Points off either end clamp to the nearest entry. The first pair names
    // its type because the braced ones after it take theirs from it.
    for (const auto& [x, index] : { std::pair { 6.0f, 0 }, { 23.0f, 0 }, { 25.0f, 1 }, { 299.0f, 8 }, { -40.0f, 0 },
                                    { 400.0f, 8 } })
        EXPECT_EQ (selector.indexAt (x), index) << x;

    selector.setGlyphs (14, [] (juce::Graphics&, int, juce::Rectangle<float>) {});
    EXPECT_FLOAT_EQ (selector.margin(), 17.0f);
    selector.bind ({}, {}, {});
    EXPECT_FLOAT_EQ (selector.margin(), 27.0f);

    // A lone label has no neighbour to measure a step to, so it sits in the middle. With no labels
    // there is nothing to clamp to, hence -1.
    SegmentSelector one;
    one.labels = { "ONLY" };
    one.setBounds (0, 0, 100, 20);
    EXPECT_FLOAT_EQ (one.segmentCentre (0), 50.0f);
    EXPECT_EQ (one.indexAt (3.0f), 0);
    EXPECT_EQ (one.selectedIndex(), 0);
    SegmentSelector none;
    EXPECT_EQ (none.indexAt (3.0f), -1);
}

TEST_F (SegmentSelectorTest, ClicksAndDragsAreOneUndoStepEach)
{
    click (selector.segmentCentre (3));
    EXPECT_EQ (selector.selectedIndex(), 3);
    EXPECT_FLOAT_EQ (parameter ("wave").getValue(), 3.0f / 8.0f);
    EXPECT_EQ (undoSteps(), 1u);

    click (selector.segmentCentre (3)); // already selected: no gesture, no step
    EXPECT_EQ (undoSteps(), 1u);

    // The drag passes entry 4 on its way to 6, yet it is one gesture, so a single undo returns to
    // 3 and not to 4.
    dragThrough (selector, { selector.segmentCentre (3), 20.0f },
                 { { selector.segmentCentre (4), 20.0f }, { selector.segmentCentre (6), 20.0f } });
    EXPECT_EQ (selector.selectedIndex(), 6);
    EXPECT_EQ (undoSteps(), 2u);

    history.undo();
    EXPECT_EQ (selector.selectedIndex(), 3);
}

TEST_F (SegmentSelectorTest, AnUnknownParameterLeavesTheSelectorInert)
{
    SegmentSelector loose;
    loose.setBounds (0, 0, 300, 40);
    EXPECT_FALSE (loose.attach (tree.parameters, "noSuchParameter", nine));
    // On an attached row x 200 would pick entry 5; here the index stays 0.
    loose.mouseDown (mouseAt (loose, { 200.0f, 20.0f }));
    loose.mouseUp (mouseAt (loose, { 200.0f, 20.0f }));
    EXPECT_EQ (loose.selectedIndex(), 0);
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_FALSE (torvik::testing::snapshot (loose).isNull());

    auto handler = loose.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    handler->getValueInterface()->setValue (4.0);
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (SegmentSelectorTest, ScreenReadersReadAndSetTheEntry)
{
    auto handler = selector.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getRange().getMaximumValue(), 8.0);
    EXPECT_EQ (value->getRange().getInterval(), 1.0);

    // Values round to the nearest entry, 4.6 to 5, and clamp to the last, 99 to 8.
    value->setValue (4.6);
    EXPECT_EQ (selector.selectedIndex(), 5);
    EXPECT_EQ (value->getCurrentValueAsString(), "F");
    value->setValue (99.0);
    EXPECT_EQ (selector.selectedIndex(), 8);
    value->setValueAsString ("C");
    EXPECT_EQ (selector.selectedIndex(), 2);
    value->setValueAsString ("c"); // labels match exactly
    EXPECT_EQ (selector.selectedIndex(), 2);
    EXPECT_EQ (undoSteps(), 3u);
}

TEST_F (SegmentSelectorTest, BoundHighlightAndHoverLabelFadeOverTheirTicks)
{
    int current = 2;
    std::vector<int> doubleClicks;
    std::vector<float> hoverLevels;
    selector.onHoverLevel = [&] (float level) { hoverLevels.push_back (level); };
    // The second function reads current by reference, so assigning to it later moves the highlight
    // without a click.
    selector.bind ([] (int i) { return i == 4; }, [&] { return current; }, [&] (int i) { doubleClicks.push_back (i); });
    selector.stopTimer(); // ticks driven by hand
    selector.timerCallback(); // not showing (no window): nothing moves
    EXPECT_EQ (selector.levels[2], 0.0f);

    // The fade needs all 21 ticks: the level is still below 0.99 after 20.
    for (int tick = 1; tick <= 21; ++tick)
    {
        selector.advance();
        if (tick == 20)
            EXPECT_LT (selector.levels[2], 0.99f);
    }
    EXPECT_NEAR (selector.levels[2], 1.0f, 1e-5f);
    // At rest the timer has nothing to move (and so need not ask whether the window shows).
    EXPECT_FALSE (selector.wouldAdvance());
    current = 7;
    EXPECT_TRUE (selector.wouldAdvance());
    for (int tick = 0; tick < 21; ++tick)
        selector.advance();
    EXPECT_NEAR (selector.levels[7], 1.0f, 1e-5f);
    EXPECT_NEAR (selector.levels[2], 0.0f, 1e-5f);
    selector.advance(); // the float steps may leave the last 1e-7 for one more tick
    EXPECT_FALSE (selector.wouldAdvance());

    selector.mouseMove (mouseAt (selector, { selector.segmentCentre (1), 20.0f }, {}));
    EXPECT_TRUE (selector.wouldAdvance());
    for (int tick = 0; tick < 8; ++tick)
        selector.advance();
    EXPECT_NEAR (selector.hoverLevel, 1.0f, 1e-5f);
    EXPECT_EQ (hoverLevels.size(), 8u);
    EXPECT_NEAR (hoverLevels.back(), 1.0f, 1e-5f);
    EXPECT_EQ (selector.lastHover, 1);
    EXPECT_FALSE (selector.wouldAdvance());
    // Moving to another entry at full hover moves no level, but the label follows it.
    selector.mouseMove (mouseAt (selector, { selector.segmentCentre (3), 20.0f }, {}));
    EXPECT_TRUE (selector.wouldAdvance());
    selector.advance();
    EXPECT_EQ (selector.lastHover, 3);
    EXPECT_FALSE (selector.wouldAdvance());

    selector.mouseDoubleClick (mouseAt (selector, { selector.segmentCentre (4), 20.0f }, {}, 2));
    // indexAt() would clamp this x to the last entry, but a double click here must not count as
    // one.
    selector.mouseDoubleClick (mouseAt (selector, { 299.0f, 20.0f }, {}, 2)); // beyond the last entry
    EXPECT_EQ (doubleClicks, std::vector<int> { 4 });

    // Painted in both skins: the selected entry's cell and glyph differ from an unmarked one.
    selector.setGlyphs (14, [this] (juce::Graphics& g, int, juce::Rectangle<float> area) {
        // The square covers the middle of the glyph area, so the pixels compared below are both
        // glyph ink: entry 7, fully lit, against entry 0.
        g.fillRect (area.withSizeKeepingCentre (4.0f, 4.0f));
        EXPECT_GE (selector.strokeWidth, 1.0f);
    });
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        torvik::testing::ScopedSkin skin (name);
        const auto image = torvik::testing::snapshot (selector);
        const auto c = selector.glyphBounds (0).getCentre();
        EXPECT_NE (image.getPixelAt ((int) selector.glyphBounds (7).getCentreX(), (int) c.y),
                   image.getPixelAt ((int) c.x, (int) c.y));
    }
    EXPECT_FLOAT_EQ (selector.strokeWidth, 1.0f);
}
} // namespace
} // namespace sorvane
