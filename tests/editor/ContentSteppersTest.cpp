/*
 * Drives the stepper methods of the editor's content directly and reads back the parameters,
 * captions and undo count they leave. The tests share one pattern: put a parameter at a known
 * value with setPlain, step by 1 or -1, then compare plain values, which are cast to int for
 * choices. Most cases sit at the ends of a range, where a stepper either stays put or, for the
 * temperament, wraps round. The last test steps nothing: it sets a wave mask and a published
 * position, then asks the content which wave that means.
 */
#include "editor/EditorFixture.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using ContentSteppers = torvik::testing::ContentTest;

/** Clamped steppers stop at their ends without a gesture, so a click there leaves no undo step. */
TEST_F (ContentSteppers, ClampedChoicesStopAtTheirEnds)
{
    const struct
    {
        const char* id;
        int count;
        std::function<void (SorvaneContent&, int)> step;
    } cases[] = {
        { "retroBars", 4, [] (SorvaneContent& c, int d) { c.stepIndexClamped ("retroBars", d, 4); } },
        { "fileBars", 6, [] (SorvaneContent& c, int d) { c.stepIndexClamped ("fileBars", d, 6); } },
        { "moonTime", 10, [] (SorvaneContent& c, int d) { c.stepMoonTime (d); } },
        { "mpeBend", 4, [] (SorvaneContent& c, int d) { c.stepMpeChoice ("mpeBend", d); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setPlain (c.id, 0.0f);
        // Read after setPlain, so that whatever setPlain does to the history is not blamed on the
        // step that follows.
        auto steps = undoSteps();
        c.step (content, -1);
        EXPECT_EQ ((int) plain (c.id), 0);
        EXPECT_EQ (undoSteps(), steps);

        c.step (content, 1);
        EXPECT_EQ ((int) plain (c.id), 1);

        // The last index is one less than the count: for moonTime, 10 choices end at index 9.
        setPlain (c.id, (float) (c.count - 1));
        steps = undoSteps();
        c.step (content, 1);
        EXPECT_EQ ((int) plain (c.id), c.count - 1);
        EXPECT_EQ (undoSteps(), steps);
    }
}

TEST_F (ContentSteppers, TheMoonbounceCaptionFollowsItsStepper)
{
    // Index 8 steps up to 9, the last of the ten, and back. The caption has to be rewritten by the
    // step itself, since nothing else runs between the calls.
    setPlain ("moonTime", 8.0f);
    content.stepMoonTime (1);
    EXPECT_EQ (content.moonTimeValue.getButtonText(), "1 bar");
    content.stepMoonTime (-1);
    EXPECT_EQ (content.moonTimeValue.getButtonText(), "3/4");
}

TEST_F (ContentSteppers, TheWheelDestinationWalksItsOwnList)
{
    setPlain ("modWheelDest", 0.0f);
    content.stepWheelDestination (1);
    EXPECT_EQ ((int) plain ("modWheelDest"), 1); // Tremolo comes second
    // Two steps down from 1: the first reaches 0 and the second has to stay there.
    content.stepWheelDestination (-1);
    content.stepWheelDestination (-1);
    EXPECT_EQ ((int) plain ("modWheelDest"), 0);
}

TEST_F (ContentSteppers, EvaTimeStepsInSecondsOrInBars)
{
    // With sync off a step up multiplies the seconds by 1.5: 10, 15, 22.5.
    setPlain ("transitSync", 0.0f);
    setPlain ("transitRate", 10.0f);
    content.stepTransitTime (1);
    EXPECT_NEAR (plain ("transitRate"), 15.0f, 1.0e-3f);
    content.stepTransitTime (1);
    EXPECT_NEAR (plain ("transitRate"), 22.5f, 1.0e-3f);
    EXPECT_FALSE (content.evaTimeValue.getButtonText().contains ("a wave"));
    EXPECT_TRUE (content.evaTimeValue.getButtonText().endsWith (" s"));

    // Dividing 5 by 1.5 would give about 3.33, so the result of 4 shows the lower limit.
    setPlain ("transitRate", 5.0f);
    content.stepTransitTime (-1);
    EXPECT_NEAR (plain ("transitRate"), 4.0f, 1.0e-3f);

    // At 240 s ">" writes 240 again: a gesture that changes nothing leaves no undo step.
    setPlain ("transitRate", 240.0f);
    const auto steps = undoSteps();
    content.stepTransitTime (1);
    EXPECT_NEAR (plain ("transitRate"), 240.0f, 1.0e-3f);
    EXPECT_EQ (undoSteps(), steps);

    // With sync on the same stepper moves the transitBars index instead, which stops at 12 and at
    // 0.
    setPlain ("transitSync", 1.0f);
    setPlain ("transitBars", 12.0f);
    content.stepTransitTime (1);
    EXPECT_EQ ((int) plain ("transitBars"), 12);
    setPlain ("transitBars", 3.0f);
    content.stepTransitTime (1);
    EXPECT_EQ ((int) plain ("transitBars"), 4);
    EXPECT_EQ (content.evaTimeValue.getButtonText(),
               processor.parameters.getParameter ("transitBars")->getCurrentValueAsText());
    setPlain ("transitBars", 0.0f);
    content.stepTransitTime (-1);
    EXPECT_EQ ((int) plain ("transitBars"), 0);
}

TEST_F (ContentSteppers, TheTemperamentWrapsAndDropsAScalaScale)
{
    juce::String error;
    // Asserted, because the check for an empty scale name below would prove nothing if no scale
    // had been loaded.
    ASSERT_TRUE (processor.loadScale ("! t.scl\nA test\n2\n!\n700.0\n2/1\n", "t.scl", error)) << error;

    setPlain ("temperament", 5.0f);
    content.stepTemperament (1);
    EXPECT_EQ ((int) plain ("temperament"), 0);
    EXPECT_TRUE (processor.scaleName.isEmpty());

    content.stepTemperament (-1);
    EXPECT_EQ ((int) plain ("temperament"), 5);
}

TEST_F (ContentSteppers, TheWaveEvaIsOnFollowsTheCrossing)
{
    // One bit for each chosen wave: bits 1 and 4 give 2 + 16 = 18.
    setPlain ("transitSet", (float) ((1 << 1) | (1 << 4)));

    processor.readout.transitPosition = 1.25f;
    EXPECT_EQ (content.currentTransitWave(), 1); // first half of the crossing from wave 1 to wave 4
    processor.readout.transitPosition = 1.75f;
    EXPECT_EQ (content.currentTransitWave(), 4);
    // Wave 0 is not in the set, yet three quarters of the way past it the answer is already wave
    // 1.
    processor.readout.transitPosition = 0.75f;
    EXPECT_EQ (content.currentTransitWave(), 1);
    processor.readout.transitPosition = -1.0f;
    EXPECT_EQ (content.currentTransitWave(), -1);

    setPlain ("transitSet", (float) (1 << 2));
    processor.readout.transitPosition = 0.5f;
    EXPECT_EQ (content.currentTransitWave(), -1); // a walk of one wave is no walk
}
} // namespace
} // namespace sorvane
