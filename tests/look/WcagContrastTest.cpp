#include "look/HaverinLookAndFeel.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_EQ (mirrow::skin::moreLegibleOn (juce::Colour (0xff1a3fb4), juce::Colour (0xff2b2f35),
                                            juce::Colour (0xffeceef0)),
               juce::Colour (0xffeceef0));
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
                EXPECT_TRUE (text.isOpaque() && fill.isOpaque());
                EXPECT_GE (contrastRatio (text, fill), 4.5f);
            }
        }
    }
}
} // namespace
} // namespace sorvane
