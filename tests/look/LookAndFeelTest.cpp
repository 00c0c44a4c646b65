/*
 * Checks the fonts, layout, colours and painting that HaverinLookAndFeel gives to stock controls.
 * Some tests call a drawing or layout method directly and others paint a whole control, then look
 * at single pixels whose colour tells the cases apart. Component properties such as fontSize, bare
 * and onScreen select the variants, and colours come from the skin current at that time.
 */
#include "look/HaverinLookAndFeel.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;
using torvik::testing::snapshot;

TEST (LookAndFeel, TextButtonFontFollowsHeightOrProperty)
{
    ScopedSkin skin ("GRAPHITE");
    HaverinLookAndFeel look;
    juce::TextButton button ("X");
    struct Row
    {
        int height;
        double fontSize;
        float expected;
    };
    // A fontSize of 0 means that the height decides: 12 at heights 20 and 21, 15 at 40. A size
    // above 0 wins over the height, as the last row shows.
    for (const auto& row : { Row { 20, 0.0, 12.0f }, Row { 40, 0.0, 15.0f }, Row { 21, 0.0, 12.0f }, Row { 40, 9.5, 9.5f } })
    {
        button.getProperties().set ("fontSize", row.fontSize);
        const auto font = look.getTextButtonFont (button, row.height);
        EXPECT_FLOAT_EQ (font.getHeight(), row.expected);
        // The tracking is the same 0.238 in each row, so it does not depend on which rule chose
        // the size.
        EXPECT_NEAR (font.getExtraKerningFactor(), 0.14f * 1.7f, 1e-5f);
    }
}

TEST (LookAndFeel, ComboTextInsetMovesAndNarrowsTheLabel)
{
    HaverinLookAndFeel look;
    juce::ComboBox box;
    box.setBounds (0, 0, 150, 28);
    juce::Label label;
    // The inset shifts the label once and narrows it twice: 6 moves x from 1 to 7 and takes 12 off
    // the width of 120. With 100 the width would be -80, so it stops at 0.
    for (const auto& [inset, x, width] : { std::tuple { 0, 1, 120 }, std::tuple { 6, 7, 108 }, std::tuple { 100, 101, 0 } })
    {
        box.getProperties().set ("textInsetLeft", inset);
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getX(), x);
        EXPECT_EQ (label.getWidth(), width);
        EXPECT_EQ (label.getHeight(), 26);
    }
}

TEST (LookAndFeel, MenuColoursFollowTheSkin)
{
    ScopedSkin skin ("GRAPHITE");
    HaverinLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), mirrow::skin::current().panel);
    mirrow::skin::setCurrent ("BONE");
    // The look keeps its own copies of the menu colours, first filled in its constructor, so they
    // have to be copied again after the skin changes.
    look.applyMenuColours();
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xffcdcbc4));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffd8d6d0));
}

TEST (LookAndFeel, ButtonStylesDrawTheirBodies)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto& s = mirrow::skin::current();
        HaverinLookAndFeel look;
        juce::TextButton button;
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 80, 30);

        // Bare: no body at all (and no text to draw).
        button.getProperties().set ("bare", true);
        EXPECT_TRUE (torvik::testing::isUniform (snapshot (button)));
        // Removed so that the next snapshot shows a body again; active, by contrast, stays set for
        // the on-screen case further down.
        button.getProperties().remove ("bare");

        // Flat and on: the lit body's gradient runs from brighter buttonOn to darker buttonOn.
        button.getProperties().set ("active", true);
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = snapshot (button, scale);
            // The samples are 6 and 24 px down a 30 px button, multiplied by the scale, so both
            // image sizes are read at the same place on the button.
            EXPECT_GT (image.getPixelAt ((int) (40 * scale), (int) (6 * scale)).getBrightness(),
                       image.getPixelAt ((int) (40 * scale), (int) (24 * scale)).getBrightness());
            // Halfway down, the gradient should be the even mix of its two ends; the distance of
            // 12 leaves room for rounding and for shading laid on top.
            EXPECT_LE (torvik::testing::colourDistance (image.getPixelAt ((int) (40 * scale), (int) (15 * scale)),
                                                        s.buttonOn.brighter (0.06f).interpolatedWith (s.buttonOn.darker (0.42f), 0.5f)),
                       12);
        }

        // On a screen and lit: accent wash inside, accent outline.
        button.getProperties().set ("onScreen", true);
        const auto lit = snapshot (button);
        // The alpha has to show a see-through wash: more than nothing, but far from the opaque
        // body of the flat style.
        EXPECT_GT (lit.getPixelAt (40, 15).getAlpha(), 60);
        EXPECT_LT (lit.getPixelAt (40, 15).getAlpha(), 120);
        // Detaches the button before the look is destroyed at the end of this pass.
        button.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, RotaryValueArcAppearsOnlyAboveItsThreshold)
{
    ScopedSkin skin ("GRAPHITE");
    HaverinLookAndFeel look;
    const auto accent = juce::Colours::red;
    auto arcPixel = [&] (float position) {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
        slider.setBounds (0, 0, 100, 100);
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // The arc starts straight above the centre; a long range makes a small position a visible arc.
        look.drawRotarySlider (g, 0, 0, 100, 100, position, 0.0f, 100.0f, slider);
        // Two pixels right of the centre line at the top rim, about 0.04 to 0.06 radians along the
        // arc, so a very short arc would already reach it.
        return image.getPixelAt (50 + 2, 50 - 49);
    };
    // Position 0.0005 of a 100 radian range is 0.05 radians and 0.002 is 0.2. Red minus green
    // separates the red arc from a grey rim, where the two channels are about equal.
    EXPECT_LT (arcPixel (0.0005f).getRed() - arcPixel (0.0005f).getGreen(), 40);
    EXPECT_GT (arcPixel (0.002f).getRed() - arcPixel (0.002f).getGreen(), 100);
}

TEST (LookAndFeel, CollapsedControlsPaintNothingHarmful)
{
    HaverinLookAndFeel look;
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    juce::Slider slider;
    juce::ComboBox box;
    juce::TextEditor editor;
    look.drawRotarySlider (g, 0, 0, 0, 0, 0.5f, 0.0f, 1.0f, slider);
    // The width is negative here, as can happen when a layout takes margins off a control that is
    // too small.
    look.drawLinearSlider (g, 0, 0, -4, 10, 0.5f, 0.0f, 1.0f, juce::Slider::LinearHorizontal, slider);
    look.drawComboBox (g, 0, 0, false, 0, 0, 0, 0, box);
    look.drawTextEditorOutline (g, 1, 1, editor);
    look.drawPopupMenuBackground (g, 0, 0);
    // All five calls share one blank image, so a stray pixel from one of them makes it uneven.
    EXPECT_TRUE (torvik::testing::isUniform (image));

    // A non-finite position draws the knob at its start.
    auto knob = [&] (float position) {
        return torvik::testing::paintInto (40, 40, [&] (juce::Graphics& k) {
            look.drawRotarySlider (k, 0, 0, 40, 40, position, 0.0f, 5.0f, slider);
        });
    };
    // NaN passes through ordinary range checks because its comparisons are false, so the whole
    // picture is compared with the one for position 0.
    const auto nanKnob = knob (std::numeric_limits<float>::quiet_NaN()), startKnob = knob (0.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (nanKnob.getPixelAt (x, y), startKnob.getPixelAt (x, y));
}
} // namespace
} // namespace sorvane
