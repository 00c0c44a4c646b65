#pragma once

#include "patches/PackFile.h"
#include "platform/FileWorker.h"

#include <functional>

namespace mirrow::presets
{
/** Writes one patch entry of a pack as a preset file at target; empty when the file was written, otherwise a whole
    sentence saying why not. */
using PresetWriter = std::function<juce::String (const juce::var& entry, const juce::File& target)>;

/** The folder name of a pack: the name cleaned to a legal, visible file name (no control characters, no leading
    dots, blanks or "~"); "Pack" when nothing is left. Any thread. */
juce::String packFolderName (const juce::String& name);

/** The first of parent/base, parent/(base + " 2") ... that does not exist, base being packFolderName (name). Names in
    reserved count as taken. Always a direct child of parent. Message thread. */
juce::File uniqueFolder (const juce::File& parent, const juce::String& name, const juce::StringArray& reserved = {});

/** The first of folder/(base + extension), folder/(base + " 2" + extension) ... that does not exist, base being the
    name cleaned as by packFolderName, or "untitled" when that leaves nothing. Message thread. */
juce::File uniquePresetFile (const juce::File& folder, const juce::String& name, const juce::String& extension);

/** Writes folder/"pack.json": "format" "wendmark-pack-folder", "version" 1 and "pack" the manifest, through a
    temporary file that then replaces the target. Empty when written, otherwise a whole sentence saying why not.
    Message thread. */
juce::String writeFolderManifest (const juce::File& folder, const Manifest& manifest);

/** Installs a read pack as a new folder inside presetsFolder: one preset file per entry (named after the entry's
    "name", duplicates numbered " 2", " 3" ...) and "pack.json". Returns the folder, or an empty File when nothing
    was installed; then no folder is left behind and error (when given) holds a whole sentence. A file that could
    not be written ends the install that way: a pack is installed whole or not at all. The pack is written into a
    hidden folder that no listing shows and moved into place by one rename once it is complete, so an install that
    is killed part-way leaves only that hidden folder, which a later install or start removes. The presets reach the
    disk together, by one sync of the file system before the rename (a writer may leave its files unsynced), and the
    rename by a sync of presetsFolder after it. count is the number of presets written. Names in reserved are never
    taken by the pack's folder. progress (when given) counts the presets written; a stop asked for before the rename
    removes the hidden folder and ends the install with nothing installed and cancelledSentence as the error.
    Message thread or the file worker. */
juce::File installPack (const juce::File& presetsFolder, const PackFile& packFile, const juce::String& extension,
                        const PresetWriter& writer, int& count, juce::String* error = nullptr,
                        const juce::StringArray& reserved = {}, sorvane::FileWorker::Progress* progress = nullptr);

/** The error of an install stopped part-way. */
inline const char* const cancelledInstallSentence = "The pack was not installed: you stopped it, and nothing was left.";

/** Removes the hidden folders that installs killed part-way left in presetsFolder: only folders of the install's own
    hidden name pattern, and only those of processes that are no longer running. Message thread, or the thread that
    constructs the processor. */
void removeUnfinishedInstalls (const juce::File& presetsFolder);
} // namespace mirrow::presets
