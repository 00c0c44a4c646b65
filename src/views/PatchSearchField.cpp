/*
 * Draws a search box around a text editor that is made and dropped on demand. While the editor
 * exists it holds the text, otherwise keptText does: editor() moves the text in and keepEditor
 * (false) moves it back. The editor's callbacks look up the field's own callbacks when they fire,
 * so those can be set before or after the editor is made. Painting first brings the editor's
 * colours in line with the skin.
 */
#include "views/PatchSearchField.h"

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"

namespace sorvane
{
PatchSearchField::PatchSearchField() = default;

PatchSearchField::~PatchSearchField()
{
    // Detaches the editor from clear while both still exist.
    keepEditor (false);
}

juce::TextEditor& PatchSearchField::editor()
{
    if (textEditor != nullptr)
        return *textEditor;

    textEditor = std::make_unique<juce::TextEditor>();
    auto& e = *textEditor;
    e.setLookAndFeel (&clear);
    e.setTitle ("Search patches");
    e.setFont (mirrow::theme::sans (12.0f));
    e.setJustification (juce::Justification::centredLeft);
    e.setIndents (0, 0);
    e.setBorder ({ 0, 0, 0, 0 });
    e.setMultiLine (false);
    e.setPopupMenuEnabled (false);
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        e.setColour (id, juce::Colours::transparentBlack);
    // Restored without a notification and before onTextChange is set, so bringing back the text
    // does not count as typing.
    e.setText (keptText, false);
    e.applyFontToAllText (mirrow::theme::sans (12.0f));
    // Comes after setText() so that the restored text is coloured too.
    followSkin();
    e.onFocusLost = [this] { repaint(); };
    e.onTextChange = [this]
    {
        if (onTextChange)
            onTextChange();
    };
    e.onReturnKey = [this]
    {
        if (onReturnKey)
            onReturnKey();
    };
    e.onEscapeKey = [this]
    {
        if (onEscapeKey)
            onEscapeKey();
    };
    addAndMakeVisible (e);
    // Adding a child does not resize the field, so the new editor gets its bounds from this direct
    // call.
    resized();
    return e;
}

juce::String PatchSearchField::text() const
{
    return textEditor != nullptr ? textEditor->getText() : keptText;
}

void PatchSearchField::setText (const juce::String& newText)
{
    // With an editor present keptText is left stale, which does no harm because keepEditor (false)
    // overwrites it.
    if (textEditor != nullptr)
        textEditor->setText (newText, false);
    else
        keptText = newText;
    repaint();
}

void PatchSearchField::keepEditor (bool kept)
{
    if (kept)
    {
        editor();
        return;
    }
    if (textEditor == nullptr)
        return;
    // The text must be read before the editor is destroyed. References handed out by editor() end
    // here.
    keptText = textEditor->getText();
    textEditor->setLookAndFeel (nullptr);
    textEditor.reset();
}

bool PatchSearchField::isFocused() const
{
    return textEditor != nullptr && textEditor->hasKeyboardFocus (true);
}

void PatchSearchField::resized()
{
    // Leaves 26 px for the magnifier and 6 on the right: a field of 200 by 30 puts the editor at x
    // 26, y 7, 168 wide.
    if (textEditor != nullptr)
        textEditor->setBounds (26, (getHeight() - 16) / 2, getWidth() - 32, 16);
}

void PatchSearchField::focusOfChildComponentChanged (FocusChangeType)
{
    // The box and the placeholder show whether the editor holds the focus, so gaining it repaints as losing it does.
    repaint();
}

void PatchSearchField::followSkin()
{
    if (textEditor == nullptr)
        return;
    auto& editor = *textEditor;
    const auto& s = mirrow::skin::current();
    // Recolouring makes the editor repaint, so nothing is done while its text colour already
    // matches the skin.
    if (editor.findColour (juce::TextEditor::textColourId) == s.screenText)
        return;
    editor.setColour (juce::TextEditor::textColourId, s.screenText);
    editor.setColour (juce::TextEditor::highlightedTextColourId, s.screenText);
    editor.setColour (juce::CaretComponent::caretColourId, s.screenText);
    editor.setColour (juce::TextEditor::highlightColourId, accentInk().withAlpha ((juce::uint8) 89));
    // Text already in the editor keeps the colour it was inserted with, so setting the colour ids
    // alone would not change it.
    editor.applyColourToAllText (s.screenText, true);
}

void PatchSearchField::paint (juce::Graphics& g)
{
    followSkin();

    const auto& s = mirrow::skin::current();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset keeps the 1 px outline sharp and inside the field.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto focused = isFocused();

    g.setColour (mirrow::skin::withAlpha (s.screenText, focused ? 0.06f : 0.035f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (focused ? s.accent.withAlpha ((juce::uint8) 204) : s.screenLine);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    const auto empty = text().isEmpty();
    // The middle of the box, raised by 1 px to balance the handle below the lens: with h 24 it is
    // 11, so the circle spans 7 to 15 and the handle ends at 17.
    const auto cy = (h - 1.0f) / 2.0f + 0.5f - 1.0f;
    g.setColour (empty ? s.screenDim : s.screenText);
    g.drawEllipse (9.5f, cy - 4.0f, 8.0f, 8.0f, 1.1f);
    g.drawLine (16.5f, cy + 3.0f, 19.5f, cy + 6.0f, 1.2f);

    // The placeholder goes as soon as the editor has the focus, before anything is typed.
    if (! focused && empty)
    {
        g.setColour (s.screenDim);
        g.setFont (mirrow::theme::sansTracked (10.0f, false, 0.26f));
        g.drawText ("SEARCH ALL PATCHES",
                    juce::Rectangle<float> (26.5f, 0.5f, juce::jmax (w - 27.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f)),
                    juce::Justification::centredLeft, false);
    }
}
} // namespace sorvane
