// Patch files (JSON) imported into the parameter tree, and any parsed JSON handed to the patch reader.
#include "FuzzSupport.h"

#include "platform/JsonReader.h"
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

    // The patch reader also takes values that arrive already parsed.
    const auto text = torvik::fuzz::textOf (data, size);
    torvik::fuzz::requireShallowJson (text, sorvane::UserPatches::maxPatchJsonDepth);
    if (size < 4096)
        if (const auto read = sorvane::readJson (text, sorvane::UserPatches::maxPatchJsonDepth); read.error.isEmpty())
            sorvane::UserPatches::applyPatch (read.value, tree);

    for (auto* parameter : torvik::fuzz::processor().getParameters())
        if (! std::isfinite (parameter->getValue()))
            std::abort();
    return 0;
}
