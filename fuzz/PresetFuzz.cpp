// Preset files (XML) loaded into the parameter tree.
#include "FuzzSupport.h"

#include "patches/UserPatches.h"

// Each input goes through the XML depth check as text, then through the preset loader as a file.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    torvik::fuzz::requireShallowXml (torvik::fuzz::textOf (data, size), sorvane::UserPatches::maxPresetDepth);

    const auto file = torvik::fuzz::scratchFile (data, size, ".torvikpreset");
    // The processor outlives the input, so parameters set here carry into the next one.
    sorvane::UserPatches::loadPreset (file, torvik::fuzz::processor().parameters);
    return 0;
}
