#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "patches/Library.h"
#include "patches/Manifest.h"
#include "platform/FileWorker.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace sorvane
{
/** The extension of a user patch's file in the presets folder and in a pack. */
inline const juce::String presetExtension { ".torvikpreset" };

/** The product's patch library: the presets folder, the preset file, patch JSON, the factory banks. Static members
    only. Everything that touches files or the parameter tree runs on the message thread. */
class UserPatches
{
public:
    UserPatches() = delete;

    using Tree = juce::AudioProcessorValueTreeState;

    //==================================================================================================================
    // Presets folder and preset files

    /** The folder "Presets" inside the product folder. Looked up on every call, never created here. Any thread. */
    static juce::File folder();

    /** The file a patch of this name is saved to: the cleaned name plus ".torvikpreset", always a direct child of
        the presets folder. When that file already holds a different patch, the first free (or same-patch) name of
        "<name> 2", "<name> 3" ... is used instead, so no save silently replaces another patch. An empty File when
        the name cleans to nothing. Message thread. */
    static juce::File presetFile (const juce::String& patchName);

    /** The 109 patch parameter IDs: the 107 patchable ones, then "week" and "orbit". Built once; any thread. */
    static const std::vector<const char*>& patchParameterIds();

    /** How many entries at the front of patchParameterIds() are reset to their defaults before a patch applies. */
    static constexpr int numPatchable = 107;

    /** Sets the 107 patchable parameters (not "week", not "orbit") to their defaults with host notification. */
    static void resetPatchParameters (Tree& tree);

    /** Stamps the crackle scale and the "fileBars" list length this build writes onto a preset's root element. */
    static void writeCompatibility (juce::XmlElement& root);

    /** The normalised value to apply for one "PARAM" element, converting values written by older builds. */
    static float migrateValue (const juce::XmlElement& root, const juce::XmlElement& param);

    /** The outcome of writing a file: the file written, or an empty File and a whole sentence saying why nothing
        was (any file that was there before is then left as it was). True when the file was written. */
    struct Written
    {
        juce::File file;
        juce::String error;

        explicit operator bool() const { return error.isEmpty() && file != juce::File(); }
    };

    /** Saves the tree's patch as a preset named after the trimmed name, into the file presetFile gives (which may be a
        numbered one). The file is replaced safely: a failed write leaves it as it was. Message thread. */
    static Written savePreset (const juce::String& patchName, Tree& tree);

    /** Whether loadPreset would take the file: an existing preset within the size and nesting limits, XML with the
        root "SORVANE". Reads the file; changes nothing. Message thread. */
    static bool isReadablePreset (const juce::File& file);

    /** The root element of a readable preset file: an ordinary file within maxPresetBytes, well-formed XML nesting at
        most maxPresetDepth deep, root "SORVANE". Null otherwise, with a whole sentence saying why put into fault when
        one is given; wellFormed (when given) says whether the file was read and parsed as XML, whatever its root.
        Message thread. */
    static std::unique_ptr<juce::XmlElement> readPresetRoot (const juce::File& file, juce::String* fault = nullptr,
                                                             bool* wellFormed = nullptr);

    /** Why loadPreset would refuse the file, as a whole sentence ("The file could not be found."); empty when it
        would take it. wellFormed (when given) is set to whether the file was read and is well-formed XML, so that a
        refused file can be told apart as another kind of XML rather than a damaged or unreadable one. Reads the file;
        changes nothing. Message thread. */
    static juce::String presetReadFault (const juce::File& file, bool* wellFormed = nullptr);

    /** No preset this instrument writes comes near these; larger or deeper preset files are not read at all. */
    static constexpr juce::int64 maxPresetBytes = 1 << 20;
    static constexpr int maxPresetDepth = 8;

    /** Loads a preset file into the tree; false (tree untouched) for a missing file, non-XML or a wrong root tag. */
    static bool loadPreset (const juce::File& file, Tree& tree);

    //==================================================================================================================
    // Patch JSON

    /** How a patch or pack stores a parameter at a normalised value: switches and choices as their texts, other
        parameters as numbers in their units, snapped to their steps. */
    static juce::var storedValue (const juce::RangedAudioParameter& parameter, float normalised);

    /** The patch object "sorvane-patch" of the tree's current patch list. */
    static juce::var patchToVar (const juce::String& patchName, Tree& tree);

    /** Puts a patch object into the tree: sets the values patchValues gives (the patchable parameters it leaves out
        at their defaults), each parameter once. A patch without a "parameters" object changes nothing. */
    static void applyPatch (const juce::var& patch, Tree& tree);

    /** Applies a "sorvane-patch" file. Returns 1 when a patch was applied, else 0 (tree untouched); count is set
        to 0. Files larger than maxImportBytes are refused unread, and texts nested deeper than maxPatchJsonDepth as
        they are read. error (when given) is set to a whole sentence saying why a file could not be read or parsed;
        it is left empty for a readable JSON file that is simply no patch. */
    static int importFile (const juce::File& file, Tree& tree, int& count, juce::String* error = nullptr);

    /** The largest patch file importFile reads, in bytes. */
    static constexpr juce::int64 maxImportBytes = 1 << 20;

    /** A real patch nests two levels (the patch, its "parameters"); a bank four. Nothing legitimate goes deeper. */
    static constexpr int maxPatchJsonDepth = 8;

    //==================================================================================================================
    // Factory banks and host programs

    /** The three embedded banks as one flat list. */
    struct FactoryPatches
    {
        juce::Array<juce::var> patches;
        std::vector<int> bankStarts;
    };

    /** The factory list, read from the embedded banks on first use. Any thread. */
    static const FactoryPatches& factoryPatches();

    /** The "name" of factory patch index; empty out of range. */
    static juce::String factoryName (unsigned int index);

    /** The two-letter "category" of factory patch index; empty when it has none or out of range. */
    static juce::String factoryCategory (unsigned int index);

    /** The host's program name: "01  BS Name" (number padded to two digits, two blanks, category and a blank when
        there is one, the name). Empty out of range. */
    static juce::String factoryProgramName (unsigned int index);

    /** Resets the patchable parameters and applies factory patch index; false (tree untouched) out of range. Each
        parameter is set once, to the value factoryPatchValues gives it. */
    static bool applyFactoryPatch (unsigned int index, Tree& tree);

    /** One parameter's value in a patch about to be applied, normalised. */
    struct PatchValue
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;
    };

    /** What applying the patch object leaves, without applying it: every patchable parameter at the patch's value
        or its default, then every other parameter the patch names, one entry per parameter. A patch without a
        "parameters" object leaves the patchable parameters at their defaults. Reads only. */
    static std::vector<PatchValue> patchValues (const juce::var& patch, Tree& tree);

    /** patchValues of factory patch index; empty out of range. */
    static std::vector<PatchValue> factoryPatchValues (unsigned int index, Tree& tree);

    /** Sets the values in order, each with host notification. */
    static void setPatchValues (const std::vector<PatchValue>& values);

    //==================================================================================================================
    // Packs, the library, favourites and one-time migrations (UserPatchPacks.cpp, Favourites.cpp,
    // Migrations.cpp)

    /** Names inside the presets folder that no pack folder may take: the favourites file and the migration folder. */
    static const juce::StringArray& reservedNames();

    /** One pack entry {"name", "parameters"} from a preset's root element, values as stored (no migration);
        switches and choices as their texts, other parameters as numbers in their units. */
    static juce::var presetToVar (const juce::XmlElement& root, const juce::String& patchName, Tree& tree);

    /** The user's loose preset files as the library lists them (mirrow::presets::listPresets of library(): hidden
        files and slot presets left out, in natural order ignoring case): the patches an export counts and writes. */
    static std::vector<juce::File> userPresets();

    /** Writes every readable user preset into one pack file, safely; count is the number of patches found. Nothing
        is written, and the outcome says why in a sentence, when there are none, more than a pack may hold (known
        from the folder's listing, before any preset is read), or the write failed (a file already there is then left as it was). progress (when given) counts the presets read;
        a stop asked for before the pack is written ends the export with nothing written and
        cancelledExportSentence. The tree's parameters are only asked for their value texts. Message thread or the
        file worker. */
    static Written exportPack (const juce::File& file, const mirrow::presets::Manifest& manifest, Tree& tree,
                               int& count, FileWorker::Progress* progress = nullptr);

    /** The sentence that refuses a pack of count patches, more than a pack may hold. */
    static juce::String tooManyForAPackSentence (int count);

    /** The outcome's error of an export stopped part-way. */
    static constexpr const char* cancelledExportSentence = "Nothing was exported: you stopped it, and any file that "
                                                           "was there is as it was.";

    /** Installs a pack or bank file as a new pack folder of presets. Returns the folder, or an empty File with a
        whole-sentence error and nothing left behind. The tree is read, never changed: its parameters are only asked
        for their value texts. progress as mirrow::presets::installPack takes it. Message thread or the file
        worker. */
    static juce::File installPack (const juce::File& file, Tree& tree, int& count, juce::String& error,
                                   FileWorker::Progress* progress = nullptr);

    /** The preset root element for one pack entry, named name; unknown value texts and non-numbers give defaults. */
    static std::unique_ptr<juce::XmlElement> varToPreset (const juce::var& entry, const juce::String& patchName,
                                                          Tree& tree);

    /** The product's library: the presets folder, "*.torvikpreset", slot presets skipped. */
    static mirrow::presets::Library library();

    /** The starred keys, read from "favourites.txt" on first use. Message thread. */
    static std::set<juce::String>& favourites();

    /** Whether key (not empty) is starred. Message thread. */
    static bool isStarred (const juce::String& key);

    /** Reads "favourites.txt" again into favourites(), remembering whether it could be read. Message thread. */
    static void reloadFavourites();

    /** When the favourites file could not be read, a whole sentence that says so and why, given once: later calls
        return empty until a fresh read fails again after one that succeeded. Before it is given the file is read
        again, so one mended since is taken quietly. Empty when the file was read or there is none. Message thread. */
    static juce::String takeFavouritesFault();

    /** Stars or unstars key and saves. Returns empty when saved; otherwise a whole sentence saying why, and the stars
        stay as they were: an empty key or one holding a line break is not starred, and a failed save undoes the
        toggle. A favourites file that could not be read before is read again first, so one mended or removed since
        takes stars again. Message thread. */
    static juce::String toggleStar (const juce::String& key);

    /** Writes the starred keys to "favourites.txt", safely. Returns empty when saved; otherwise a whole sentence
        saying why not. A favourites file that exists but could not be read (unreadable, not a regular file, too
        large) is never written over. Message thread. */
    static juce::String saveFavourites();

    /** The favourites file: "favourites.txt" in the presets folder. */
    static juce::File favouritesFile();

    /** Copies presets and the skin setting of the first older product folder that exists, once: migrateOldPresets,
        then migrateOldSkin. applySkin (when set) is given a copied skin name. Message thread. */
    static void migrateOldFolders (const std::function<void (const juce::String&)>& applySkin = {});

    /** The first older product's folder that exists ("HAVERIN", then "SORVANE", beside the product folder); an
        empty File when there is none. Any thread. */
    static juce::File oldProductFolder();

    /** Whether migrateOldPresets has anything to do: an older product's presets folder, and no presets folder of
        ours yet or one whose copy did not finish. Message thread. */
    static bool hasOldPresetsToCopy();

    /** Copies the presets of the first older product folder that exists into the presets folder (copyOldPresets),
        counting them in progress when given. Returns the number copied. The file worker, or the message thread. */
    static int migrateOldPresets (FileWorker::Progress* progress = nullptr);

    /** Copies the skin setting of the first older product folder that exists when there is none of ours, and gives
        the copied name to applySkin (when set). The thread constructing the processor. */
    static void migrateOldSkin (const std::function<void (const juce::String&)>& applySkin);

    /** Copies the old presets matching wildcard (patterns joined by ";") into newFolder as ".torvikpreset" files,
        only into a newFolder that does not exist yet; never replaces a file. Copies that fail (a full disk) are noted
        in newFolder and made at a later call, as long as nothing of their names is there by then; nothing else is
        ever copied into a folder that exists, so a copied preset the user deleted stays deleted. progress (when
        given) counts the presets tried; a stop asked for part-way leaves the rest noted for a later call. Returns the
        number copied. The file worker, or the message thread. */
    static int copyOldPresets (const juce::File& oldFolder, const juce::File& newFolder, const juce::String& wildcard,
                               FileWorker::Progress* progress = nullptr);

    /** Moves the slot presets "slot-01" .. "slot-64" to named presets, or into "Superseded" when they have no name or
        a factory patch's name. Never replaces a file. Returns the number of slot files handled. */
    static int migrateSlots (const std::function<bool (const juce::String&)>& isFactoryName);
};
} // namespace sorvane
