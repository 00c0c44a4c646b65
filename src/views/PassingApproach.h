#pragma once

#include "sky/Week.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace sorvane
{
class SorvaneProcessor;

/** The week the views draw and the approach passing the playhead, held for one paint. */
struct PassingApproach
{
    std::shared_ptr<ostvel::Week> week;
    const ostvel::Approach* approach = nullptr; ///< null when none passes
    const ostvel::WeekEvent* event = nullptr;   ///< the approach's event, when the week has one for it
    int index = -1;
};

/** The current week and the approach at the readout's passing index, when that index (compared unsigned) lies
    inside the week's approaches. Message thread. */
PassingApproach passingApproach (SorvaneProcessor& processor);

/** A number with a fixed count of decimals (scientific from 1e12 on), or "-" when it is not finite, so a week with
    extreme values draws readable text. */
juce::String fixedText (double value, int decimals);

/** A number rounded to a whole count, limited to +-1e15 so that extreme sizes never overflow; "-" when not finite. */
juce::String wholeText (double value);
} // namespace sorvane
