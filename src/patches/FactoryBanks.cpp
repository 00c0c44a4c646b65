/*
 * Joins the embedded JSON banks into one flat list of factory patches and serves names, categories
 * and parameter values from it by index. The list is built on the first request and kept for the
 * life of the process. Lookups pass through one bounds check that gives null past the end, which
 * callers turn into an empty result or false.
 */
#include "patches/UserPatches.h"

// The banks are embedded files, found through the one lookup of every embedded file: this is all patches/ takes
// from sky/.
#include "sky/Resources.h"

namespace sorvane
{
namespace
{
UserPatches::FactoryPatches loadFactoryBanks()
{
    UserPatches::FactoryPatches factory;

    for (const auto* fileName : { "factory.json", "factory-2.json", "factory-3.json" })
    {
        const auto text = resourceText (fileName);
        // A bank that is empty, does not parse or holds no patches is passed over without a start
        // entry, so the patches of later banks take lower indices.
        if (text.isEmpty())
            continue;

        juce::var root;
        if (juce::JSON::parse (text, root).failed())
            continue;

        const auto* patches = root.getProperty ("patches", {}).getArray();
        if (patches == nullptr || patches->isEmpty())
            continue;

        // Taken before the append, so it is the index of the bank's first patch: banks of 40 and
        // 30 patches start at 0 and 40.
        factory.bankStarts.push_back (factory.patches.size());
        factory.patches.addArray (*patches);
    }
    return factory;
}

const juce::var* factoryPatch (unsigned int index)
{
    const auto& patches = UserPatches::factoryPatches().patches;
    if (index >= (unsigned int) patches.size())
        return nullptr;
    return &patches.getReference ((int) index);
}
} // namespace

const UserPatches::FactoryPatches& UserPatches::factoryPatches()
{
    // A function-local static is initialised once even if threads arrive together, and pointers
    // into it stay good after the call.
    static const FactoryPatches factory = loadFactoryBanks();
    return factory;
}

juce::String UserPatches::factoryName (unsigned int index)
{
    if (const auto* patch = factoryPatch (index))
        return patch->getProperty ("name", {}).toString();
    return {};
}

juce::String UserPatches::factoryCategory (unsigned int index)
{
    if (const auto* patch = factoryPatch (index))
        return patch->getProperty ("category", {}).toString();
    return {};
}

juce::String UserPatches::factoryProgramName (unsigned int index)
{
    if (factoryPatch (index) == nullptr)
        return {};

    const auto category = factoryCategory (index);
    // Numbers count from 1 with at least two digits: index 0 with category "Bass" and name "Deep"
    // gives "01  Bass Deep", and without a category "01  Deep".
    return juce::String (index + 1).paddedLeft ('0', 2) + "  " + (category.isNotEmpty() ? category + " " : juce::String())
           + factoryName (index);
}

bool UserPatches::applyFactoryPatch (unsigned int index, Tree& tree)
{
    // Checked here because the value list is empty for a bad index, which would not tell the
    // caller that there was no patch.
    if (factoryPatch (index) == nullptr)
        return false;

    // Each parameter once, at its final value: a host sees no passing default before the patch's own value.
    setPatchValues (factoryPatchValues (index, tree));
    return true;
}

std::vector<UserPatches::PatchValue> UserPatches::factoryPatchValues (unsigned int index, Tree& tree)
{
    const auto* patch = factoryPatch (index);
    return patch != nullptr ? patchValues (*patch, tree) : std::vector<PatchValue>();
}
} // namespace sorvane
