/*
 * Checks sliders and their link to parameters: value texts, snapping, hit area, undo steps and the
 * drawing of a fader. Drags are sent as mouse positions, and the results are read from the slider,
 * the parameter tree and the undo history. The plain slider tests need no parameters, while those
 * on the fixture attach a slider to a named parameter first, since a slider without an attachment
 * leaves no undo step.
 */
#include "views/ChromeFader.h"
#include "views/Knob.h"
#include "views/ViewFixture.h"

#include <cmath>
#include <limits>

namespace sorvane
{
namespace
{
using torvik::testing::dragThrough;

void makeRotary (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds (0, 0, 100, 100);
}

// The sign is dropped only when the rounded text is zero: -0.04 at one decimal reads 0.0, while
// -0.5 at two decimals keeps its minus as -0.50.
TEST (FineSlider, ValueTextsShowNoMinusOnAValueThatRoundsToZero)
{
    FineSlider fine;
    InnerSlider inner;
    const struct
    {
        juce::Slider* slider;
        int decimals;
        const char* suffix;
        double value;
        const char* expected;
    } cases[] = {
        { &fine, 2, "", -0.001, "0.00" },       { &fine, 2, "", -1.0e-7, "0.00" },  { &fine, 2, " st", -0.5, "-0.50 st" },
        { &fine, 0, "", -0.3, "0" },            { &fine, 1, " c", -0.04, "0.0 c" }, { &inner, 2, "", -0.002, "0.00" },
        { &inner, 2, "", 0.25, "0.25" },        { &inner, 2, "", -0.25, "-0.25" },
    };
    for (const auto& c : cases)
    {
        c.slider->setRange (-24.0, 24.0);
        c.slider->setNumDecimalPlacesToDisplay (c.decimals);
        c.slider->setTextValueSuffix (c.suffix);
        EXPECT_EQ (c.slider->getTextFromValue (c.value), c.expected) << c.value << " at " << c.decimals;
    }

    // A slider's own text function still decides its text.
    fine.textFromValueFunction = [] (double) { return juce::String ("own"); };
    // Clears the " c" left by the last row that used this slider, so the expected text is the
    // function's own.
    fine.setTextValueSuffix ({});
    EXPECT_EQ (fine.getTextFromValue (-0.001), "own");
}

TEST (FineSlider, SnapsDraggedValuesUnlessShiftIsHeld)
{
    struct Row
    {
        bool shift;
        float pixels;
        double expected;
    };
    // 0.4567 of the range is 114.175 px at 250 px per range, 2283.5 px at 5000.
    for (const auto& row : { Row { false, 114.175f, 0.46 }, Row { true, 2283.5f, 0.4567 } })
    {
        FineSlider slider;
        makeRotary (slider);
        slider.setRange (0.0, 1.0);
        // The coarse drag reaches 0.4567 and is rounded to the nearest step, 0.46. With shift held
        // the same value is kept as it is.
        slider.step = 0.01;
        dragThrough (slider, { 0.0f, 50.0f }, { { row.pixels, 50.0f } }, row.shift);
        EXPECT_NEAR (slider.getValue(), row.expected, 1e-6) << row.shift;
        EXPECT_EQ (slider.fine, row.shift);
        // Shift makes the drag 5000 / 250 = 20 times finer.
        EXPECT_EQ (slider.getMouseDragSensitivity(), row.shift ? 5000 : 250);
    }

    FineSlider coded;
    coded.setRange (0.0, 1.0);
    coded.step = 0.01;
    coded.setValue (0.4567);
    EXPECT_DOUBLE_EQ (coded.getValue(), 0.4567); // values set by code are never snapped
}

TEST (InnerSlider, AcceptsTheMouseOnlyInsideItsCircle)
{
    InnerSlider slider;
    slider.setBounds (0, 0, 100, 100);
    slider.hitRadius = 20.0f;
    EXPECT_TRUE (slider.hitTest (60, 50));
    // Exactly 20 px from the centre at (50, 50), so the edge of the circle counts as inside.
    EXPECT_TRUE (slider.hitTest (50, 70));
    // Inside the component but 25 px from the centre: refusing it lets the mouse reach whatever
    // lies behind.
    EXPECT_FALSE (slider.hitTest (75, 50));
    EXPECT_FALSE (slider.hitTest (0, 0));
}

using KnobTest = ViewFixture;

TEST_F (KnobTest, ADragIsOneUndoStepEvenWhenShiftChangesMidway)
{
    // Set before attaching, so the check below shows that the slider takes over the parameter's
    // value when it is attached.
    tree.setReal ("gravity", 0.2f);
    Knob knob;
    makeRotary (knob.slider);
    ASSERT_TRUE (knob.attach (tree.parameters, "gravity"));
    EXPECT_NEAR (knob.slider.getValue(), 0.2, 1e-6);
    EXPECT_EQ (knob.paramId, "gravity");

    // 50 px coarse (+0.2), shift pressed at 60 px, then 100 px fine (+0.02): no jump at the switch.
    dragThrough (knob.slider, { 0.0f, 50.0f }, { { 50.0f, 50.0f }, { 60.0f, 50.0f }, { 160.0f, 50.0f } }, false, 1);
    // 50 / 250 = 0.2 and 100 / 5000 = 0.02 on top of 0.2 give 0.42. The 10 px move during which
    // shift goes down adds nothing; counted as coarse it would have added 0.04.
    EXPECT_NEAR (tree.real ("gravity"), 0.42f, 1e-5f);
    EXPECT_EQ (knob.slider.getMouseDragSensitivity(), 5000);
    // The change of sensitivity must not split the gesture, so a single undo takes back the coarse
    // and the fine part together.
    ASSERT_EQ (undoSteps(), 1u);
    history.undo();
    EXPECT_NEAR (tree.real ("gravity"), 0.2f, 1e-6f);
    EXPECT_NEAR (knob.slider.getValue(), 0.2, 1e-6);

    // A press without movement changes nothing and leaves no step.
    dragThrough (knob.slider, { 30.0f, 50.0f }, {});
    EXPECT_EQ (undoSteps(), 0u);

    // A change from the keyboard or a screen reader (outside a drag) is a step of its own.
    knob.slider.setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR (tree.real ("gravity"), 0.7f, 1e-6f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (KnobTest, AnUnknownParameterAttachesNothing)
{
    Knob knob;
    makeRotary (knob.slider);
    // A failed attach leaves the knob as it was, with no attachment and an empty id, and the
    // slider can still be dragged without touching the history.
    EXPECT_FALSE (knob.attach (tree.parameters, "noSuchParameter"));
    EXPECT_EQ (knob.attachment, nullptr);
    EXPECT_TRUE (knob.paramId.isEmpty());
    juce::Slider plain;
    EXPECT_EQ (SliderAttachment::make (tree.parameters, "", plain), nullptr);
    dragThrough (knob.slider, { 0.0f, 50.0f }, { { 40.0f, 50.0f } });
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (KnobTest, ChromeFaderLayoutValueTextAndGesture)
{
    ChromeFader fader;
    ChromeFader::Look look;
    fader.setBounds (0, 0, 60, 220);
    // The track leaves 28 px above and 220 - 28 - 162 = 30 px below. At a height of 50 those
    // margins need more than there is, and the result is an empty rectangle, not a negative
    // height.
    EXPECT_EQ (look.getSliderLayout (fader).sliderBounds, juce::Rectangle<int> (0, 28, 60, 162));
    fader.setBounds (0, 0, 60, 50);
    EXPECT_TRUE (look.getSliderLayout (fader).sliderBounds.isEmpty());
    EXPECT_EQ (fader.getTitle(), "Level");

    EXPECT_EQ (ChromeFader::valueText (0.75), "75%");
    EXPECT_EQ (ChromeFader::valueText (0.0), "0%");
    // NaN would otherwise have no sensible percentage; it reads as zero.
    EXPECT_EQ (ChromeFader::valueText (std::numeric_limits<double>::quiet_NaN()), "0%");

    fader.setBounds (0, 0, 60, 220);
    // Declared after the fader and so destroyed before it, while the slider it is attached to
    // still exists.
    auto attachment = SliderAttachment::make (tree.parameters, "waveLevel", fader);
    ASSERT_NE (attachment, nullptr);
    tree.setReal ("waveLevel", 0.5f);
    // Y grows downwards, so moving from 100 to 60 raises the level. Two moves in one press still
    // make one undo step.
    dragThrough (fader, { 30.0f, 100.0f }, { { 30.0f, 90.0f }, { 30.0f, 60.0f } });
    EXPECT_GT (tree.real ("waveLevel"), 0.5f);
    EXPECT_EQ (undoSteps(), 1u);

    // The lit bar below the cap is the accent as it reads on a screen, a light blue in both skins and scales; nothing
    // is drawn when collapsed.
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        torvik::testing::ScopedSkin skin (name);
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = torvik::testing::snapshot (fader, scale);
            // Near the bottom of the track, which ends at 190. The drag above left the level over
            // one half, so the cap sits well above this point and the bar is lit here.
            const auto bar = image.getPixelAt ((int) (30 * scale), (int) (180 * scale));
            EXPECT_GT (bar.getBlue() - bar.getRed(), 40) << name << scale;
            EXPECT_GT (bar.getBlue(), 160) << name << scale;
            EXPECT_GT (bar.getAlpha(), 200) << name << scale;
        }
    }
    fader.setBounds (0, 0, 0, 0);
    // Calls the painter directly with no size and a NaN position, as a collapsed layout could, and
    // expects the image to stay untouched.
    const auto collapsed = torvik::testing::paintInto (10, 10, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 28, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f,
                               juce::Slider::LinearVertical, fader);
    });
    EXPECT_TRUE (torvik::testing::isUniform (collapsed));
}
} // namespace
} // namespace sorvane
