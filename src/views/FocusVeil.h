#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
/** The darkening veil laid over a page while the mixer, a source panel or a flipped view is forward. It shows the
    blurred page picture it is given and, for a source panel, a raised card with a bead. A click while it is mostly
    shown, or Escape once it has the keyboard focus, dismisses it through `onDismiss`. Message thread only. */
class FocusVeil : public juce::Component
{
public:
    FocusVeil();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** How far the veil is shown, 0..1; nothing is drawn at 0. */
    float level = 0.0f;
    /** The blurred quarter-size page picture; may be null. */
    juce::Image snapshot;
    /** The forward panel's rectangle in the veil's coordinates; no card while it is empty. */
    juce::Rectangle<float> card;
    /** The card's bead sits on its right edge, pointing left. */
    bool mirrorBead = false;
    bool beadLit = false;
    std::function<void()> onDismiss;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusVeil)
};
} // namespace sorvane
