// The look of the windows around the editor: every text and mark it gives the framework's controls, and those it
// draws itself (a title bar, its buttons, a text button), stand out from what lies behind them in both skins.

#include "look/Fonts.h"
#include "look/WcagContrast.h"
#include "look/WindowLookAndFeel.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;

constexpr float readableText = 4.5f, visibleMark = 3.0f;

/** The largest contrast of any pixel of an area of an image against a ground: the ink's own where the ink is drawn
    whole (a glyph's stem, a mark's middle). */
float strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    auto best = 1.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, mirrow::skin::contrastRatio (image.getPixelAt (x, y), ground));
    return best;
}

class WindowLook : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (mirrow::theme::loadTypefaces()); }
};

TEST_F (WindowLook, TextsAndMarksOfTheFrameworksControlsReadOnWhatIsBehindThemInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        WindowLookAndFeel look;
        const auto colour = [&look] (int id) { return look.findColour (id); };
        const auto window = colour (juce::ResizableWindow::backgroundColourId);
        EXPECT_EQ (window, mirrow::skin::current().base);

        struct Row
        {
            const char* what;
            juce::Colour ink, ground;
            float ratio;
        };
        using juce::ComboBox, juce::ListBox, juce::PopupMenu, juce::ToggleButton;
        const Row rows[] = {
            { "a window's title", colour (juce::DocumentWindow::textColourId), window, readableText },
            { "a label", colour (juce::Label::textColourId), window, readableText },
            { "a menu item", colour (PopupMenu::textColourId), colour (PopupMenu::backgroundColourId), readableText },
            { "a highlighted menu item", colour (PopupMenu::highlightedTextColourId),
              colour (PopupMenu::highlightedBackgroundColourId), readableText },
            { "a choice box's text", colour (ComboBox::textColourId), colour (ComboBox::backgroundColourId), readableText },
            { "a choice box's arrow", colour (ComboBox::arrowColourId), colour (ComboBox::backgroundColourId),
              visibleMark },
            { "a choice box's outline", colour (ComboBox::outlineColourId), window, visibleMark },
            { "a list's text", colour (ListBox::textColourId), colour (ListBox::backgroundColourId), readableText },
            // The framework draws a list's "no devices" line in this grey whatever the look says.
            { "a list's empty line", juce::Colours::grey, colour (ListBox::backgroundColourId), readableText },
            { "a list's outline", colour (ListBox::outlineColourId), window, visibleMark },
            { "a toggle's text", colour (ToggleButton::textColourId), window, readableText },
            { "a toggle's tick", colour (ToggleButton::tickColourId), window, visibleMark },
            { "a toggle's box", colour (ToggleButton::tickDisabledColourId), window, visibleMark },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            EXPECT_GE (mirrow::skin::contrastRatio (row.ink, row.ground), row.ratio);
        }
    }
}

TEST_F (WindowLook, TitleBarButtonsAndTicksItDrawsReadInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto& s = mirrow::skin::current();
        WindowLookAndFeel look;

        // A window in the look, on the skin's base: the title bar is that colour, its title and its buttons' marks
        // stand out from it.
        juce::DocumentWindow window ("TORVIK", s.base,
                                     juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
        window.setUsingNativeTitleBar (false);
        window.setLookAndFeel (&look);
        window.setSize (600, 200);
        const auto image = torvik::testing::snapshot (window);
        const auto bar = window.getTitleBarHeight();
        EXPECT_LE (torvik::testing::colourDistance (image.getPixelAt (100, bar / 2), s.base), 1);
        EXPECT_GE (strongestContrast (image, { 260, 0, 80, bar }, s.base), readableText);
        auto* close = window.getCloseButton();
        ASSERT_NE (close, nullptr);
        EXPECT_GE (strongestContrast (image, close->getBounds(), s.base), visibleMark);

        // The mark on the highlight, while the pointer is over the button.
        close->setState (juce::Button::buttonOver);
        const auto hovered = torvik::testing::snapshot (*close);
        EXPECT_EQ (hovered.getPixelAt (1, 1), s.accentDim);
        EXPECT_GE (strongestContrast (hovered, hovered.getBounds(), s.accentDim), visibleMark);
        window.setLookAndFeel (nullptr);

        // A text button: its outline stands out from the window, its text from its face, held down too.
        juce::TextButton button ("Test");
        button.setLookAndFeel (&look);
        button.setSize (80, 24);
        for (const auto down : { false, true })
        {
            SCOPED_TRACE (down ? "held down" : "at rest");
            const auto face = down ? s.accentDim : s.panel;
            const auto picture = torvik::testing::paintInto (80, 24,
                                                             [&] (juce::Graphics& g)
                                                             {
                                                                 look.drawButtonBackground (g, button, {}, false, down);
                                                                 look.drawButtonText (g, button, false, down);
                                                             },
                                                             s.base);
            EXPECT_EQ (picture.getPixelAt (8, 12), face);
            EXPECT_GE (strongestContrast (picture, { 0, 10, 2, 4 }, s.base), visibleMark);
            EXPECT_GE (strongestContrast (picture, { 20, 4, 40, 16 }, face), readableText);
        }
        button.setLookAndFeel (nullptr);

        // A tick in a list (a dark screen) and on a toggle (on the window): the box's edge and the tick.
        juce::ListBox list;
        list.setLookAndFeel (&look);
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (&look);
        struct TickCase
        {
            const char* what;
            juce::Component* component;
            juce::Colour ground;
        };
        for (const auto& c : { TickCase { "in a list", &list, look.findColour (juce::ListBox::backgroundColourId) },
                               TickCase { "on a toggle", &toggle, s.base } })
        {
            SCOPED_TRACE (c.what);
            const auto picture = torvik::testing::paintInto (
                24, 24, [&] (juce::Graphics& g) { look.drawTickBox (g, *c.component, 2, 2, 20, 20, true, true, false, false); },
                c.ground);
            EXPECT_GE (strongestContrast (picture, { 1, 8, 3, 8 }, c.ground), visibleMark);
            EXPECT_GE (strongestContrast (picture, { 7, 7, 10, 10 }, c.ground), visibleMark);
        }
        list.setLookAndFeel (nullptr);
        toggle.setLookAndFeel (nullptr);

        // The level meter's lit blocks on their screen.
        const auto meter = torvik::testing::paintInto (140, 12,
                                                       [&] (juce::Graphics& g) { look.drawLevelMeter (g, 140, 12, 0.5f); });
        EXPECT_GE (mirrow::skin::contrastRatio (meter.getPixelAt (10, 6), s.screenBottom), visibleMark);
        EXPECT_EQ (meter.getPixelAt (1, 6), s.screenBottom);
    }
}
} // namespace
} // namespace sorvane
