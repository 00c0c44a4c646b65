#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** Brings the keyboard focus back into one component (the editor's content) whenever something of the instrument
    that took it lets it go: a dialog, a message or a menu in a window of its own closing, an overlay hiding. The
    framework leaves the focus nowhere then (keys go to the top-level window, past the editor) and gives a window's
    focus back only when a window manager reactivates it; here every close ends in the one desktop-wide focus change
    that follows it, so no dialog has to remember to hand the keys back.

    The focus is taken back when, with no modal window left open and the component showing, nothing has the focus or
    the window around the component has it instead of the component, and either a window of this process other than
    the component's own held the focus last, or the component's window still has the system's focus. Focus that left
    for another application is left there. Message thread. */
class KeyboardReturn final : private juce::FocusChangeListener
{
public:
    explicit KeyboardReturn (juce::Component& home);
    ~KeyboardReturn() override;

    /** The rule above, for a focus change to focused (null: nothing has the focus). */
    void globalFocusChanged (juce::Component* focused) override;

private:
    juce::Component& home;
    /** A window of this process other than home's own (a dialog, a menu) took the focus, and home has not had it
        back since. */
    bool awayInOwnWindow = false;

    JUCE_DECLARE_NON_COPYABLE (KeyboardReturn)
};
} // namespace sorvane
