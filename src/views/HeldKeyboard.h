#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "platform/Skin.h"
#include "views/HintGlow.h"

#include <functional>

namespace sorvane
{
/** The on-screen keyboard: the framework's keyboard with the keys that `isHeld` reports tinted in the accent
    colour, so that notes the engine holds show on the keys. Pressed, held and hovered keys are marked in a shade of
    the accent that stands out from that kind of key, so a state reads on the long keys and the short keys alike.
    The framework's keyboard looks 20 times a second whether a key changed, from a timer of its own that never
    stops; here the look rides the window's display refresh and only while the keyboard is visible. Message
    thread. */
class HeldKeyboard : public juce::MidiKeyboardComponent
{
public:
    /** The colours of the keys in a skin, chosen by lightness so that a keyboard reads as one in light and dark
        skins alike: the long keys take the lighter of the skin's main text and base colours, the short keys the
        darker; each kind of key has its own state mark, the accent shade that stands out most from it. */
    struct KeyColours
    {
        juce::Colour longKey, shortKey, separator, label, markOnLong, markOnShort;
    };

    static KeyColours keyColours (const mirrow::skin::Skin& skin);

    /** How strongly a key's mark covers it: pressed on screen or by MIDI, held by the engine, under the pointer. */
    static constexpr float pressedAlpha = 0.85f, heldAlpha = 0.75f, hoverAlpha = 0.28f;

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
    /** The key's colour under its state marks (pressed, else held), or the bare colour when it has none. */
    juce::Colour markedFill (juce::Colour bare, juce::Colour mark, int note, bool isDown) const;
    /** The framework keyboard's own clock, a private base of it. */
    juce::Timer& frameworkClock() noexcept;

    /** Looks whether a key changed, as the framework's clock would. */
    Tween keysClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeldKeyboard)
};

/** The small toggle button that opens and closes the keyboard deck; named "keyboard", its toggle state is whether
    the deck is shown. Draws a keyboard icon on a rounded body; with the property "onScreen" in the screen's colours,
    dark when off and lit in the accent ink when on. Message thread. */
class KeyboardKey : public juce::Button
{
public:
    KeyboardKey();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardKey)
};
} // namespace sorvane
