/*
 * Moves choice and transit parameters one step at a time and keeps some of their captions up to
 * date. stepChooser wraps round at the ends, while stepClamped writes whatever index the caller's
 * function returns and reports whether it changed. Transit time takes its own path through
 * setTransitParameter, in bars or in seconds depending on transitSync. currentTransitWave changes
 * nothing: it works out from the processor's transit position which wave leads.
 */
#include "editor/SorvaneContent.h"

#include "editor/ContentValues.h"
#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"
#include "plugin/SorvaneProcessor.h"

#include <cmath>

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

using contentValues::writeIndex;
} // namespace

void SorvaneContent::stepChooser (const juce::String& paramId, int step, int count)
{
    auto* parameter = processor.parameters.getParameter (paramId);
    if (parameter == nullptr || count <= 0)
        return;

    const auto current = currentIndex (*parameter);
    // A remainder is negative in C++ when its left side is, hence the added count. With a count of
    // 6, stepping 0 by -1 gives -1, then 5; stepping 5 by 1 gives 0.
    const auto next = (count + (step + current) % count) % count;
    writeIndex (*parameter, next);

    // The arrows leave an installed week just as a choice from the menu does.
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
    // At a limit nothing is written, and the false result lets a caller skip its caption update.
    if (target == current)
        return false;

    writeIndex (*parameter, target);
    return true;
}
} // namespace sorvane

namespace sorvane
{
namespace
{
float rawValue (SorvaneProcessor& processor, const char* id)
{
    // This value is in the parameter's own units, not normalised like getValue; a missing
    // parameter reads as 0.
    const auto* value = processor.parameters.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

void SorvaneContent::stepIndexClamped (const juce::String& paramId, int delta, int count)
{
    stepClamped (paramId, [=] (int current) { return juce::jlimit (0, count - 1, current + delta); });
}

void SorvaneContent::stepDestinationParameter (const juce::String& paramId, int delta)
{
    if (stepClamped (paramId, [=] (int current) { return params::stepDestination (current, delta); }))
        updateDestinationCaptions();
}

void SorvaneContent::stepWheelDestination (int delta)
{
    stepClamped ("modWheelDest", [=] (int current) { return params::stepWheelDestination (current, delta); });
}

void SorvaneContent::stepTransitTime (int delta)
{
    if (rawValue (processor, "transitSync") > 0.5f)
    {
        const auto bars = juce::jlimit (0, 12, (int) rawValue (processor, "transitBars") + delta);
        setTransitParameter ("transitBars", (float) bars);
        return;
    }

    // Only the sign of delta counts here. The factors undo each other, 40 to 60 and back to 40,
    // except at the limits: 200 goes up to 240, and the next step down gives 160.
    const auto seconds = rawValue (processor, "transitRate") * (delta > 0 ? 1.5f : 0.6666667f);
    setTransitParameter ("transitRate", juce::jlimit (4.0f, 240.0f, seconds));
}

void SorvaneContent::setTransitParameter (const char* paramId, float value)
{
    if (auto* parameter = processor.parameters.getParameter (paramId))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->beginChangeGesture();
        // The value arrives in the parameter's own units and is snapped before it is normalised,
        // so the host receives a legal step.
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
        parameter->endChangeGesture();
    }
    updateTransitCaption();
}

void SorvaneContent::stepTemperament (int delta)
{
    // Any temperament step leaves a loaded Scala scale, even one that then finds no parameter.
    processor.clearScale();
    stepChooser ("temperament", delta, 6);
}

void SorvaneContent::stepMoonTime (int delta)
{
    stepClamped ("moonTime", [=] (int current) { return juce::jlimit (0, 9, current + delta); });
    updateMoonTimeCaption();
}

void SorvaneContent::stepMpeChoice (const juce::String& paramId, int delta)
{
    auto* parameter = processor.parameters.getParameter (paramId);
    if (parameter == nullptr)
        return;

    // At least one step, so that the upper limit count - 1 cannot fall below the lower limit 0.
    const auto count = std::max (parameter->getNumSteps(), 1);
    stepClamped (paramId, [=] (int current) { return juce::jlimit (0, count - 1, current + delta); });
}

void SorvaneContent::updateTransitCaption()
{
    const auto* id = rawValue (processor, "transitSync") > 0.5f ? "transitBars" : "transitRate";
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    auto text = parameter->getText (parameter->getValue(), 32);
    // Shortens the parameter's text for the button: "8 s a wave" would become "8 s".
    const auto cut = text.indexOf (" a wave");
    if (cut >= 0)
        text = text.substring (0, cut);

    if (evaTimeValue.getButtonText() != text)
        evaTimeValue.setButtonText (text);
}

void SorvaneContent::updateMoonTimeCaption()
{
    static const auto names = params::noteDivisionNames();
    // The same limits as in stepMoonTime; they keep the index within the ten names expected here.
    const auto text = names[juce::jlimit (0, 9, (int) rawValue (processor, "moonTime"))];
    if (moonTimeValue.getButtonText() != text)
        moonTimeValue.setButtonText (text);
}

int SorvaneContent::currentTransitWave() const
{
    const auto x = processor.readout.transitPosition.load();
    if (x < 0.0f)
        return -1;

    // Bit n of the set admits wave n, and walk packs the admitted waves in ascending order: a mask
    // of 37 gives 0, 2, 5 and k = 3.
    const auto mask = (int) rawValue (processor, "transitSet");
    std::array<int, 9> walk {};
    int k = 0;
    for (int wave = 0; wave < 9; ++wave)
        if ((mask >> wave) & 1)
            walk[(size_t) k++] = wave;

    // With fewer than two waves there is no crossing, so no wave leads.
    if (k <= 1)
        return -1;

    auto i = juce::jlimit (0, k - 1, (int) x);
    // During the first half of a crossing the wave being left still leads.
    const auto fraction = x - std::floor (x);
    // The raised cosine reaches 0.5 at a fraction of 0.5. With the waves 0, 2 and 5, position 1.2
    // still gives wave 0, 1.7 gives wave 2, and 0.2 wraps back to wave 5.
    if (0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * fraction) < 0.5f)
        i = (i + k - 1) % k;

    return walk[(size_t) i];
}
} // namespace sorvane
