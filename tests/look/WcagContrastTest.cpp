/*
 * Tests the contrast arithmetic and then the menu colours that have to meet it. contrastRatio is
 * first checked against known pairs; the later tests then use it as their yardstick, for the inks
 * withContrast adjusts and for the colours two look-and-feel classes give popup menus. Text is
 * held to 4.5:1, the WCAG AA level for normal text, and a bar on its track to 3:1. A wrong result
 * in the first test therefore puts the others in doubt too.
 */
#include "look/HaverinLookAndFeel.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorvane
{
namespace
{
using mirrow::skin::contrastRatio;
using torvik::testing::ScopedSkin;

TEST (WcagContrast, RatiosOfKnownPairs)
{
    struct Row
    {
        juce::uint32 a, b;
        float ratio;
    };
    // Published values: black on white 21:1, #767676 on white just passes 4.5:1, #777777 just fails it.
    for (const auto& row : { Row { 0xff000000, 0xffffffff, 21.0f }, Row { 0xffffffff, 0xff000000, 21.0f },
                             Row { 0xff767676, 0xffffffff, 4.54f }, Row { 0xff777777, 0xffffffff, 4.48f },
                             Row { 0xff2b2f35, 0xff2b2f35, 1.0f }, Row { 0xffff0000, 0xffffffff, 4.0f } })
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) row.a) + " on "
                      + juce::String::toHexString ((juce::int64) row.b));
        EXPECT_NEAR (contrastRatio (juce::Colour (row.a), juce::Colour (row.b)), row.ratio, 0.01f);
    }
    // The light candidate wins on this blue, at about 7.5:1 against roughly 1.5:1 for the dark
    // one.
    EXPECT_EQ (mirrow::skin::moreLegibleOn (juce::Colour (0xff1a3fb4), juce::Colour (0xff2b2f35),
                                            juce::Colour (0xffeceef0)),
               juce::Colour (0xffeceef0));
}

TEST (WcagContrast, AnInkShortOfTheRatioIsBroughtToItKeepingItsHue)
{
    struct Row
    {
        const char* what;
        juce::uint32 ink;
        std::vector<juce::uint32> backgrounds;
        float ratio;
    };
    // The last row shows why direction matters: the ink is darker than its background, but even
    // black reaches only about 1.8:1 there, so the ratio can be met only by going lighter.
    const Row rows[] {
        { "orange on a light plate, darkened", 0xffff6a35, { 0xffcdcbc4, 0xffd5d3cd }, 4.5f },
        { "grey on a dark plate, lightened", 0xff787d83, { 0xff2f3339, 0xff353a3f }, 4.5f },
        { "a faint orange on a dark screen, made more opaque", 0x66ff6a35, { 0xff16202a, 0xff0d1319 }, 4.5f },
        { "a pale bar on its grey track, lightened", 0xd994a4d7, { 0xff4a5460 }, 3.0f },
        { "a dark ink under a dark background's neighbour, sent the far way", 0xff202830, { 0xff303840 }, 4.5f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto ink = juce::Colour (row.ink);
        std::vector<juce::Colour> shades;
        for (auto b : row.backgrounds)
            shades.emplace_back (b);
        // Gives the lowest contrast over the row's backgrounds. A translucent ink is first laid
        // over each background, because what is seen is the blend and not the ink's own colour.
        // The search starts at 21, the highest ratio there is.
        const auto worst = [&] (juce::Colour c)
        {
            auto least = 21.0f;
            for (auto b : shades)
                least = std::min (least, contrastRatio (b.overlaidWith (c), b));
            return least;
        };
        // The ink has to fall short to begin with, or the row would pass without any adjustment.
        ASSERT_LT (worst (ink), row.ratio);
        // The backgrounds are passed as a braced list, whose length is fixed when compiling, so
        // each length has its own branch. A row must have one or two backgrounds.
        const auto mended = row.backgrounds.size() == 1
                                ? mirrow::skin::withContrast (ink, { shades[0] }, row.ratio)
                                : mirrow::skin::withContrast (ink, { shades[0], shades[1] }, row.ratio);
        EXPECT_GE (worst (mended), row.ratio);
        // No further than it has to go.
        EXPECT_LT (worst (mended), row.ratio * 1.05f);
        // Hue means little in a near-grey, so it is compared only where both colours have enough
        // saturation. Hue runs from 0 to 1, which makes the 0.02 allowed about 7 degrees.
        if (ink.getSaturation() > 0.3f && mended.getSaturation() > 0.1f)
            EXPECT_NEAR (mended.getHue(), ink.getHue(), 0.02f);
    }

    // An ink that already reads is left as it is, translucency and all.
    const auto fine = juce::Colour (0xccdce8ef);
    EXPECT_EQ (mirrow::skin::withContrast (fine, { juce::Colour (0xff16202a) }, 4.5f), fine);
    // With no backgrounds there is nothing to fall short of, and the ink comes back unchanged.
    EXPECT_EQ (mirrow::skin::withContrast (fine, {}, 4.5f), fine);
}

TEST (WcagContrast, EveryMenuTextReadsOnItsFillInBothSkins)
{
    // The pairs a popup menu draws: items, the hovered item, section headers (and the combo boxes' lists, which are
    // the same menus). The background the look-and-feel paints itself must be the one the colours are read against.
    struct Pair
    {
        const char* what;
        int text, fill;
    };
    const Pair pairs[] { { "item text on the menu", juce::PopupMenu::textColourId, juce::PopupMenu::backgroundColourId },
                         { "hovered item text on the highlight", juce::PopupMenu::highlightedTextColourId,
                           juce::PopupMenu::highlightedBackgroundColourId },
                         { "section header on the menu", juce::PopupMenu::headerTextColourId,
                           juce::PopupMenu::backgroundColourId } };

    for (const auto* skinName : { "GRAPHITE", "BONE" })
    {
        ScopedSkin skin (skinName);
        // Both looks are held by their common base, and the cast below relies on
        // HaverinLookAndFeel deriving from ConsoleLookAndFeel.
        std::unique_ptr<juce::LookAndFeel> looks[] { std::make_unique<mirrow::skin::ConsoleLookAndFeel>(),
                                                     std::make_unique<HaverinLookAndFeel>() };
        for (auto& look : looks)
        {
            // A look made in the other skin and brought over by the menu-colour step reads the same.
            static_cast<mirrow::skin::ConsoleLookAndFeel&> (*look).applyMenuColours();
            EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), mirrow::skin::current().panel);
            for (const auto& pair : pairs)
            {
                SCOPED_TRACE (juce::String (skinName) + ", " + pair.what);
                const auto text = look->findColour (pair.text);
                const auto fill = look->findColour (pair.fill);
                // The ratio is taken from the two colours as they stand, without blending, so it
                // describes what is seen only if both are opaque.
                EXPECT_TRUE (text.isOpaque() && fill.isOpaque());
                EXPECT_GE (contrastRatio (text, fill), 4.5f);
            }
        }
    }
}
} // namespace
} // namespace sorvane
