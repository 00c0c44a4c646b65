#include "plugin/SorvaneProcessor.h"

#include "platform/HighResolutionCounter.h"
#include "plugin/Randomise.h"

namespace sorvane
{
void SorvaneProcessor::randomisePatch()
{
    const History::Transaction transaction (history);

    juce::Random random (platform::highResolutionTicks());
    for (const auto& draw : randomise::drawPatch (random))
        randomise::setPlainValue (parameters, draw.id, draw.value);
}
} // namespace sorvane
