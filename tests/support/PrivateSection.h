#pragma once

// The private section the framework's VST3 wrapper keeps after the plug-in's state in a host's block, made as the
// wrapper makes it or with one thing changed. Used by the unit tests, the fuzz harness and the fuzz seeds alike.

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace torvik::testing
{
/** The magic text at the very end of a block with a private section. */
inline constexpr const char* privateSectionMagic = "JUCEPrivateData";

/** The tree the wrapper writes (named by the magic, holding the flag "Bypass"), in the framework's binary form; with
    a child, a second property or another name on request. */
inline juce::MemoryBlock privateTree (const juce::var& flag, bool child = false, bool second = false,
                                      const char* name = privateSectionMagic)
{
    juce::ValueTree tree (name);
    tree.setProperty ("Bypass", flag, nullptr);
    if (second)
        tree.setProperty ("Other", 1, nullptr);
    if (child)
        tree.appendChild (juce::ValueTree ("Child"), nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** A block as the wrapper frames one: the state's bytes, eight zero bytes, the tree, the size it declares (the
    tree's own unless given) in eight little-endian bytes, the magic. */
inline juce::MemoryBlock withPrivateSection (const void* state, size_t stateSize, const juce::MemoryBlock& tree,
                                             std::optional<juce::uint64> declared = {})
{
    juce::MemoryOutputStream out;
    out.write (state, stateSize);
    out.writeInt64 (0);
    out.write (tree.getData(), tree.getSize());
    out.writeInt64 ((juce::int64)declared.value_or (tree.getSize()));
    out << privateSectionMagic;
    return out.getMemoryBlock();
}
} // namespace torvik::testing
