// Patch files (JSON) imported into the parameter tree, and any parsed JSON handed to the patch reader.
#include "FuzzSupport.h"

#include "platform/FileGuards.h"
#include "patches/UserPatches.h"

#include <cmath>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& tree = torvik::fuzz::processor().parameters;

    const auto file = torvik::fuzz::scratchFile (data, size, ".json");
    int count = -1;
    const auto applied = sorvane::UserPatches::importFile (file, tree, count);
    if (count != 0 || (applied != 0 && applied != 1))
        std::abort();

    // The patch reader also takes values that arrive already parsed; the text is kept shallow for the parser's sake.
    if (size < 4096)
    {
        juce::var parsed;
        const auto text = torvik::fuzz::textOf (data, size);
        if (sorvane::jsonNestingDepth (text, 64) <= 64 && juce::JSON::parse (text, parsed).wasOk())
            sorvane::UserPatches::applyPatch (parsed, tree);
    }

    for (auto* parameter : torvik::fuzz::processor().getParameters())
        if (! std::isfinite (parameter->getValue()))
            std::abort();
    return 0;
}
