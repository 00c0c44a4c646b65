#include "views/GhostRim.h"

#include "look/Skin.h"

namespace sorvane
{
GhostRim::GhostRim()
{
    setInterceptsMouseClicks (false, false);
}

void GhostRim::paint (juce::Graphics& g)
{
    g.setColour (mirrow::skin::current().textDim);
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (getLocalBounds().toFloat().getCentre()),
                   1.4f);
}
} // namespace sorvane
