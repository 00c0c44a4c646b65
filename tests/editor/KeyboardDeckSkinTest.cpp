/*
 * Paints the keyboard, its deck button and the save dialog in the GRAPHITE and BONE skins and
 * judges them by pixel and widget colours. Each test loops over the two names, calls useSkin() and
 * measures what is drawn after the change. The current skin is shared state outside the fixture,
 * so its name is noted when the fixture is built and put back in TearDown. A pass has to undo its
 * own marks, notes or dialog before the next skin is measured.
 */
#include "editor/EditorFixture.h"
#include "look/Fonts.h"
#include "look/HaverinLookAndFeel.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using mirrow::skin::contrastRatio;
using mirrow::skin::relativeLuminance;

/** The editor open in each skin in turn, as the file menu's skin items leave it. */
class EditorInSkins : public torvik::testing::ContentTest
{
protected:
    void TearDown() override
    {
        mirrow::skin::setCurrent (original);
        content.applySkin();
    }

    // Choosing the skin and applying it are two steps: applySkin() comes second so that the open
    // editor takes up the skin just made current.
    void useSkin (const char* name)
    {
        mirrow::skin::setCurrent (name);
        content.applySkin();
    }

    juce::String original = mirrow::skin::current().name;
};

using KeyboardDeckSkin = EditorInSkins;
using SaveDialogSkin = EditorInSkins;

TEST_F (KeyboardDeckSkin, KeysReadAsAKeyboardAndTheirMarksShowInBothSkins)
{
    content.setKeyboardShown (true);
    auto& keyboard = content.keyboard;
    // Note 62 is a D, a long key, and 63 the short key beside it. Multiplying before dividing
    // matters in integers: a height of 100 gives row 80, whereas 4 / 5 on its own is 0.
    const auto longAt = keyboard.getRectangleForKey (62).toNearestInt().getCentre().withY (
        keyboard.getHeight() * 4 / 5); // below the short keys
    const auto shortAt = keyboard.getRectangleForKey (63).toNearestInt().getCentre();
    // Takes a new snapshot at each call, so a colour shows the key state set just before it.
    const auto pixel = [&keyboard] (juce::Point<int> p) { return torvik::testing::snapshot (keyboard).getPixelAt (p.x, p.y); };

    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        useSkin (name);
        keyboard.isHeld = nullptr;
        const auto bareLong = pixel (longAt), bareShort = pixel (shortAt);
        // The contrast ratio is the same whichever colour is lighter, so the order of the shades
        // needs a check of its own.
        EXPECT_GT (relativeLuminance (bareLong), relativeLuminance (bareShort));
        EXPECT_GE (contrastRatio (bareLong, bareShort), 3.0f);

        // Held by the engine, then pressed: each state stands out from the bare key on both kinds of key.
        keyboard.isHeld = [] (int note) { return note == 62 || note == 63; };
        EXPECT_GE (contrastRatio (pixel (longAt), bareLong), 3.0f);
        EXPECT_GE (contrastRatio (pixel (shortAt), bareShort), 3.0f);
        // Cleared before the notes go on, so that the next two checks can pass only by the pressed
        // state.
        keyboard.isHeld = nullptr;

        processor.keyboardState.noteOn (1, 62, 1.0f);
        processor.keyboardState.noteOn (1, 63, 1.0f);
        EXPECT_GE (contrastRatio (pixel (longAt), bareLong), 3.0f);
        EXPECT_GE (contrastRatio (pixel (shortAt), bareShort), 3.0f);
        // Releases both notes on the channel they were played on; otherwise the next skin's bare
        // colours would be taken from pressed keys.
        processor.keyboardState.allNotesOff (1);
    }
    keyboard.isHeld = nullptr;
}

TEST_F (KeyboardDeckSkin, TheDeckButtonReadsOnAndOffApartInBothSkins)
{
    auto& button = content.keyboardButton;
    const juce::Point<int> body (3, button.getHeight() / 2); // inside the body, beside the icon
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        useSkin (name);
        content.setKeyboardShown (false);
        const auto off = torvik::testing::snapshot (button).getPixelAt (body.x, body.y);
        content.setKeyboardShown (true);
        const auto on = torvik::testing::snapshot (button).getPixelAt (body.x, body.y);
        EXPECT_GE (contrastRatio (off, on), 3.0f);

        // Off, the button is as dark as the screen it sits on rather than lit.
        EXPECT_LT (contrastRatio (off, mirrow::skin::current().screenMid), 1.5f);
    }
    content.setKeyboardShown (false);
}

TEST_F (SaveDialogSkin, TheSaveDialogTakesTheEditorsLookInBothSkins)
{
    ASSERT_TRUE (mirrow::theme::loadTypefaces());
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        useSkin (name);
        const auto& s = mirrow::skin::current();
        content.saveCurrentSlot();
        ASSERT_NE (content.saveDialog, nullptr);
        auto& dialog = *content.saveDialog;
        EXPECT_NE (dynamic_cast<HaverinLookAndFeel*> (&dialog.getLookAndFeel()), nullptr);
        EXPECT_EQ (dialog.findColour (juce::AlertWindow::backgroundColourId), s.base);
        EXPECT_EQ (dialog.findColour (juce::AlertWindow::textColourId), s.text);

        auto* field = dialog.getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getFont().getTypefaceName(), mirrow::theme::typefaces().sans->getName());
        EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), s.text);

        // Painted: the window's ground is the skin's base, and the field's the panel.
        const auto image = torvik::testing::snapshot (dialog);
        EXPECT_LE (torvik::testing::colourDistance (image.getPixelAt (dialog.getWidth() / 2, 4), s.base), 1);
        // Six pixels in from the right edge at mid height: a field ending at x = 200 is sampled at
        // 194.
        const auto inField = field->getBounds().getCentre().withX (field->getRight() - 6);
        EXPECT_LE (torvik::testing::colourDistance (image.getPixelAt (inField.x, inField.y), s.panel), 1);

        // Closing a modal window finishes on the message loop, so messages are pumped before the
        // pointer is checked.
        dialog.exitModalState (0);
        torvik::testing::pumpMessages (20);
        EXPECT_EQ (content.saveDialog, nullptr);
    }
}
} // namespace
} // namespace sorvane
