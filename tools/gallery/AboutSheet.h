#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The About panel shown over a piece of the editor (a screen, a few buttons and a knob), so the darkening and the
    card can be judged together, in design pixels. */
std::unique_ptr<juce::Component> makeAboutSheet();
