#include "look/Fonts.h"
#include "look/HaverinLookAndFeel.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"
#include "views/AboutPanel.h"

#include <gtest/gtest.h>

using namespace torvik::testing;

namespace
{
// JUCE 7 keeps `Component::createAccessibilityHandler` private, and `getAccessibilityHandler` answers only for a
// component on the desktop, which these tests avoid. An explicit instantiation may name a private member, so this
// hands out a pointer to it; calling it dispatches to the framework's own handler of the button.
using CreateHandler = std::unique_ptr<juce::AccessibilityHandler> (juce::Component::*)();
struct CreateHandlerTag
{
    friend CreateHandler createHandlerMember (CreateHandlerTag);
};
template <CreateHandler member>
struct GrantCreateHandler
{
    friend CreateHandler createHandlerMember (CreateHandlerTag) { return member; }
};
template struct GrantCreateHandler<&juce::Component::createAccessibilityHandler>;

/** The screen-reader handler the framework builds for a component. */
std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& component)
{
    return (component.*createHandlerMember (CreateHandlerTag{}))();
}

/** The smallest channel distance to ink among the pixels of an area. */
int nearest (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink)
{
    int best = 1000;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::min (best, colourDistance (image.getPixelAt (x, y), ink.withAlpha ((juce::uint8)255)));
    return best;
}

class AboutPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.onClose = [this] { ++closes; };
        panel.setBounds (0, 0, 1400, 860);
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel.mouseDown (mouseAt (panel, at, mods));
        panel.mouseUp (mouseAt (panel, at, mods));
    }

    /** The panel over an opaque white editor, children included, as the editor shows it. */
    juce::Image paintOverWhite()
    {
        return paintInto (
            panel.getWidth(), panel.getHeight(), [this] (juce::Graphics& g) { panel.paintEntireComponent (g, true); },
            juce::Colours::white);
    }

    sorvane::AboutPanel panel;
    int closes = 0;
};

TEST_F (AboutPanelTest, TheCardIsCentredAndKeepsItsLayoutAtAnySize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> card;
    };
    const Case cases[] = {
        {1400, 860, {465, 263, 470, 334}}, {1400, 978, {465, 322, 470, 334}},
        {1401, 861, {465, 263, 470, 334}}, // odd sizes round the centre down
        {400, 300, {-35, -17, 470, 334}},  // smaller than the card: it spills over every edge, still centred
        {0, 0, {-235, -167, 470, 334}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        panel.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (panel.card, c.card);
        const auto x0 = c.card.getX(), y0 = c.card.getY();
        EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (x0 + 376, y0 + 16, 72, 26));
        EXPECT_EQ (panel.mailLink.getBounds(), juce::Rectangle<int> (x0 + 140, y0 + 129, 270, 24));
        EXPECT_EQ (panel.webLink.getBounds(), juce::Rectangle<int> (x0 + 140, y0 + 153, 270, 24));
        // Close sits inside the card's top-right corner, the links beside their labels inside its width.
        EXPECT_TRUE (c.card.contains (panel.closeButton.getBounds()));
        EXPECT_TRUE (c.card.contains (panel.webLink.getBounds()));
    }
}

