#pragma once

#include "plugin/SorvaneProcessor.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace torvik::fuzz
{
/** Points HOME at a fresh temporary folder (so no input ever reaches the user's own files) and starts the
    framework's message manager. Call once from LLVMFuzzerInitialize, on the fuzzing thread. */
void startUp();

/** The fuzz input as text, decoded as a text file's bytes are (UTF-8, UTF-16 with a byte-order mark, else
    Windows-1252). */
juce::String textOf (const std::uint8_t* data, std::size_t size);

/** Writes the fuzz input to a scratch file with the given extension (".wav", ".json" ...) in the temporary HOME,
    replacing the previous one, and returns it. */
juce::File scratchFile (const std::uint8_t* data, std::size_t size, const juce::String& extension);

/** Reads the text as the instrument reads JSON from outside and aborts when what it accepts nests more than limit
    lists and objects deep: the reader must refuse such a text, whatever shape it has. */
void requireShallowJson (const juce::String& text, int limit);

/** Reads the text as the instrument reads XML from outside and aborts when what it accepts nests more than limit
    elements deep. */
void requireShallowXml (const juce::String& text, int limit);

/** One processor shared by every input of a run: building one per input would leave the fuzzer little time to
    explore. Created on first use. */
sorvane::SorvaneProcessor& processor();
} // namespace torvik::fuzz
