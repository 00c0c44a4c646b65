#pragma once

#include <juce_core/juce_core.h>

namespace sorvane::settings
{
/** The one-line setting files in the product folder (~/.config/TORVIK). Each is read when needed and written only
    when the user changes the choice; a missing folder or file gives the default. A write that fails leaves the file as
    it was and returns a whole sentence saying why (empty when written), for the caller to tell the user.
    Message thread, or the host's thread while it constructs a processor or restores a project. */

/** A setting file holds one short line; a larger file is not one of ours and is not read. */
inline constexpr juce::int64 maximumSettingBytes = 4096;

/** "hints.txt". */
juce::File hintsFile();

/** Whether hover hints are shown: true unless "hints.txt" exists and its trimmed text is exactly "off". */
bool hintsOn();

/** Writes "on" or "off" into "hints.txt"; empty, or why it could not be written. */
juce::String setHintsOn (bool on);

/** "controller.txt". */
juce::File controllerFile();

/** The trimmed text of "controller.txt": the name of the controller profile new instances choose; empty when the
    file is missing or is a folder. Empty or "none" chooses none. */
juce::String defaultControllerProfile();

/** Writes name into "controller.txt"; empty, or why it could not be written. */
juce::String setDefaultControllerProfile (const juce::String& name);

/** "skin.txt". */
juce::File skinFile();

/** The trimmed text of "skin.txt"; empty when the file is missing or is a folder. */
juce::String savedSkinName();

/** Writes a skin name into "skin.txt"; empty, or why it could not be written. */
juce::String saveSkinName (const juce::String& name);

/** Replaces the whole of file with text, UTF-8 without a byte-order mark and with CR LF line ends: the text is
    written to a temporary file beside it, which then takes its place. Missing folders above the file are created
    first. Returns false when the file could not be written (it is then left as it was). */
bool replaceWithText (const juce::File& file, const juce::String& text);
} // namespace sorvane::settings
