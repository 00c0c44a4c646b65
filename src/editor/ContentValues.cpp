/*
 * Reads parameter values for the editor and writes back labels, buttons and index parameters,
 * touching a widget only when its text changes.
 */
#include "editor/ContentValues.h"

#include "plugin/SorvaneProcessor.h"

namespace sorvane::contentValues
{
float raw (SorvaneProcessor& processor, const char* id)
{
    const auto* value = processor.parameters.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

void setTextIfDifferent (juce::Label& label, const juce::String& text)
{
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}

void setTextIfDifferent (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

void writeIndex (juce::RangedAudioParameter& parameter, int index)
{
    const auto& range = parameter.getNormalisableRange();
    parameter.beginChangeGesture();
    // Snapping comes before normalising because the host takes 0..1: an index past the range's end
    // becomes a legal value first.
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) index)));
    parameter.endChangeGesture();
}
} // namespace sorvane::contentValues