TEST_F (AboutPanelTest, ButtonsLinksAndTexts)
{
    EXPECT_EQ (panel.closeButton.getButtonText(), "Close");
    EXPECT_EQ (panel.closeButton.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);

    EXPECT_EQ (panel.mailLink.getButtonText(), sorvane::AboutPanel::supportAddress());
    EXPECT_EQ (panel.mailLink.getURL().toString (false), "mailto:" + sorvane::AboutPanel::supportAddress());
    EXPECT_TRUE (sorvane::AboutPanel::supportAddress().containsChar ('@'));
    EXPECT_EQ (panel.webLink.getButtonText(), sorvane::AboutPanel::webDomain());
    EXPECT_EQ (panel.webLink.getURL().toString (false), "https://" + sorvane::AboutPanel::webDomain());
    for (auto* link : {&panel.mailLink, &panel.webLink})
    {
        EXPECT_TRUE (link->isVisible());
        EXPECT_EQ (link->getParentComponent(), &panel);
        EXPECT_EQ (link->getJustificationType(), juce::Justification::centredLeft);
    }
    EXPECT_TRUE (panel.closeButton.isVisible());
    EXPECT_EQ (panel.closeButton.getParentComponent(), &panel);

    EXPECT_EQ (sorvane::AboutPanel::tagLine(), "Wendmark synthesiser   version 1.0.0");
    EXPECT_TRUE (sorvane::AboutPanel::description().startsWith ("A week of real close approaches to Earth"));
    EXPECT_TRUE (sorvane::AboutPanel::dataCredit().startsWith ("Data: NASA NeoWs, JPL CNEOS."));
    const auto rights = sorvane::AboutPanel::rightsNotice();
    EXPECT_TRUE (rights.contains ("Wendmark"));
    EXPECT_FALSE (rights.containsAnyOf ("\r\n"));
    EXPECT_EQ (rights, juce::String::fromUTF8 ("\xc2\xa9 2026 Wendmark. All rights reserved."));
}

TEST_F (AboutPanelTest, PressesOutsideTheCardAndCloseAskToHide)
{
    // On the card, its text included, nothing happens; everywhere on the darkened area the panel asks to hide.
    for (const auto at : {juce::Point<float> (700.0f, 430.0f),
                          {465.0f, 263.0f},
                          {934.0f, 596.0f},
                          {560.0f, 420.0f} /* the description */})
        press (at);
    EXPECT_EQ (closes, 0);

    int expected = 0;
    for (const auto at : {juce::Point<float> (10.0f, 10.0f),
                          {464.0f, 430.0f},
                          {935.0f, 430.0f},
                          {700.0f, 262.0f},
                          {700.0f, 597.0f},
                          {1399.0f, 859.0f}})
    {
        press (at);
        EXPECT_EQ (closes, ++expected) << at.toString();
    }
    press ({10.0f, 10.0f}, juce::ModifierKeys::rightButtonModifier); // any button
    EXPECT_EQ (closes, ++expected);

    panel.closeButton.triggerClick(); // clicks are delivered from the message queue
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closes, ++expected);

    panel.onClose = nullptr; // unbound: presses and Close do nothing
    press ({10.0f, 10.0f});
    panel.closeButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closes, expected);
}

TEST_F (AboutPanelTest, EscapeAsksToHideAndOtherKeysGoOn)
{
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    const juce::KeyPress others[] = {
        {juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0},
        {juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0},
        {juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0},
        {'z', juce::ModifierKeys::commandModifier, 'z'}, // undo reaches the editor behind
        juce::KeyPress (juce::KeyPress::returnKey),
    };
    for (const auto& key : others)
        EXPECT_FALSE (panel.keyPressed (key)) << key.getTextDescription();
    EXPECT_EQ (closes, 1);
}

TEST_F (AboutPanelTest, ScreenReadersFindTheCloseButtonAndTheLinks)
{
    auto close = handlerOf (panel.closeButton);
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (close->getTitle(), "Close");
    ASSERT_TRUE (close->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_TRUE (close->getActions().invoke (juce::AccessibilityActionType::press));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closes, 1);

    for (auto* link : {&panel.mailLink, &panel.webLink})
    {
        auto handler = handlerOf (*link);
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::hyperlink);
        EXPECT_EQ (handler->getTitle(), link->getButtonText());
    }

    EXPECT_EQ (panel.getTitle(), "About TORVIK");
    EXPECT_TRUE (panel.getDescription().contains (sorvane::AboutPanel::dataCredit()));
}

