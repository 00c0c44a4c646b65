#include "editor/TextFieldFocus.h"

namespace sorvane
{
namespace
{
/** How often, and how many times, the field asks for the focus while its window cannot take it yet: a window the
    system maps late on a busy machine is still reached, and one the system never lets take the focus is not asked
    for ever. */
constexpr int tryEveryMs = 20, triesAtMost = 500;
} // namespace

TextFieldFocus::TextFieldFocus (juce::TextEditor& textField, Selection selected)
    : field (&textField), selection (selected)
{
    sharedText.referTo (textField.getTextValue());
}

TextFieldFocus::~TextFieldFocus()
{
    stopTimer();
}

void TextFieldFocus::start()
{
    typedBeforeFocus = false;
    triesLeft = triesAtMost;
    select();
    timerCallback();
    if (triesLeft > 0)
        startTimer (tryEveryMs);
}

void TextFieldFocus::select()
{
    if (field == nullptr)
        return;
    const auto text = field->getText();
    auto end = text.length();
    if (selection == Selection::nameBeforeExtension && text.lastIndexOfChar ('.') > 0)
        end = text.lastIndexOfChar ('.');
    field->setHighlightedRegion ({ 0, end });
}

bool TextFieldFocus::keysInPart() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = field != nullptr ? field->getTopLevelComponent() : nullptr;
    return window != nullptr && window->isParentOf (focused);
}

void TextFieldFocus::timerCallback()
{
    if (field == nullptr || field->hasKeyboardFocus (false) || --triesLeft < 0)
    {
        triesLeft = 0;
        stopTimer();
        return;
    }

    // A window the system has not shown yet (a busy machine maps it late) is waited for, tick by tick, like the focus.
    if (! field->isShowing())
        return;

    // The framework selects all of the field's text when it gains the focus: what was typed before, or the part of
    // the text this selects, is set again afterwards.
    const auto kept = field->getHighlightedRegion();
    field->grabKeyboardFocus();
    if (! field->hasKeyboardFocus (false))
        return;
    if (typedBeforeFocus)
        field->setHighlightedRegion (kept);
    else
        select();
    triesLeft = 0;
    stopTimer();
}

bool TextFieldFocus::passKey (const juce::KeyPress& key)
{
    if (field == nullptr || field->isReadOnly() || ! field->isShowing() || keysInPart()
        || key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey)
        || key.isKeyCode (juce::KeyPress::tabKey))
        return false;
    if (! field->keyPressed (key))
        return false;
    typedBeforeFocus = true;
    return true;
}
} // namespace sorvane
