#pragma once

#include "look/Painters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Display windows behind the controls and views that sit on screens in the editor. */
struct Screens : juce::Component
{
    std::vector<juce::Rectangle<float>> areas;

    void paint (juce::Graphics& g) override
    {
        for (const auto& area : areas)
            mirrow::skin::drawScreen (g, area, 6.0f);
    }
};
