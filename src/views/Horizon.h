#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/LayerCache.h"

namespace sorvane
{
class RadialMixer;

/** The hub of the radial mixer, over the RETROGRADE knob: a black disc with glowing rings, a lensed arc above it,
    the front half of the mixer's tilted ring and a needle for the knob's value. Nothing lands on the mixer's arms.
    Lets every click through to what lies below. Message thread only. */
class Horizon : public juce::Component
{
public:
    Horizon();

    /** The mixer it sits on; nothing is drawn without it. */
    RadialMixer* mixer = nullptr;
    /** The RETROGRADE knob whose value the needle shows; nothing is drawn without it. */
    juce::Slider* knob = nullptr;
    /** Radius of the black disc (less 1) and length of the needle. */
    float discRadius = 15.0f;
    /** The mixer's hub radius; the rings and arcs scale with it. */
    float hubRadius = 22.0f;

    void paint (juce::Graphics& g) override;

    /** What paint shows, kept between frames. */
    LayerCache picture;

private:
    void paintHub (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Horizon)
};
} // namespace sorvane
