#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/FrameTimer.h"

#include <functional>

namespace sorvane
{
class SorvaneProcessor;

/** The back of the bend disc: the temperament picker. The temperament's name (or the loaded Scala scale's) on a
    button between "<" and ">" steppers, the root note with its own steppers, and twelve small bars showing how far
    each pitch class lies from equal temperament, the root's bar in the accent.

    The content binds the buttons: the temperament steppers and the name button to `chooseTemperament` or its
    menu, the root steppers to `stepRoot`. Escape calls `onClose`. Its 100 ms timer, running only while it is
    visible, follows "temperament", "temperRoot" and the loaded scale. The picker takes no clicks itself, only its
    buttons do; it wants keyboard focus. Message thread only. */
class TemperPick : public juce::Component, public FrameTimer
{
public:
    TemperPick();
    ~TemperPick() override;

    //==================================================================================================================
    SorvaneProcessor* processor = nullptr;
    /** Shows the temperament's short name, or the loaded scale's name. */
    juce::TextButton nameButton;
    juce::TextButton prevTemperament { "<" }, nextTemperament { ">" }, prevRoot { "<" }, nextRoot { ">" };
    /** Escape was pressed. */
    std::function<void()> onClose;
    /** The shown temperament changed while no scale is loaded (not at the first update). */
    std::function<void()> onTemperamentChanged;
    /** What the name button shows now; -1 before the first update. */
    int lastTemperament = -1;
    int lastRoot = 0;
    juce::String lastScaleName;

    //==================================================================================================================
    /** Moves "temperRoot" by n semitones, wrapping within the twelve, in one host gesture. */
    void stepRoot (int n);
    /** Drops a loaded Scala scale, then sets "temperament" to index (clamped to 0..5) in one host gesture, also when
        it already holds that index. */
    void chooseTemperament (int index);
    /** `chooseTemperament` of the current temperament plus delta, wrapping over the six. */
    void stepTemperament (int delta);

    /** The name button's text for a scale file name: without its extension, and cut to its first ten characters
        followed by ".." when longer than twelve. */
    static juce::String scaleLabel (const juce::String& fileName);
    /** How far pitch class (0..11) lies from equal temperament in cents, -50..50, for the processor's loaded scale or
        else its temperament, counted from root. */
    float deviation (int pitchClass, int root) const;

    //==================================================================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

private:
    int currentChoice (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemperPick)
};
} // namespace sorvane
