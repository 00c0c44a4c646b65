#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{
class SorvaneProcessor;
}

/** A sheet of the OSC MIXER page's views (radial mixer with its horizon, group frames and bead targets, take strips,
    tilt ghost and ghost rim) bound to the processor, in design pixels. The processor's readout is given a sine for
    the scope. */
std::unique_ptr<juce::Component> makeMixerSheet (sorvane::SorvaneProcessor& processor);
