/*
 * Checks the helpers that give labels and small drawn marks the look of the current skin. The
 * style functions write a font, colour and marker properties into the label itself, so a later
 * skin change shows only after the label is styled again.
 */
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;

TEST (LabelStyles, CaptionsAndHeadingsMarkTheirLabels)
{
    ScopedSkin skin ("GRAPHITE");
    juce::Label heading, caption;
    styleHeading (heading, "WAVES");
    styleCaption (caption, "RATE");

    EXPECT_TRUE ((bool) heading.getProperties()["caption"]);
    // A heading carries both marks, a caption only its own, so code that looks for captions finds
    // headings as well.
    EXPECT_TRUE ((bool) heading.getProperties()["heading"]);
    EXPECT_FALSE (caption.getProperties().contains ("heading"));
    EXPECT_EQ (heading.getText(), "WAVES");
    EXPECT_EQ (heading.findColour (juce::Label::textColourId), mirrow::skin::current().caption);
    EXPECT_EQ (heading.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_FLOAT_EQ (heading.getFont().getHeight(), 10.0f);
    EXPECT_NEAR (heading.getFont().getExtraKerningFactor(), 0.15f * 1.7f, 1e-5f);
    // Both start as true so that the call has to clear them for the check to pass.
    bool self = true, children = true;
    caption.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 8.5f);
    EXPECT_NEAR (caption.getFont().getExtraKerningFactor(), 0.16f * 1.7f, 1e-5f);

    // Without letter spacing captions and headings lose their tracking alike.
    mirrow::skin::current().letterSpacing = 0.0f;
    styleHeading (heading, "WAVES");
    styleCaption (caption, "RATE");
    EXPECT_FLOAT_EQ (caption.getFont().getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (heading.getFont().getExtraKerningFactor(), 0.0f);

    styleCaptionSize (caption, 11.0f);
    // The size is stored as a property besides being set on the font, so it can be read back from
    // the label later.
    EXPECT_DOUBLE_EQ ((double) caption.getProperties()["captionSize"], 11.0);
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 11.0f);
}

TEST (LabelStyles, AccentInkLightensOnlyDarkAccents)
{
    ScopedSkin skin ("BONE");
    auto& s = mirrow::skin::current();
    s.accent = juce::Colour (0x80204060); // perceived brightness about 0.23
    const auto ink = accentInk();
    EXPECT_GT (ink.getPerceivedBrightness(), s.accent.getPerceivedBrightness() + 0.2f);
    // Brightening must keep the accent's transparency, hence the half-transparent test colour.
    EXPECT_EQ (ink.getAlpha(), 0x80);
    EXPECT_EQ (ink, s.accent.brighter (1.2f));
    s.accent = juce::Colour (0xffa0c0ff);
    // A bright accent comes back exactly as it was.
    EXPECT_EQ (accentInk(), s.accent);
}

TEST (LabelStyles, DishSlitKeepsItsMinimumWidth)
{
    // s = 5: the slit is 3.2 px wide (m = 1.6) around x = 20; the ink shows at 18.6 .. 21.4 only.
    const auto image = torvik::testing::paintInto (40, 40, [] (juce::Graphics& g) {
        drawDish (g, 20.0f, 20.0f, 5.0f, juce::Colours::transparentBlack, juce::Colours::red);
    });
    // Pixels 19 and 20 lie wholly inside the ink, and 17 and 22 wholly outside. Pixels 18 and 21
    // are cut by its edges and would be blends, so they are left out.
    EXPECT_EQ (image.getPixelAt (19, 17), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (20, 17), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (17, 17).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (22, 17).getAlpha(), 0);
    EXPECT_FLOAT_EQ (deckScale (5.0f), 6.3f);
}
} // namespace
} // namespace sorvane
