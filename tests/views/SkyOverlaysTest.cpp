/*
 * Checks three overlay components: a chooser panel with a stepper and a dial, a needle that
 * follows a slider, and a veil that is dismissed by click or Escape. Layout and input are tested
 * on the components directly, without a window. Painting is tested by drawing into an image and
 * comparing pixels with the current skin's colours, which is why the skin is set before anything
 * is painted.
 */
#include "views/EarthCap.h"
#include "views/FocusVeil.h"
#include "views/SkyChooser.h"

#include "views/SkyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
using namespace torvik::testing;
} // namespace

// At 400 pixels wide the stepper row runs from 68 to 332 with gaps of 4 between its buttons, and
// the dial from 95 to 305, so both are centred on 200.
TEST (SkyChooser, LaysOutItsStepperAndDial)
{
    SkyChooser chooser;
    chooser.setSize (400, 300);
    EXPECT_EQ (chooser.titleButton.getBounds(), juce::Rectangle<int> (102, 93, 196, 30));
    EXPECT_EQ (chooser.prevButton.getBounds(), juce::Rectangle<int> (68, 93, 30, 30));
    EXPECT_EQ (chooser.nextButton.getBounds(), juce::Rectangle<int> (302, 93, 30, 30));
    EXPECT_EQ (chooser.gravitySlider.getBounds(), juce::Rectangle<int> (95, 185, 210, 22));
    EXPECT_EQ (chooser.getIndexOfChildComponent (&chooser.prevButton), 0);
    EXPECT_EQ (chooser.getIndexOfChildComponent (&chooser.titleButton), 1);
    EXPECT_EQ (chooser.getIndexOfChildComponent (&chooser.gravitySlider), 3);

    // Two decimals whatever the dial's interval.
    chooser.gravitySlider.setRange (0.0, 1.0, 0.0);
    // An interval of 0 makes the slider continuous, so its own text would show more digits; an
    // interval of 0.5 would show fewer. valueText() gives two in both cases.
    chooser.gravitySlider.setValue (0.456789);
    EXPECT_EQ (chooser.valueText(), "0.46");
    chooser.gravitySlider.setRange (0.0, 1.0, 0.5);
    chooser.gravitySlider.setValue (1.0);
    EXPECT_EQ (chooser.valueText(), "1.00");

    int closes = 0;
    chooser.onClose = [&closes] { ++closes; };
    // The modifiers must match as well as the key: Escape with Alt is left unhandled and closes
    // nothing.
    EXPECT_FALSE (chooser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_TRUE (chooser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}

TEST (SkyChooser, PaintsItsHeadingAndValueInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        SkinScope skin (name);
        const auto& s = mirrow::skin::current();
        SkyChooser chooser;
        chooser.setSize (400, 300);
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        {
            juce::Graphics g (image);
            g.fillAll (s.screenMid);
            chooser.paint (g); // the panel's own drawing, without its children
        }
        // Counts the pixels in a box that differ clearly from the fill. Glyph edges vary between
        // platforms, so the checks ask for a minimum of ink rather than an exact picture. The
        // strip above the heading must have none.
        auto inked = [&] (juce::Rectangle<int> box)
        {
            int count = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    count += colourDistance (image.getPixelAt (x, y), s.screenMid) > 40 ? 1 : 0;
            return count;
        };
        EXPECT_GT (inked ({ 140, 65, 120, 14 }), 20);  // CHOOSE YOUR SKY
        EXPECT_GT (inked ({ 150, 164, 100, 16 }), 20); // GRAVITY and its value
        EXPECT_EQ (inked ({ 0, 0, 400, 50 }), 0);
    }
}

TEST (EarthCap, ItsNeedleFollowsTheKnob)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 5.0, 1.0);
    knob.setRotaryParameters (-2.4f, 2.4f, true);

    EarthCap cap;
    cap.setSize (60, 60);
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        cap.paint (g); // never attached: draws nothing
        EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);
    }

    cap.attach (knob);
    // A value maps linearly onto the rotary range: 2 of 5 gives -2.4 + 0.4 * 4.8 = -0.48. Slider
    // angles count from twelve o'clock, while cos and sin count from the x axis, so the needle's
    // angle is a quarter turn less.
    for (const auto& [value, clockAngle] :
         { std::pair{ 0.0, -2.4f }, std::pair{ 5.0, 2.4f }, std::pair{ 2.0, -0.48f } })
    {
        knob.setValue (value);
        EXPECT_NEAR (cap.needleAngle(), clockAngle - juce::MathConstants<float>::halfPi, 1.0e-4f);

        // The needle is drawn in light ink between 46 % and 90 % of the radius.
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        cap.paint (g);
        // Samples the needle at 0.7 of the 27-pixel radius, 18.9 pixels from the centre, well
        // inside the drawn stretch. For value 2 that is about (21.3, 13.2). The loops below take
        // the brightest of the nine pixels around it, so rounding and antialiasing cannot miss a
        // thin line.
        const auto tip =
            juce::Point<float> (30.0f, 30.0f) +
            juce::Point<float> (std::cos (cap.needleAngle()), std::sin (cap.needleAngle())) * (0.7f * 27.0f);
        float brightest = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                brightest =
                    std::max (brightest, image.getPixelAt (juce::roundToInt (tip.x) + dx, juce::roundToInt (tip.y) + dy)
                                             .getPerceivedBrightness());
        EXPECT_GT (brightest, 0.6f);
    }
}

