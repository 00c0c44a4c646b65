/*
 * Checks small drawn buttons and an on-screen keyboard by painting them into images and comparing
 * single pixels with the current skin's colours. Most tests choose a skin first, set the widget's
 * state, take a picture and then repeat with one thing changed, so that a difference can be put
 * down to that change. Where legibility matters, contrast ratios are compared instead of exact
 * colours. The look-and-feel objects live on the stack and have to be detached from the buttons
 * before they go.
 */
#include "look/HaverinLookAndFeel.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "views/GlyphButtons.h"
#include "views/HeldKeyboard.h"
#include "views/ViewFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;
using torvik::testing::snapshot;

TEST (GlyphButtons, StarDrawsNothingWhileDisabled)
{
    ScopedSkin skin ("GRAPHITE");
    PatchStar star;
    star.setBounds (0, 0, 24, 24);
    EXPECT_EQ (star.getName(), "Star this patch");
    EXPECT_FALSE (star.getMouseClickGrabsKeyboardFocus());
    // Both toggle states are tried, because a star that is switched on must vanish as well while
    // it is disabled. A uniform picture means that nothing was drawn.
    for (const auto toggled : { false, true })
    {
        star.setToggleState (toggled, juce::dontSendNotification);
        star.setEnabled (false);
        EXPECT_TRUE (torvik::testing::isUniform (snapshot (star)));
        star.setEnabled (true);
        const auto centre = snapshot (star).getPixelAt (12, 12);
        if (toggled)
            EXPECT_EQ (centre, mirrow::skin::current().hint);
        else
            EXPECT_EQ (centre.getAlpha(), 0); // outlined only
    }
}

TEST (GlyphButtons, HistoryArrowDimsWhenUnavailable)
{
    ScopedSkin skin ("BONE");
    const auto& s = mirrow::skin::current();
    HistoryButton undo (false);
    // A new button starts as unavailable. In that state the argument makes no difference: both
    // calls give the dim colour at alpha 102, which is 40 % of 255.
    EXPECT_EQ (undo.arrowColour (true), s.textDim.withAlpha ((juce::uint8) 102));
    EXPECT_EQ (undo.arrowColour (false), s.textDim.withAlpha ((juce::uint8) 102));
    undo.available = true;
    EXPECT_EQ (undo.arrowColour (true), s.text);
    EXPECT_EQ (undo.arrowColour (false), s.caption);

    // Undo and redo are mirror images.
    HaverinLookAndFeel look;
    HistoryButton redo (true);
    redo.available = true;
    // Both buttons get the same look, size and property, so that the direction of the arrow is
    // what is left to differ.
    for (auto* b : { &undo, &redo })
    {
        b->setLookAndFeel (&look);
        b->setBounds (0, 0, 30, 24);
        b->getProperties().set ("bare", true);
    }
    const auto left = snapshot (undo), right = snapshot (redo);
    int differences = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
        {
            // Column x of one picture is held against column 29 - x of the other, so 0 meets 29 in
            // the 30 px width. The tolerance allows for small differences in shading between the
            // two.
            EXPECT_LE (torvik::testing::colourDistance (left.getPixelAt (x, y), right.getPixelAt (29 - x, y)), 40);
            // Counts where the undo picture differs from its own mirror image. Without this, an
            // empty or symmetrical glyph would pass the mirror check above.
            differences += left.getPixelAt (x, y) != left.getPixelAt (29 - x, y) ? 1 : 0;
        }
    EXPECT_GT (differences, 10);
    // The look was declared after undo and so is destroyed before it. JUCE asserts when a
    // look-and-feel is deleted while a component still uses it, so both buttons let go of it here.
    undo.setLookAndFeel (nullptr);
    redo.setLookAndFeel (nullptr);
}

TEST (GlyphButtons, HistoryArrowsReadAsOnOrOffOnThePlateInBothSkins)
{
    // The arrows sit on the top of the plate, whose colour runs from plateTop down to the base there. The arrow's
    // strongest pixel is compared with the plate: a mark's 3:1 while a step is available, well below it while not.
    for (const auto* skinName : { "GRAPHITE", "BONE" })
    {
        ScopedSkin skin (skinName);
        const auto& s = mirrow::skin::current();
        HaverinLookAndFeel look;
        HistoryButton undo (false);
        undo.setLookAndFeel (&look);
        undo.setBounds (0, 0, 30, 32);

        // The two ends of the plate's gradient are tested as flat fills; the colours between them
        // are not painted.
        for (const auto plate : { s.plateTop, s.base })
        {
            // Index 0 holds the unavailable arrow, index 1 the available one. A contrast ratio is
            // at least 1, so the first pixel replaces the starting zero.
            float strongest[2] {};
            for (const auto available : { false, true })
            {
                undo.available = available;
                // An opaque image filled with the plate makes a translucent arrow blend as it
                // would on screen; the ratio is then taken from the blended colour.
                juce::Image picture (juce::Image::RGB, 30, 32, true);
                {
                    juce::Graphics g (picture);
                    g.fillAll (plate);
                    undo.paintEntireComponent (g, false);
                }
                // The glyph's rows, clear of the button's own edge lines.
                for (int y = 6; y < 26; ++y)
                    for (int x = 4; x < 26; ++x)
                        strongest[available ? 1 : 0] = std::max (strongest[available ? 1 : 0],
                                                                 mirrow::skin::contrastRatio (picture.getPixelAt (x, y),
                                                                                              plate));
            }
            SCOPED_TRACE (juce::String (skinName) + " on " + plate.toDisplayString (false));
            EXPECT_GE (strongest[1], 3.0f);
            EXPECT_LT (strongest[0], 2.0f);
            // Keeps the two states apart even when both limits above are met: 3.2 against 1.8
            // would pass those, but 3.2 is less than twice 1.8.
            EXPECT_GT (strongest[1], 2.0f * strongest[0]);
        }
        undo.setLookAndFeel (nullptr);
    }
}

