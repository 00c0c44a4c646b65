#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** Puts the keyboard into the text field of a window that is opening, its text selected, so that what the user types
    at once replaces it.

    The framework gives an opening window's keys to its first button, and only once the system gave the window the
    focus, which may come after the user began to type or never (a window manager that leaves the focus under the
    pointer, or none at all); the keys then reach the window itself and were lost. Here the field takes the focus as
    soon as its window can take it, tried again on each tick of a short timer until the field holds it or the window
    is gone; keys that reach the window before then are typed into the field (`passKey`), so nothing typed is lost
    either way. Message thread. */
class TextFieldFocus final : private juce::Timer
{
public:
    /** What is selected when the field takes the focus: all of its text, or a file's name before its last dot, so
        that a name typed keeps the file's extension. */
    enum class Selection
    {
        all,
        nameBeforeExtension
    };

    explicit TextFieldFocus (juce::TextEditor& field, Selection selection = Selection::all);
    ~TextFieldFocus() override;

    /** Selects the field's text and gives it the focus, now or as soon as its window can take it. Call once the
        window shows. */
    void start();

    /** A key that reached the field's window while none of the window's parts holds the keyboard: typed into the
        field. Return, Escape and Tab are left to the window (its buttons). True when the field used the key. */
    bool passKey (const juce::KeyPress& key);

    /** Whether the field still waits for the focus. */
    bool waiting() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;
    void select();
    /** Whether the keyboard is in one of the parts of the field's window (the field or another). */
    bool keysInPart() const;

    juce::Component::SafePointer<juce::TextEditor> field;
    /** Shares the field's text value. The framework passes a field's text to its value as it is typed only while
        something else shares the value; otherwise the value's late notice of the text the field was given (as
        the window is made) sets that text again, over what was typed before the notice came. */
    juce::Value sharedText;
    const Selection selection;
    int triesLeft = 0;
    /** Set once a key was typed into the field before it had the focus: taking the focus then keeps the caret where
        the typing left it instead of selecting the text again. */
    bool typedBeforeFocus = false;

    JUCE_DECLARE_NON_COPYABLE (TextFieldFocus)
};
} // namespace sorvane
