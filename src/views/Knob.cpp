/*
 * Turns slider values into text and mouse drags into values. FineSlider settles its fine flag and
 * sensitivity before it hands an event to the JUCE slider, since the base class works the drag out
 * from them.
 */
#include "views/Knob.h"

#include "plugin/ValueTexts.h"

#include <cmath>

namespace sorvane
{
juce::String shownValueText (const juce::Slider& slider, double value)
{
    const auto text = slider.textFromValueFunction != nullptr
                          ? slider.textFromValueFunction (value)
                          : params::displayFixed (value, slider.getNumDecimalPlacesToDisplay());
    return text + slider.getTextValueSuffix();
}

juce::String FineSlider::getTextFromValue (double value)
{
    return shownValueText (*this, value);
}

juce::String InnerSlider::getTextFromValue (double value)
{
    return shownValueText (*this, value);
}

void FineSlider::applySensitivity()
{
    setMouseDragSensitivity (fine ? 5000 : 250);
}

void FineSlider::mouseDown (const juce::MouseEvent& e)
{
    fine = e.mods.isShiftDown();
    applySensitivity();
    juce::Slider::mouseDown (e);
}

void FineSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto shift = e.mods.isShiftDown();
    if (shift != fine)
    {
        fine = shift;
        applySensitivity();
        // Raised across both calls, so whoever hears the drag end and start again can tell this
        // from a real release.
        const juce::ScopedValueSetter<bool> restart (restartingDrag, true);
        juce::Slider::mouseUp (e);
        juce::Slider::mouseDown (e);
    }
    juce::Slider::mouseDrag (e);
}

double FineSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // Only dragged values snap: with a step of 0.5, 1.3 becomes round(2.6) * 0.5 = 1.5.
    if (dragMode != notDragging && step > 0.0 && ! fine)
        return std::round (attemptedValue / step) * step;
    return attemptedValue;
}

bool InnerSlider::hitTest (int x, int y)
{
    const auto dx = (float) (x - getWidth() / 2);
    const auto dy = (float) (y - getHeight() / 2);
    return std::hypot (dx, dy) <= hitRadius;
}

bool Knob::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // The old attachment goes first, so two never hold the slider at once. paramId changes only on
    // success.
    attachment.reset();
    attachment = SliderAttachment::make (tree, id, slider);
    if (attachment == nullptr)
        return false;
    paramId = id;
    return true;
}
} // namespace sorvane
