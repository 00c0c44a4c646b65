#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvik::testing
{
/** A window on the desktop holding one component that takes keys, as the editor's content does: the place the keys
    must come back to when a dialog or a message of the instrument closes. */
struct KeyboardHome : juce::Component
{
    KeyboardHome()
    {
        home.setWantsKeyboardFocus (true);
        addAndMakeVisible (home);
        setBounds (40, 40, 300, 200);
        home.setBounds (getLocalBounds().reduced (10));
        addToDesktop (0);
        setVisible (true);
    }
    ~KeyboardHome() override { removeFromDesktop(); }

    juce::Component home;
};
} // namespace torvik::testing
