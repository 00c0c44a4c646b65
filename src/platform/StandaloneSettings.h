#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sorvane::standalone
{
/** The Standalone keeps its audio and MIDI devices, its window's place and the sound it last played in one settings
    file (~/.config/TORVIK.settings), which the framework reads with its own recursive XML parser and whose values it
    decodes once more: the device setup as XML, the sound as a base-64 block it sizes from the count written in front
    of it. The functions here look at that file first, so that the framework is only ever given one it can read in
    bounded time and memory: the Standalone's application moves any other aside before the framework opens it.

    The framework reads what is looked at here once more; both read the same bytes the same way (UTF-16 only after
    its byte-order mark, else UTF-8, a UTF-8 mark skipped), and every character the XML structure is made of is ASCII,
    which both decode alike. */

/** The largest settings file read. The biggest one the Standalone writes holds its sound with the longest take the
    instrument keeps (thirty seconds of stereo 16-bit audio at 768 kHz, about 92 MB) in base-64 text inside the
    state, itself in base-64 text: about 164 MB. */
inline constexpr juce::int64 maximumSettingsBytes = juce::int64 (256) << 20;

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

/** Why a settings text cannot be given to the framework, in whole sentences; empty when it can. It can when it is
    well-formed XML within maximumSettingsDepth whose root is PROPERTIES with at most maximumSettingsValues entries,
    when every value the framework would parse as XML (one starting with "<") reads within maximumSettingsDepth,
    when "filterState" is empty or a whole base-64 block (see base64BlockSize), and when the references of all of it
    stay within maximumReferenceWork. The values are taken as the framework takes them: a VALUE's first child element
    as single-line text, else its "val" attribute. Any thread. */
juce::String settingsTextProblem (const juce::String& text);

/** settingsTextProblem for the file: empty when nothing is there or the file is empty (the framework then starts
    afresh) or when its text passes; otherwise why not, also when it is not a regular file (a named pipe, a device, a
    folder or a link to one), cannot be read or is over maximumSettingsBytes, none of which is opened or read whole.
    Any thread. */
juce::String settingsFileProblem (const juce::File& file);

/** Renames file (whatever is at its path: a file, a link, a named pipe, a folder) beside itself as
    "<name>.unreadable", or "<name>.unreadable-2" and on when that is taken; nothing is ever written over, and the
    thing moved is not opened. Returns its new path, or File() when it could not be moved. Any thread. */
juce::File moveAside (const juce::File& file);

/** What the user is told when the settings file was refused: which file, why (problem), where it went (aside, or
    File() when it could not be moved) and that the Standalone started with fresh settings. Whole sentences. */
juce::String refusedSettingsMessage (const juce::File& file, const juce::String& problem, const juce::File& aside);
} // namespace sorvane::standalone
