#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace sorvane
{
/** The on-screen keyboard: the framework's keyboard with the keys that `isHeld` reports tinted in the accent
    colour, so that notes the engine holds show on the keys. A key pressed on screen is drawn as the framework
    draws it. Message thread. */
class HeldKeyboard : public juce::MidiKeyboardComponent
{
public:
    HeldKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyboardOrientation);
    ~HeldKeyboard() override;

    /** Whether a MIDI note is held; empty draws the keyboard exactly as the framework does. */
    std::function<bool (int)> isHeld;

protected:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    bool tinted (int note, bool isDown) const;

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
