#pragma once

#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "sky/Feed.h"
#include "support/ControlDriving.h"
#include "support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torvik::testing
{
/** An approach of a test week: its time in hours after a fixed start, with plain measurements. */
inline ostvel::Approach approachAt (double hours, const juce::String& name = "(2000 AA)", bool hazardous = false)
{
    ostvel::Approach a;
    a.name = name;
    a.url = "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=0";
    a.time = 1.7e12 + hours * 3.6e6;
    a.missKm = 3.0e6;
    a.speedKmS = 12.0;
    a.diameterKm = 0.2;
    a.hazardous = hazardous;
    return a;
}

/** Makes a skin current for the life of the object, GRAPHITE again afterwards. */
struct SkinScope
{
    explicit SkinScope (const juce::String& name) { mirrow::skin::setCurrent (name); }
    ~SkinScope() { mirrow::skin::setCurrent ("GRAPHITE"); }
};

/** The component painted into an opaque image over a fill of `background`. */
inline juce::Image paintedImage (juce::Component& c, juce::Colour background)
{
    return paintInto (
        c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, true); }, background);
}

/** Whether two opaque colours are within a tolerance in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return colourDistance (a, b) <= tolerance;
}
} // namespace torvik::testing
