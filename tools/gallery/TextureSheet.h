#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{
class SorvaneProcessor;
}

/** A sheet of the TEXTURE and MIDI pages' views (the anchor view, the bend disc, the disc half turned over and the
    temperament picker with a temperament and with a Scala scale) on the processor, in design pixels. The processor's
    readout and wheels are given made-up values, and its biases, bend range and temperament are set. */
std::unique_ptr<juce::Component> makeTextureSheet (sorvane::SorvaneProcessor& processor);
