#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace torvik::testing
{
/** A state block in the host format: "VC2!", the text length as a little-endian 32-bit int, the UTF-8 text and a
    terminating NUL. Without `declaredLength` the true length is written. */
inline juce::MemoryBlock makeStateBlock (const juce::String& xmlText, std::optional<int> declaredLength = {})
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    const auto bytes = (int) xmlText.getNumBytesAsUTF8();
    out.writeInt (declaredLength.value_or (bytes + 1));
    out.write (xmlText.toRawUTF8(), (size_t) bytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** The XML text inside a state block written by the processor. */
inline juce::String stateText (const juce::MemoryBlock& block)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        return xml->toString();
    return {};
}

/** The patch provenance a state block written by the processor carries (program, user patch, patch file, initial
    patch, pack label), as one line. */
inline juce::String savedProvenance (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return "unreadable";
    juce::StringArray line;
    for (const auto* key : { "program", "userPatch", "patchFile", "initPatch", "packLabel" })
        line.add (xml->getStringAttribute (key));
    return line.joinIntoString ("|");
}
} // namespace torvik::testing