// The cap does not own its knob, and an editor may destroy the knob first. Once it is gone the cap
// must paint as if it had never been attached.
TEST (EarthCap, OutlivesItsKnob)
{
    EarthCap cap;
    cap.setSize (60, 60);
    {
        juce::Slider knob;
        cap.attach (knob);
    }
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (image);
    cap.paint (g); // the knob is gone: nothing to draw, nothing to touch
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);
}

TEST (FocusVeil, DismissesOnlyWhenMostlyShownOrByEscape)
{
    FocusVeil veil;
    veil.setSize (200, 100);
    int dismissals = 0;
    veil.onDismiss = [&dismissals] { ++dismissals; };

    // At 0.3 the veil ignores a click, but Escape works at that level too. Escape with Shift is
    // not accepted.
    veil.level = 0.3f;
    veil.mouseDown (mouseAt (veil, { 10.0f, 10.0f }));
    EXPECT_EQ (dismissals, 0);
    EXPECT_TRUE (veil.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (dismissals, 1);
    EXPECT_FALSE (veil.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    veil.level = 0.6f;
    veil.mouseDown (mouseAt (veil, { 10.0f, 10.0f }));
    EXPECT_EQ (dismissals, 2);
}

TEST (FocusVeil, PaintsThePageAndTheCardInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        SkinScope skin (name);
        const auto& s = mirrow::skin::current();
        FocusVeil veil;
        veil.setBounds (0, 118, 1400, 448);

        const auto white = juce::Colours::white;
        // A white fill shows how much the veil covers: at level 0 the white must come through
        // unchanged.
        veil.level = 0.0f;
        EXPECT_EQ (paintedImage (veil, white).getPixelAt (700, 200), white);

        // Without a backdrop: the page gradient at 0.85 of the amount.
        veil.level = 1.0f;
        auto image = paintedImage (veil, white);
        EXPECT_TRUE (near (image.getPixelAt (700, 1), white.interpolatedWith (s.screenTop, 0.85f), 8));

        // With a card: its body sits in the middle, the bead at its left edge.
        veil.card = { 500.0f, 100.0f, 400.0f, 200.0f };
        veil.beadLit = true;
        image = paintedImage (veil, white);
        // The card spans x 500 to 900 and y 100 to 300, so (700, 260) lies in its lower part. The
        // same point shows the page again when the card has no width.
        const auto body = image.getPixelAt (700, 260);
        EXPECT_LT (body.getPerceivedBrightness(), 0.35f);
        EXPECT_LT (image.getPixelAt (5, 5).getPerceivedBrightness(),
                   image.getPixelAt (700, 20).getPerceivedBrightness() + 0.01f);

        // A card of no width draws no card.
        veil.card = { 500.0f, 100.0f, 0.0f, 200.0f };
        const auto plain = paintedImage (veil, white);
        // The tolerance is wide because y 260 of 448 is only part of the way down the gradient,
        // not yet at its bottom colour.
        EXPECT_TRUE (near (plain.getPixelAt (700, 260), white.interpolatedWith (s.screenBottom, 0.85f), 40));
    }
}
} // namespace sorvane
