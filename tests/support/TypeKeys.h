#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvik::testing
{
/** Types text into a window as the window system hands it the keys: each key through the window's peer, which gives
    it to the component holding the keyboard, or to the open dialog when the window is blocked by one. Return
    follows when thenReturn. Message thread. */
inline void typeThrough (juce::ComponentPeer& peer, const juce::String& text, bool thenReturn = true)
{
    for (const auto c : text)
    {
        const auto upper = juce::CharacterFunctions::toUpperCase (c);
        const auto shift = c == upper && juce::CharacterFunctions::isLetter (c) ? juce::ModifierKeys::shiftModifier : 0;
        peer.handleKeyPress (juce::KeyPress ((int) upper, juce::ModifierKeys (shift), c));
    }
    if (thenReturn)
        peer.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace torvik::testing
