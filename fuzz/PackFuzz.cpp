// Pack and bank files installed into the presets folder, and the "pack.json" manifest of a pack folder.
#include "FuzzSupport.h"

#include "patches/Library.h"
#include "patches/PackFile.h"
#include "patches/UserPatches.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = torvik::fuzz::textOf (data, size);
    torvik::fuzz::requireShallowJson (text, mirrow::presets::maxPackDepth);
    torvik::fuzz::requireShallowJson (text, mirrow::presets::maxFolderManifestDepth);

    const auto file = torvik::fuzz::scratchFile (data, size, ".json");
    auto& tree = torvik::fuzz::processor().parameters;
    const auto presets = sorvane::UserPatches::folder();

    int count = -1;
    juce::String error;
    const auto folder = sorvane::UserPatches::installPack (file, tree, count, error);
    if (folder != juce::File())
    {
        // Whatever names the pack holds, everything it wrote stays in one new folder inside the presets folder.
        if (folder.getParentDirectory() != presets || count < 1 || error.isNotEmpty())
            std::abort();
        for (const auto& written : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (! written.isAChildOf (folder))
                std::abort();
        mirrow::presets::readPackManifest (folder);
        folder.deleteRecursively();
    }
    else if (error.isEmpty())
    {
        std::abort();
    }

    // The same bytes as a pack folder's manifest.
    auto manifestFolder = presets.getChildFile ("fuzzed-manifest");
    manifestFolder.createDirectory();
    manifestFolder.getChildFile ("pack.json").replaceWithData (data, size);
    mirrow::presets::readPackManifest (manifestFolder);
    return 0;
}
