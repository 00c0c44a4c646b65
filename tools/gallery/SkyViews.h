#pragma once

#include <juce_core/juce_core.h>

/** Paints the SKY page's views (orbit view, week ring and sky order, sky readout, provenance diagram and card, sky
    chooser, Earth cap, focus veil) on a real processor in both skins and writes "sky-views-<skin>.png" into folder.
    The processor's settings and presets live in a temporary home folder for the run, so the user's own files are
    never read or written. Returns the number of pictures written, or -1 when one could not be written. */
int writeSkyViewSheets (const juce::File& folder);