TEST (GlyphButtons, PadlockShackleDropsAndClosesWhenOn)
{
    const auto off = LockButton::shackle (30.0f, 24.0f, false);
    const auto on = LockButton::shackle (30.0f, 24.0f, true);
    // For a height of 24 the body starts at 12 - 1.5 = 10.5, so the leg ends at 10.5 when on and
    // at 10.5 - 4.8 = 5.7 when off.
    const auto body = 24.0f / 2.0f - 1.5f;
    // The top drops by 2.6 while the end of the leg drops by 4.8, so closing also lengthens the
    // leg by 2.2 instead of just moving the shape.
    EXPECT_NEAR (on.getBounds().getY() - off.getBounds().getY(), 2.6f, 1e-4f);
    EXPECT_NEAR (on.getCurrentPosition().y, body, 1e-4f); // the right leg reaches the body
    EXPECT_NEAR (off.getCurrentPosition().y, body - 4.8f, 1e-4f); // and stays open above it when off
}

TEST (KeyboardDeck, KeyButtonTogglesAndShadesItsBody)
{
    ScopedSkin skin ("GRAPHITE");
    const auto& s = mirrow::skin::current();
    KeyboardKey key;
    EXPECT_EQ (key.getName(), "keyboard");
    key.setBounds (0, 0, 40, 30);
    key.triggerClick();
    // triggerClick() posts a message instead of clicking at once, so the toggle state changes only
    // after the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (key.getToggleState());
    // Switched off again, so that the picture below shows the pressed look without the toggled
    // one.
    key.setToggleState (false, juce::dontSendNotification);

    const auto pressed = torvik::testing::paintInto (40, 30, [&] (juce::Graphics& g) { key.paintButton (g, true, true); });
    EXPECT_LE (torvik::testing::colourDistance (pressed.getPixelAt (3, 15),
                                                s.panel.withBrightness (s.panel.getBrightness() * 0.7f)), 2);
    // The alpha is forced to full because this check is about the colour of the top edge, not how
    // strongly it covers the pixel.
    EXPECT_LE (torvik::testing::colourDistance (pressed.getPixelAt (20, 0).withAlpha ((juce::uint8) 255), s.edge.brighter (0.45f)), 6);
    // At one pixel there is no room for a body, and painting must leave the image untouched.
    key.setBounds (0, 0, 1, 1);
    EXPECT_TRUE (torvik::testing::isUniform (torvik::testing::paintInto (4, 4, [&] (juce::Graphics& g) { key.paintButton (g, false, false); })));
}

TEST (KeyboardDeck, HeldNotesAreTintedUnlessPressedOnScreen)
{
    ScopedSkin skin ("GRAPHITE");
    juce::MidiKeyboardState state;
    HeldKeyboard keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard.setAvailableRange (60, 72);
    keyboard.setBounds (0, 0, 240, 60);
    // The middle of D lies between its two black neighbours, so this pixel belongs to the white
    // key at any height.
    const auto d = keyboard.getRectangleForKey (62).getCentre().toInt().withY (40);

    const auto plain = snapshot (keyboard).getPixelAt (d.x, d.y);
    keyboard.isHeld = [] (int note) { return note == 62; };
    const auto held = snapshot (keyboard).getPixelAt (d.x, d.y);
    EXPECT_GT (torvik::testing::colourDistance (plain, held), 40);
    EXPECT_GT (held.getBlue(), held.getRed());

    // The note is now both held and down. Removing isHeld must not change the pixel, which shows
    // that the pressed look wins over the tint; an empty isHeld is allowed and tints nothing.
    state.noteOn (1, 62, 1.0f);
    const auto down = snapshot (keyboard).getPixelAt (d.x, d.y);
    keyboard.isHeld = nullptr;
    EXPECT_EQ (down, snapshot (keyboard).getPixelAt (d.x, d.y));
}

/** The keyboard with its key painters reachable, to draw one key in a given state. */
struct KeyPainter : HeldKeyboard
{
    using HeldKeyboard::drawBlackNote;
    using HeldKeyboard::drawWhiteNote;
    using HeldKeyboard::HeldKeyboard;
};

TEST (KeyboardDeck, HoverMarksBothKindsOfKeyInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto keys = HeldKeyboard::keyColours (mirrow::skin::current());
        juce::MidiKeyboardState state;
        KeyPainter keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, keys.longKey);
        const juce::Rectangle<float> area (0.0f, 0.0f, 20.0f, 60.0f);
        // Paints one key that is not down, with or without the pointer over it, and returns its
        // middle pixel. The area is passed in directly, so the keyboard needs no bounds.
        const auto key = [&] (bool isLong, bool over)
        {
            return torvik::testing::paintInto (20, 60, [&] (juce::Graphics& g)
                                               {
                                                   g.fillAll (keys.longKey); // the keyboard's ground
                                                   if (isLong)
                                                       keyboard.drawWhiteNote (62, g, area, false, over, keys.separator, keys.label);
                                                   else
                                                       keyboard.drawBlackNote (63, g, area, false, over, keys.shortKey);
                                               })
                .getPixelAt (10, 30);
        };
        // Equal colours have a ratio of 1, so a hover that changed nothing would fail here.
        EXPECT_GE (mirrow::skin::contrastRatio (key (true, true), key (true, false)), 1.3f);
        EXPECT_GE (mirrow::skin::contrastRatio (key (false, true), key (false, false)), 1.3f);
    }
}
} // namespace
} // namespace sorvane
