#pragma once

// The VST3 state a host keeps for the plug-in, and our own block inside it, for the host programs' tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace torvikhost
{
/** The component stream inside the host's VST3 state: our block with the section the wrapper writes after it, kept
    base-64 in the "IComponent" element of a "VST3PluginState". Empty when the state holds none. */
inline juce::MemoryBlock componentBytes (const juce::MemoryBlock& hostState)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return {};
    return component;
}

/** Our own state block inside the host's VST3 state, read from its component stream. */
inline std::unique_ptr<juce::XmlElement> pluginXml (const juce::MemoryBlock& hostState)
{
    const auto component = componentBytes (hostState);
    if (component.isEmpty())
        return {};
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

/** A host state whose component stream is the raw bytes given. */
inline juce::MemoryBlock hostStateWith (const juce::MemoryBlock& component)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (head, out);
    return out;
}

/** A host state whose component stream is our block made from xml. */
inline juce::MemoryBlock hostStateWith (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return hostStateWith (block);
}
} // namespace torvikhost