TEST_F (AboutPanelTest, PaintsTheCardInEitherSkin)
{
    ASSERT_TRUE (mirrow::theme::loadTypefaces()); // the embedded faces the editor sets its texts in
    sorvane::HaverinLookAndFeel look;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 800, 600);
    const auto x0 = panel.card.getX(), y0 = panel.card.getY();
    ASSERT_EQ (juce::Point<int> (x0, y0), juce::Point<int> (165, 133));

    juce::Image images[2];
    int i = 0;
    for (const auto* name : {"GRAPHITE", "BONE"})
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        panel.refreshColours();
        const auto& s = mirrow::skin::current();
        const auto image = paintOverWhite();
        images[i++] = image;

        // The editor behind is darkened by the base colour at 224 of 255, outside the card only.
        const auto dimmed = juce::Colours::white.overlaidWith (s.base.withAlpha ((juce::uint8)224));
        for (const auto p : {juce::Point<int> (2, 2), {797, 597}, {160, 300}, {400, 470}})
            EXPECT_LE (colourDistance (image.getPixelAt (p.x, p.y), dimmed), 2) << p.toString();

        // The card's face, its two rules in the backdrop colour and its outline.
        EXPECT_LE (colourDistance (image.getPixelAt (x0 + 300, y0 + 58), s.panel), 1);
        EXPECT_LE (colourDistance (image.getPixelAt (x0 + 200, y0 + 50), s.backdrop), 1);
        EXPECT_LE (colourDistance (image.getPixelAt (x0 + 200, y0 + 283), s.backdrop), 1);
        EXPECT_LE (colourDistance (image.getPixelAt (x0 + 200, y0 + 280), s.panel), 1);
        EXPECT_LE (nearest (image, {x0, y0 + 150, 1, 1}, s.edge), 8);
        EXPECT_LE (nearest (image, {x0 + 200, y0, 1, 1}, s.edge), 8);

        // The logo's globe in the accent and the heading "ABOUT" in the accent; the name in main text.
        EXPECT_LE (nearest (image, {x0 + 31, y0 + 76, 6, 30}, s.accent), 40);
        EXPECT_LE (nearest (image, {x0 + 22, y0 + 16, 60, 26}, s.accent), 24);
        EXPECT_LE (nearest (image, {x0 + 84, y0 + 67, 80, 26}, s.text), 24);
        // The links in the accent beside their caption-coloured labels; the rest of the card carries no accent.
        EXPECT_LE (nearest (image, panel.mailLink.getBounds(), s.accent), 24);
        EXPECT_LE (nearest (image, panel.webLink.getBounds(), s.accent), 24);
        EXPECT_LE (nearest (image, {x0 + 22, y0 + 129, 118, 48}, s.caption), 30);
        EXPECT_GT (nearest (image, {x0 + 22, y0 + 189, 426, 84}, s.accent), 40);
        // The description and the credit are set in the caption colour; "Close" draws its text.
        EXPECT_LE (nearest (image, {x0 + 22, y0 + 189, 426, 46}, s.caption), 24);
        EXPECT_LE (nearest (image, {x0 + 22, y0 + 243, 426, 30}, s.caption), 24);
        // The credit is too long for one line: it wraps onto its second line rather than being squeezed.
        EXPECT_LE (nearest (image, {x0 + 22, y0 + 260, 426, 12}, s.caption), 24);
        EXPECT_LE (nearest (image, {x0 + 22, y0 + 292, 426, 16}, s.caption), 24);
        EXPECT_LE (nearest (image, panel.closeButton.getBounds().reduced (8), s.caption), 40);
    }
    EXPECT_GT (colourDistance (images[0].getPixelAt (2, 2), images[1].getPixelAt (2, 2)), 60);
    panel.setLookAndFeel (nullptr);
}

TEST_F (AboutPanelTest, RefreshColoursFollowsTheSkin)
{
    for (const auto* name : {"BONE", "GRAPHITE"})
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        panel.refreshColours();
        const auto& s = mirrow::skin::current();
        EXPECT_EQ (panel.mailLink.findColour (juce::HyperlinkButton::textColourId), s.accent);
        EXPECT_EQ (panel.webLink.findColour (juce::HyperlinkButton::textColourId), s.accent);
        EXPECT_EQ (panel.closeButton.findColour (juce::TextButton::textColourOffId), s.text);
        EXPECT_EQ (panel.closeButton.findColour (juce::ComboBox::outlineColourId), s.edge);
    }
}
} // namespace
