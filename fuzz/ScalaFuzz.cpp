// Scala scale files: the parser, then the processor's hand-over of a parsed scale.
#include "FuzzSupport.h"

#include "plugin/Scala.h"

#include <cmath>
#include <cstdlib>

// Parses each input as a scale, aborts when the parser's result and its error text disagree or a
// value is out of range, then gives the same text to the shared processor even if the parser
// refused it.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = torvik::fuzz::textOf (data, size);

    sorvane::scala::Scale scale;
    juce::String error;
    if (sorvane::scala::parse (text, scale, error))
    {
        if (scale.count < 1 || scale.count > sorvane::scala::maxDegrees || error.isNotEmpty())
            std::abort();
        // A NaN compares false against maxDegreeCents, so the range check alone would let it
        // through.
        for (int i = 0; i < scale.count; ++i)
            if (! std::isfinite (scale.cents[(size_t) i]) || std::abs (scale.cents[(size_t) i]) > sorvane::scala::maxDegreeCents)
                std::abort();
    }
    else if (error.isEmpty())
    {
        // A refusal must come with a message.
        std::abort();
    }

    juce::String loadError;
    torvik::fuzz::processor().loadScale (text, "fuzzed", loadError);
    return 0;
}
