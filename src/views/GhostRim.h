#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** A thin circle centred in the component, around a control on the OSC MIXER page. Lets every click through.
    Message thread only. */
class GhostRim : public juce::Component
{
public:
    GhostRim();

    /** Radius of the circle; the page layout sets it. */
    float radius = 15.0f;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GhostRim)
};
} // namespace sorvane
