#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A sheet of the PATCHES page's browser on its display window in five states: bank 1 with a loaded, a hovered and
    two starred patches; the user's page with the bank tabs dim; a category with a search; STARRED ONLY; a category
    and a search that find nothing. The factory banks are the real ones; the stars are set in memory only. */
std::unique_ptr<juce::Component> makePatchesSheet();
