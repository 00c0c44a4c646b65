#include "plugin/SorvaneProcessor.h"

#include "plugin/Randomise.h"

#include <vector>

namespace sorvane
{
void SorvaneProcessor::randomisePatch()
{
    // One undo step, and one gesture of the drawn parameters around the whole draw, as a patch change is one: a host
    // recording automation by touch takes the draw whole. The parameters the draw leaves alone are not touched.
    const History::Transaction transaction (history, History::Transaction::Gesture::none);

    juce::Random random (juce::Time::getHighResolutionTicks());
    const auto draws = randomise::drawPatch (random);
    std::vector<juce::RangedAudioParameter*> drawn;
    for (const auto& draw : draws)
        if (auto* parameter = parameters.getParameter (draw.id))
            drawn.push_back (parameter);

    for (auto* parameter : drawn)
        parameter->beginChangeGesture();
    for (const auto& draw : draws)
        randomise::setPlainValue (parameters, draw.id, draw.value);
    for (auto* parameter : drawn)
        parameter->endChangeGesture();
}
} // namespace sorvane
