/*
 * Saves patches as XML presets in the presets folder and loads them back into the parameter tree.
 * Saving picks a file that belongs to the patch name, then writes normalised values along with
 * markers for the scales they were saved in. Loading parses the file under size and depth limits,
 * resets the patch parameters, then passes each stored value through migrateValue, which uses
 * those markers to convert older scales. The ID list here is shared with the JSON and pack code,
 * so a change to it affects those formats too.
 */
#include "patches/UserPatches.h"

#include "platform/FileGuards.h"
#include "platform/XmlReader.h"
#include "platform/SafeWrite.h"
#include "patches/SafeNames.h"
#include "platform/AppDataFolder.h"
#include "patches/FileBarLengths.h"

#include <cmath>

namespace sorvane
{
namespace
{
// The scale that "crackle" is saved in. migrateValue divides by a literal 0.4, so the two must
// change together.
constexpr float noiseCeiling = 0.4f;
// migrateValue relies on this count as well, through its test for 6 and its division by 5, the
// highest index of six choices.
constexpr int fileBarChoices = 6;

/** Sets a parameter from a value read from a file; a value that is not a number gives the parameter's default. */
void setFromFile (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.setValueNotifyingHost (std::isfinite (normalised) ? normalised : parameter.getDefaultValue());
}

/** The patch name a preset file holds: its "name" attribute, or its file name when it has none. Empty when the
    file is not a readable preset. */
juce::String storedPatchName (const juce::File& file)
{
    const auto root = UserPatches::readPresetRoot (file);
    if (root == nullptr)
        return {};
    return root->getStringAttribute ("name", file.getFileNameWithoutExtension()).trim();
}
} // namespace

juce::File UserPatches::folder()
{
    return platform::productFolder().getChildFile ("Presets");
}

juce::File UserPatches::presetFile (const juce::String& patchName)
{
    const auto name = patchName.trim();
    const auto stem = safeFileStem (name);
    const auto presets = folder();

    // Names that clean to the same file ("A/B" and "AB") must not overwrite each other: the file is the patch's own
    // when it is free or already holds this patch; otherwise the next numbered name is tried.
    for (int number = 1; number < 1000; ++number)
    {
        const auto file = childFileIn (presets, number == 1 ? stem : stem + " " + juce::String (number), presetExtension);
        // An empty stem ends the search at the first number. Carrying on would turn it into a file
        // named only " 2".
        if (file == juce::File())
            return {};
        if (! file.exists())
            return file;
        // A folder of that name, or a file that cannot be read as a preset, does not match and is
        // passed over, so saving does not overwrite it. Case is ignored: saving "Dawn" reuses the
        // file that holds "dawn".
        if (file.existsAsFile() && storedPatchName (file).equalsIgnoreCase (name))
            return file;
    }
    return {};
}

const std::vector<const char*>& UserPatches::patchParameterIds()
{
    static const std::vector<const char*> ids {
        "wave",         "interval",       "pair",         "gravity",       "tone",          "space",
        "shimmer",      "retrograde",     "retrogradeSolo", "retroBars",   "neutral",       "hull",
        "frame",        "attack",         "release",      "edge",          "absorb",        "level",
        "temperature",  "tempLfoDepth",   "tempLfoRate",  "tempLfoSync",   "lfoDest",       "lfoDepth",
        "lfoRate",      "lfoSync",        "lfo2Dest",     "lfo2Depth",     "lfo2Rate",      "lfo2Sync",
        "lfo3Dest",     "lfo3Depth",      "lfo3Rate",     "lfo3Sync",      "pressureDest",  "pressureAmount",
        "velocityCurve", "velocityToTone", "crackle",     "whispTone",     "whispRelease",  "whispDensity",
        "whispSync",    "gate",           "resonance",    "sampleLevel",   "waveLevel",     "detune",
        "sampleRoot",   "grainMs",        "fileBoost",    "fileRetrig",    "sampleTune",    "muteWave",
        "mutePair",     "muteFile",       "muteNoise",    "biasDrift",     "biasHalo",      "biasGlass",
        "biasTide",     "biasIron",       "biasHollow",   "biasFlare",     "embers",        "fileSync",
        "fileBars",     "glide",          "wander",       "width",         "lfo4Dest",      "lfo4Depth",
        "lfo4Rate",     "lfo4Sync",       "lfoPhase",     "lfo2Phase",     "lfo3Phase",     "lfo4Phase",
        "decay",        "sustain",        "body",         "mono",          "transit",       "transitRate",
        "transitSet",   "transitSync",    "transitBars",  "pitch",         "modWheelDest",  "modWheelAmount",
        "tremoloRate",  "temperament",    "temperRoot",   "lfoShape",      "lfo2Shape",     "lfo3Shape",
        "lfo4Shape",    "envDest",        "envAmount",    "envAttack",     "envDecay",      "envSustain",
        "moonOn",       "moonTime",       "moonFeedback", "moonMix",       "moonPingPong",  "week",
        "orbit",
    };
    // Adding or removing an ID means updating this count. Order matters too: resetPatchParameters
    // and patchValues take the first numPatchable entries by index, so numPatchable must not
    // exceed the size of the list.
    jassert (ids.size() == 109);
    return ids;
}

void UserPatches::resetPatchParameters (Tree& tree)
{
    const auto& ids = patchParameterIds();
    for (int i = 0; i < numPatchable; ++i)
        if (auto* parameter = tree.getParameter (ids[(size_t) i]))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void UserPatches::writeCompatibility (juce::XmlElement& root)
{
    root.setAttribute ("noiseCeiling", (double) noiseCeiling);
    root.setAttribute ("fileBarChoices", fileBarChoices);
}

// Converts a stored value to the current scale, using the markers writeCompatibility puts on the
// root. A root without them is read as four bar choices and a noise ceiling of 1.0. Results that
// are not finite are passed on as they are, and setFromFile turns them into the default.
float UserPatches::migrateValue (const juce::XmlElement& root, const juce::XmlElement& param)
{
    const auto v = param.getDoubleAttribute ("value", 0.0);
    const auto id = param.getStringAttribute ("id");

    if (id == "fileBars")
    {
        const bool hasCount = root.hasAttribute ("fileBarChoices");
        const int n = hasCount ? root.getStringAttribute ("fileBarChoices").getIntValue() : 4;
        // Six choices is the current scale. A count below 2, which includes text that reads as 0,
        // gives no usable scale, so the value is kept as it is.
        if (hasCount && (n == 6 || n < 2))
            return (float) v;

        // Recovers the choice index from the normalised value: with 5 choices, 0.75 gives 4 * 0.75
        // = 3, which is returned as 3 / 5 = 0.6.
        const auto scaled = (float) (n - 1) * (float) v;
        if (! std::isfinite (scaled))
            return scaled;
        // Halves go to the even neighbour; the clamp only keeps the conversion defined for absurd values.
        auto k = (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, scaled));
        // Four choices need their index remapped, not just rescaled, and the index is held to 0..3
        // first.
        if (n == 4)
            k = params::remapFileBarsIndex (juce::jlimit (0, 3, k), 4);
        return (float) k / 5.0f;
    }

    if (id == "crackle")
    {
        const auto c = (float) root.getDoubleAttribute ("noiseCeiling", 1.0);
        // The attribute is written from a float widened to double, so it is compared as a float
        // within a small tolerance.
        if (std::abs (c - noiseCeiling) < 0.000001f)
            return (float) v;
        // Keeps the same real amount under the new ceiling: 0.2 saved with a ceiling of 1.0
        // becomes 0.2 / 0.4 = 0.5. Amounts above 0.4 come out over 1 and are clamped to 1 below.
        const auto scaled = (double) c * v / 0.4;
        if (! std::isfinite (scaled))
            return (float) scaled;
        return (float) juce::jlimit (0.0, 1.0, scaled);
    }

    return (float) v;
}

UserPatches::Written UserPatches::savePreset (const juce::String& patchName, Tree& tree)
{
    const auto name = patchName.trim();
    if (name.isEmpty())
        return { {}, "The patch has no name." };

    const auto file = presetFile (name);
    if (file == juce::File())
        return { {}, "No file name is left for a patch of that name in the presets folder." };

    juce::XmlElement root ("SORVANE");
    root.setAttribute ("name", name);
    // Without these markers migrateValue would take the values for the older scales and convert
    // them on loading.
    writeCompatibility (root);

    for (const auto* id : patchParameterIds())
    {
        if (auto* parameter = tree.getParameter (id))
        {
            auto* element = root.createNewChildElement ("PARAM");
            element->setAttribute ("id", juce::String (id));
            element->setAttribute ("value", (double) parameter->getValue());
        }
    }

    // The bytes the framework's own file writer gives, through a write that never leaves a cut-off file in place.
    const auto text = root.toString();
    if (auto error = writeFileSafely (file, text.toRawUTF8(), text.getNumBytesAsUTF8()); error.isNotEmpty())
        return { {}, error };
    return { file, {} };
}

std::unique_ptr<juce::XmlElement> UserPatches::readPresetRoot (const juce::File& file, juce::String* fault,
                                                               bool* wellFormed)
{
    if (wellFormed != nullptr)
        *wellFormed = false;

    const auto refuse = [fault] (const juce::String& why)
    {
        if (fault != nullptr)
            *fault = why;
        return std::unique_ptr<juce::XmlElement>();
    };

    // A preset may come from anyone: its text goes only to the reader that cannot be led into deep recursion.
    juce::String text;
    if (const auto read = readSmallText (file, UserPatches::maxPresetBytes, text); read != ReadFault::none)
        return refuse (readFaultSentence (read));

    auto read = readXml (text, UserPatches::maxPresetDepth);
    if (read.root == nullptr)
        return refuse ("The file is not a patch. " + read.error);
    // Set before the tag is checked, so a caller can tell broken XML from sound XML that is some
    // other kind of document.
    if (wellFormed != nullptr)
        *wellFormed = true;
    if (! read.root->getTagName().equalsIgnoreCase ("SORVANE"))
        return refuse ("The file is not a TORVIK patch.");
    return std::move (read.root);
}

bool UserPatches::isReadablePreset (const juce::File& file)
{
    return readPresetRoot (file) != nullptr;
}

juce::String UserPatches::presetReadFault (const juce::File& file, bool* wellFormed)
{
    // Stays empty when the file is a readable preset, because readPresetRoot writes a fault only
    // when it refuses.
    juce::String fault;
    readPresetRoot (file, &fault, wellFormed);
    return fault;
}

bool UserPatches::loadPreset (const juce::File& file, Tree& tree)
{
    // The file is read in full before anything is reset, so an unreadable one leaves the current
    // sound untouched.
    const auto root = readPresetRoot (file);
    if (root == nullptr)
        return false;

    // Parameters the preset does not mention, such as those added after it was saved, get their
    // defaults and do not keep values from the previous patch.
    resetPatchParameters (tree);

    for (auto* element : root->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("PARAM"))
            continue;
        // The ID is looked up in the whole tree, not in patchParameterIds, and unknown IDs are
        // ignored. If an ID appears twice, the later element wins.
        if (auto* parameter = tree.getParameter (element->getStringAttribute ("id")))
            setFromFile (*parameter, migrateValue (*root, *element));
    }
    return true;
}
} // namespace sorvane
