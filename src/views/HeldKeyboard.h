#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "views/HintGlow.h"

#include <functional>

namespace sorvane
{
/** The on-screen keyboard: the framework's keyboard with the keys that `isHeld` reports tinted in the accent
    colour, so that notes the engine holds show on the keys. A key pressed on screen is drawn as the framework
    draws it. The framework's keyboard looks 20 times a second whether a key changed, from a timer of its own that
    never stops; here the look rides the window's display refresh and only while the keyboard is visible. Message
    thread. */
class HeldKeyboard : public juce::MidiKeyboardComponent
{
public:
    HeldKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyboardOrientation);
    ~HeldKeyboard() override;

    /** Whether a MIDI note is held; empty draws the keyboard exactly as the framework does. */
    std::function<bool (int)> isHeld;

protected:
    void visibilityChanged() override;
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    bool tinted (int note, bool isDown) const;
    /** The framework keyboard's own clock, a private base of it. */
    juce::Timer& frameworkClock() noexcept;

    /** Looks whether a key changed, as the framework's clock would. */
    Tween keysClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeldKeyboard)
};

/** The small toggle button that opens and closes the keyboard deck; named "keyboard", its toggle state is whether
    the deck is shown. Draws a keyboard icon on a rounded body. Message thread. */
class KeyboardKey : public juce::Button
{
public:
    KeyboardKey();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardKey)
};
} // namespace sorvane
