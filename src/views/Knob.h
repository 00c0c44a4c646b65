#pragma once

#include "views/SliderAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** A slider's value as the editor shows it: the slider's own text function when it has one, else the value with the
    slider's decimals and no minus on a value that rounds to zero; then the slider's suffix. Message thread. */
juce::String shownValueText (const juce::Slider& slider, double value);

/** A slider with a fine mode: while shift is held a drag covers the range in 5000 px instead of 250 and the value is
    not snapped to `step`. Pressing or releasing shift mid-drag restarts the drag where the mouse is, so the value
    never jumps. Message thread. */
class FineSlider : public juce::Slider
{
public:
    FineSlider() = default;

    /** Snap step of dragged values; 0 or less for none. */
    double step = 0.0;
    /** True while shift was held at the last mouse-down or drag. */
    bool fine = false;
    /** True while a drag restarts for a change of shift; an attachment keeps its gesture open meanwhile. */
    bool restartingDrag = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;
    /** `shownValueText`. */
    juce::String getTextFromValue (double value) override;

private:
    void applySensitivity();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineSlider)
};

/** A slider that accepts the mouse only within `hitRadius` of its centre, for a knob nested in another one. */
class InnerSlider : public juce::Slider
{
public:
    InnerSlider() = default;

    float hitRadius = 0.0f;

    bool hitTest (int x, int y) override;
    /** `shownValueText`. */
    juce::String getTextFromValue (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerSlider)
};

/** A captioned rotary knob: the slider, its caption and value labels and its parameter attachment. */
struct Knob
{
    FineSlider slider;
    juce::Label caption;
    juce::Label value;
    std::unique_ptr<SliderAttachment> attachment;
    juce::String paramId;
    juce::String name;
    int page = -1;
    int flags = 0;

    /** Attaches the slider to the parameter of that ID; false (nothing attached) when the tree has none. */
    bool attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id);
};
} // namespace sorvane
