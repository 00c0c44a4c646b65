#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** The star beside the patch selector: filled while the loaded patch is starred (its toggle state), outlined
    otherwise; draws nothing while disabled. Clicks do not take the focus. Message thread. */
class PatchStar : public juce::Button
{
public:
    PatchStar();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The star's ten points around a centre: radius 7 and 2.94 alternating, point 0 straight above. */
    static juce::Path starPath (juce::Point<float> centre);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchStar)
};

/** The undo (redo = false) or redo arrow: a curled arrow over the text button's body, dimmed while unavailable. */
class HistoryButton : public juce::TextButton
{
public:
    explicit HistoryButton (bool isRedo);

    bool redo;
    /** Whether the step is available; the editor sets it and repaints. */
    bool available = false;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The arrow's colour for the current state. */
    juce::Colour arrowColour (bool highlighted) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryButton)
};

/** The padlock that remembers the controller profile: closed while toggled on, its shackle lifted and open when
    off. Message thread. */
class LockButton : public juce::TextButton
{
public:
    LockButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The shackle path for a button of that size: lowered and closed when on. */
    static juce::Path shackle (float width, float height, bool on);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
};
} // namespace sorvane
