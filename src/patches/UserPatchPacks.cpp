#include "patches/UserPatches.h"

#include "platform/CountText.h"
#include "platform/MakeFolder.h"
#include "platform/SafeWrite.h"
#include "patches/PackFile.h"
#include "patches/PackInstall.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sorvane
{
namespace
{
bool isSlotPreset (const juce::File& file)
{
    return file.getFileNameWithoutExtension().startsWith ("slot-");
}

/** A number from a pack in the parameter's units, as a normalised value; the default when it is not finite. */
float normalisedFromNumber (const juce::RangedAudioParameter& parameter, double number)
{
    const auto real = (float) number;
    if (! std::isfinite (real))
        return parameter.getDefaultValue();

    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (real));
}
} // namespace

const juce::StringArray& UserPatches::reservedNames()
{
    static const juce::StringArray names { "favourites.txt", "Superseded" };
    return names;
}

juce::String UserPatches::tooManyForAPackSentence (int count)
{
    return "A pack holds at most " + countText (mirrow::presets::maxPackPatches) + " patches, and you have "
           + countText (count) + ".";
}

mirrow::presets::Library UserPatches::library()
{
    return { folder(), "*" + presetExtension, isSlotPreset };
}

juce::var UserPatches::presetToVar (const juce::XmlElement& root, const juce::String& patchName, Tree& tree)
{
    // The first element of any tag carrying each ID, found in one pass.
    std::map<juce::String, const juce::XmlElement*> byId;
    for (const auto* element : root.getChildIterator())
        byId.try_emplace (element->getStringAttribute ("id"), element);

    auto* values = new juce::DynamicObject();
    const juce::var parameters (values);

    for (const auto* id : patchParameterIds())
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr)
            continue;

        const auto found = byId.find (juce::String (id));
        const auto* element = found != byId.end() ? found->second : nullptr;
        const bool weekOrOrbit = juce::String (id) == "week" || juce::String (id) == "orbit";
        if (element == nullptr && weekOrOrbit)
            continue;

        auto value = element != nullptr ? (float) element->getDoubleAttribute ("value", 0.0) : parameter->getDefaultValue();
        if (! std::isfinite (value))
            value = parameter->getDefaultValue();

        values->setProperty (id, storedValue (*parameter, value));
    }

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", patchName);
    entry->setProperty ("parameters", parameters);
    return juce::var (entry);
}

std::vector<juce::File> UserPatches::userPresets()
{
    // The library's own listing: a pack holds exactly the patches the browser shows as the musician's own.
    return mirrow::presets::listPresets (library(), folder());
}

UserPatches::Written UserPatches::exportPack (const juce::File& file, const mirrow::presets::Manifest& manifest,
                                              Tree& tree, int& count, FileWorker::Progress* progress)
{
    // The limit is known from the folder's listing: a pack larger than any install accepts would only fail on the
    // other side, and is refused before a single preset is read.
    const auto presets = userPresets();
    if (presets.size() > (size_t) mirrow::presets::maxPackPatches)
    {
        count = (int) presets.size();
        return { {}, tooManyForAPackSentence (count) };
    }
    if (progress != nullptr)
        progress->begin ((int) presets.size());

    juce::Array<juce::var> entries;
    for (const auto& preset : presets)
    {
        // Stopped before the pack is written, the export leaves any file at its place as it was.
        if (progress != nullptr)
        {
            if (progress->stopRequested())
            {
                count = 0;
                return { {}, cancelledExportSentence };
            }
            progress->advance();
        }
        if (const auto root = UserPatches::readPresetRoot (preset))
            entries.add (presetToVar (*root, preset.getFileNameWithoutExtension(), tree));
    }

    count = entries.size();

    if (entries.isEmpty())
        return { {}, "There are no saved patches to put in a pack." };

    const auto text = juce::JSON::toString (mirrow::presets::packToVar ("TORVIK", manifest, entries), false, 15);
    // The line offers a stop until the end: one asked for while the text was made is heard before the file is.
    if (progress != nullptr && progress->stopRequested())
    {
        count = 0;
        return { {}, cancelledExportSentence };
    }
    if (const auto error = writeTextSafely (file, text); error.isNotEmpty())
        return { {}, notWrittenSentence ("The pack could not be written to " + file.getFullPathName(), error) };
    return { file, {} };
}

std::unique_ptr<juce::XmlElement> UserPatches::varToPreset (const juce::var& entry, const juce::String& patchName,
                                                            Tree& tree)
{
    auto root = std::make_unique<juce::XmlElement> ("SORVANE");
    root->setAttribute ("name", patchName);
    writeCompatibility (*root);

    auto parameters = entry.getProperty ("parameters", {});
    if (! parameters.isObject() || parameters.isArray())
        parameters = juce::var();

    for (const auto* id : patchParameterIds())
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr)
            continue;

        const auto v = parameters.getProperty (juce::Identifier (id), {});
        const bool weekOrOrbit = juce::String (id) == "week" || juce::String (id) == "orbit";
        if (weekOrOrbit && (v.isVoid() || v.isUndefined()))
            continue;

        auto value = parameter->getDefaultValue();
        if (v.isString())
        {
            const auto text = v.toString().trim();
            const auto f = parameter->getValueForText (text);
            if (std::isfinite (f) && parameter->getText (f, 64).equalsIgnoreCase (text))
                value = f;
        }
        else if (v.isInt() || v.isInt64() || v.isDouble())
        {
            value = normalisedFromNumber (*parameter, (double) v);
        }

        auto* element = root->createNewChildElement ("PARAM");
        element->setAttribute ("id", juce::String (id));
        element->setAttribute ("value", (double) juce::jlimit (0.0f, 1.0f, value));
    }
    return root;
}

juce::File UserPatches::installPack (const juce::File& file, Tree& tree, int& count, juce::String& error,
                                    FileWorker::Progress* progress)
{
    count = 0;
    error = {};

    const auto pack = mirrow::presets::readPack (file, { "TORVIK", "HAVERIN", "SORVANE" }, { "sorvane-bank" });
    if (! pack.ok)
    {
        error = pack.error;
        return {};
    }

    // Made level by level: the message thread may be making the product's folder at the same moment.
    const auto presetsFolder = folder();
    platform::makeFolder (presetsFolder);

    // The bytes the framework's own file writer gives, through a write that never leaves a cut-off file in place.
    // They reach the disk all together, by the install's one sync before the pack's folder takes its place.
    const auto writer = [&tree] (const juce::var& entry, const juce::File& target)
    {
        const auto text = varToPreset (entry, target.getFileNameWithoutExtension(), tree)->toString();
        return writeFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), Durability::later);
    };
    return mirrow::presets::installPack (presetsFolder, pack, presetExtension, writer, count, &error, reservedNames(),
                                         progress);
}
} // namespace sorvane
