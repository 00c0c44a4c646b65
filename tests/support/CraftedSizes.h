#pragma once

// Project states that declare sizes their bytes do not hold: a "base64:" attribute, which the framework's own value
// tree conversion decodes at the size written in front of it, and a saved take whose base-64 text or WAV header
// claims more than is there. Each is a saved state's XML text with one thing changed. Used by the unit tests, the
// host test and the fuzz seeds alike.

#include <juce_core/juce_core.h>

#include <vector>

namespace torvik::testing
{
/** A 44-byte WAV header claiming 0x7FFFFFF0 bytes of 8-bit mono audio at 8 kHz, with none after it. */
inline juce::MemoryBlock lyingWavHeader()
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (0x7FFFFFF0u + 36u));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);    // PCM
    out.writeShort (1);    // channels
    out.writeInt (8000);   // rate
    out.writeInt (8000);   // bytes a second
    out.writeShort (1);    // bytes a frame
    out.writeShort (8);    // bits
    out.write ("data", 4);
    out.writeInt (0x7FFFFFF0);
    return out.getMemoryBlock();
}

/** What a crafted state is meant to do to a restore. */
enum class CraftedKind
{
    attribute, ///< a "base64:" attribute: the project restores whole, the attribute as text
    take       ///< damaged take data: the project restores, the take loaded before stays, and the status line says why
};

struct CraftedState
{
    const char* name;
    CraftedKind kind;
    juce::String xml;
};

/** The characters after the dot of a base-64 block text. */
inline juce::String base64Characters (const juce::MemoryBlock& bytes)
{
    return bytes.toBase64Encoding().fromFirstOccurrenceOf (".", false, false);
}

/** The crafted states made from `savedXml`, the XML text of a state the processor saved with a take. */
inline std::vector<CraftedState> craftedSizeStates (const juce::String& savedXml)
{
    const auto onRoot = [&savedXml] (const juce::String& attribute)
    { return savedXml.replaceFirstOccurrenceOf ("<SORVANE ", "<SORVANE " + attribute + " "); };
    const auto onFirstParam = [&savedXml] (const juce::String& attribute)
    { return savedXml.replaceFirstOccurrenceOf ("<PARAM ", "<PARAM " + attribute + " "); };
    const auto onMidiMap = [&savedXml] (const juce::String& attribute)
    { return savedXml.replaceFirstOccurrenceOf ("<midiMap", "<midiMap " + attribute); };

    const auto valueStart = savedXml.indexOf ("takeAudio=\"") + 11;
    const auto valueEnd = savedXml.indexOfChar (valueStart, '"');
    const auto audio = savedXml.substring (valueStart, valueEnd);
    const auto withTake = [&] (const juce::String& text)
    { return savedXml.substring (0, valueStart) + text + savedXml.substring (valueEnd); };
    const auto declared = audio.upToFirstOccurrenceOf (".", false, false).getLargeIntValue();
    const auto characters = audio.fromFirstOccurrenceOf (".", false, false);

    return {
        { "root-minus-one", CraftedKind::attribute, onRoot ("base64:foo=\"-1.AAAA\"") },
        { "root-huge", CraftedKind::attribute, onRoot ("base64:foo=\"2000000000.AAAA\"") },
        { "root-mismatched", CraftedKind::attribute, onRoot ("base64:foo=\"40.AAAA\"") },
        { "param-minus-one", CraftedKind::attribute, onFirstParam ("base64:extra=\"-1.AAAA\"") },
        { "param-huge-value", CraftedKind::attribute, onFirstParam ("base64:value=\"2000000000.AAAA\"") },
        { "map-huge", CraftedKind::attribute, onMidiMap ("base64:cc=\"2000000000.AAAA\"") },
        { "take-minus-one", CraftedKind::take, withTake ("-1.AAAA") },
        { "take-huge-lying-wav", CraftedKind::take,
          withTake ("1500000000." + base64Characters (lyingWavHeader())) },
        { "take-lying-wav", CraftedKind::take, withTake (lyingWavHeader().toBase64Encoding()) },
        { "take-larger-than-present", CraftedKind::take, withTake (juce::String (declared + 1000) + "." + characters) },
        { "take-truncated", CraftedKind::take, withTake (audio.substring (0, audio.length() / 2)) },
        { "take-not-base64", CraftedKind::take, withTake ("12.$$$$ not base-64 $$$$") },
    };
}
} // namespace torvik::testing
