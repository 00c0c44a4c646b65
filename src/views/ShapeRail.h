#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
/** A row of five cells, one per LFO shape (sine, triangle, saw, square, sample-and-hold), each drawing its
    waveform. Lights the current shape, highlights the cell under the mouse and sets the shape in one change
    gesture on a click. Asks `getParameter` for the parameter every time, so one rail serves every LFO tab.
    Message thread. */
class ShapeRail : public juce::Component
{
public:
    ShapeRail();

    /** The shape parameter to show and set; null (or unset) for none. */
    std::function<juce::RangedAudioParameter*()> getParameter;
    /** The cell under the mouse, -1 for none. */
    int hover = -1;

    /** The shape the parameter holds, 0..4 (0 without a parameter). */
    int selectedShape() const;
    /** The cell at a point, -1 outside the rail. */
    int cellAt (juce::Point<float> p) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The screen-reader handler (public so that tests and owners can build one without a window). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::RangedAudioParameter* parameterNow() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeRail)
};
} // namespace sorvane
