/*
 * Strokes a circle around the component's centre in the skin's dim text colour; half the 1.4 px
 * stroke lies outside `radius`.
 */
#include "views/GhostRim.h"

#include "platform/Skin.h"

namespace sorvane
{
GhostRim::GhostRim()
{
    setInterceptsMouseClicks (false, false);
}

void GhostRim::paint (juce::Graphics& g)
{
    g.setColour (mirrow::skin::current().textDim);
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.4f);
}
} // namespace sorvane
