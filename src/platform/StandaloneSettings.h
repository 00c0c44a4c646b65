#pragma once

#include "platform/Base64Block.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sorvane::standalone
{
/** The Standalone keeps its audio and MIDI devices, its window's place and the sound it last played in one settings
    file (~/.config/TORVIK.settings) in the framework's format: a PROPERTIES root holding one VALUE a setting, its
    text in "val", or as a child element when it is XML. The functions here read and write that file for the
    Standalone (see SettingsFile) through the same guards as every other file from outside. The framework then
    decodes two of the values once more from memory: the device setup as XML, the sound as a base-64 block it sizes
    from the count written in front of it; both are checked here as the very strings it is given. */

/** The smallest limit on the settings file read: what every earlier build read. The Standalone's own limit (see
    plugin/LargestState) is the larger of this and the file that holds the largest state the instrument writes. */
inline constexpr juce::int64 settingsLimitFloor = juce::int64 (256) << 20;

/** The bytes of a settings file beyond its sound's text: the markup, the device setup, the window's place and the
    last state file's path, with room to spare. */
inline constexpr juce::int64 settingsBytesBesideTheSound = juce::int64 (1) << 20;

/** The largest settings file the Standalone writes when the sound's state is stateBytes long: the state as the
    framework's base-64 block and the rest of the file. */
constexpr juce::int64 settingsBytesHolding (juce::int64 stateBytes)
{
    return base64BlockChars (stateBytes) + settingsBytesBesideTheSound;
}

/** How deeply a settings file, and the XML text of any one value, may nest (the root is 1). The framework writes
    three levels: the file, a value, and the device setup with its MIDI devices. */
inline constexpr int maximumSettingsDepth = 16;

/** The most entries a settings file may hold. The Standalone writes six; the framework looks each name up in a list
    as it reads them, which costs time in the square of their number. */
inline constexpr int maximumSettingsValues = 256;

/** The most copying the framework's parser may do for the character references in attribute values, in bytes. It
    grows a value by exactly what each reference adds, so a value costs its references times its length: a megabyte
    of "&lt;" keeps it busy for seconds. The sum, over every attribute value of the file and of the values it parses
    again, stays below this, a few tens of milliseconds. */
inline constexpr std::uint64_t maximumReferenceWork = std::uint64_t (1) << 30;

/** The names of the values the framework decodes: the device setup (XML) and the sound (a base-64 block). */
inline constexpr const char* audioSetupName = "audioSetup";
inline constexpr const char* filterStateName = "filterState";

/** The references times the length in bytes of each quoted attribute value of an XML text, summed: what the
    framework's parser spends on them. Meaningful for well-formed text (see readXml); linear. Any thread. */
std::uint64_t attributeReferenceWork (const juce::String& text);

/** What reading a settings text gave: its values in the order the file holds them, or why it cannot be read. */
struct SettingsRead
{
    /** Names in their letter case, as the framework's settings file keeps them. */
    juce::StringPairArray values { false };
    /** Whole sentences; empty when the values were read. */
    juce::String problem;
};

/** Reads a settings text as the framework's settings file reads it, into the values it holds: a VALUE's first child
    element as single-line text, else its "val" attribute; a later VALUE of a name replaces an earlier one; a VALUE
    without a name is passed over. The text is refused, and no values are returned, unless it is well-formed XML
    within maximumSettingsDepth whose root is PROPERTIES with at most maximumSettingsValues entries, every value the
    framework would parse as XML (one starting with "<") reads within maximumSettingsDepth, "filterState" is empty
    or a whole base-64 block (see base64BlockSize), and the references of all of it stay within
    maximumReferenceWork. Any thread. */
SettingsRead readSettingsText (const juce::String& text);

/** readSettingsText's problem alone. Any thread. */
juce::String settingsTextProblem (const juce::String& text);

/** readSettingsText for the file: no values and no problem when nothing is there or the file is empty (the
    Standalone then starts afresh); a problem also when it is not a regular file (a named pipe, a device, a folder or
    a link to one), cannot be read or is over maximumBytes, none of which is opened or read whole. Bytes that are
    not UTF-8 read as textFromBytes reads them. Any thread. */
SettingsRead readSettingsFile (const juce::File& file, juce::int64 maximumBytes);

/** readSettingsFile's problem alone. Any thread. */
juce::String settingsFileProblem (const juce::File& file, juce::int64 maximumBytes);

/** The settings file's text for the values, as the framework's settings file writes it (its header, two spaces of
    indent a level, CR LF line ends), so that every build reads it. A value is written as a child element when it is
    XML that reads back as exactly the same text (the device setup), else in "val". Any thread. */
juce::String settingsText (const juce::StringPairArray& values);

/** Renames file (whatever is at its path: a file, a link, a named pipe, a folder) beside itself as
    "<name>.unreadable", or "<name>.unreadable-2" and on when that is taken; nothing is ever written over, and the
    thing moved is not opened. Returns its new path, or File() when it could not be moved. Any thread. */
juce::File moveAside (const juce::File& file);

/** What the user is told when the settings file was refused: which file, why (problem), where it went (aside, or
    File() when it could not be moved) and that the Standalone started with fresh settings. Whole sentences. */
juce::String refusedSettingsMessage (const juce::File& file, const juce::String& problem, const juce::File& aside);
} // namespace sorvane::standalone
