#include "editor/SorvaneContent.h"

#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** A choice parameter's current index: its normalised value through its range, snapped, truncated. */
int currentIndex (juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto value = juce::jlimit (0.0f, 1.0f, parameter.getValue());
    return (int) range.snapToLegalValue (range.convertFrom0to1 (value));
}

/** Writes an index in one change gesture, so the history keeps one step (none when nothing changed). */
void writeIndex (juce::RangedAudioParameter& parameter, int index)
{
    const auto& range = parameter.getNormalisableRange();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) index)));
    parameter.endChangeGesture();
}
} // namespace

void SorvaneContent::stepChooser (const juce::String& paramId, int step, int count)
{
    auto* parameter = processor.parameters.getParameter (paramId);
    if (parameter == nullptr || count <= 0)
        return;

    const auto current = currentIndex (*parameter);
    const auto next = (count + (step + current) % count) % count;
    writeIndex (*parameter, next);

    if (paramId == "week")
        processor.useBuiltInWeek();
}

bool SorvaneContent::stepClamped (const juce::String& paramId, const std::function<int (int)>& next)
{
    auto* parameter = processor.parameters.getParameter (paramId);
    if (parameter == nullptr)
        return false;

    const auto current = currentIndex (*parameter);
    const auto target = next (current);
    if (target == current)
        return false;

    writeIndex (*parameter, target);
    return true;
}
} // namespace sorvane
