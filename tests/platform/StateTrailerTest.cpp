// The private section the framework's VST3 wrapper keeps after the plug-in's state: split off and read bounded by
// the bytes present, whatever size the block declares and whatever tree it holds.

#include "platform/StateTrailer.h"

#include "support/PrivateSection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
using sorvane::platform::readPrivateBypassFlag;
using sorvane::platform::splitStateTrailer;

using torvik::testing::privateSectionMagic;
using torvik::testing::privateTree;

/** A block as the wrapper frames one around a text state. */
juce::MemoryBlock trailerBlock (const juce::String& state, const juce::MemoryBlock& tree,
                                std::optional<juce::uint64> declared = {})
{
    return torvik::testing::withPrivateSection (state.toRawUTF8(), state.getNumBytesAsUTF8(), tree, declared);
}

const std::uint8_t* trailerBytes (const juce::MemoryBlock& block)
{
    return static_cast<const std::uint8_t*> (block.getData());
}

TEST (StateTrailer, ASectionIsSplitOffOnlyWhenItFitsInTheBlock)
{
    const juce::String state ("<SORVANE/>");
    const auto tree = privateTree (true);
    // A section that does not fit leaves the whole block to the plug-in.
    constexpr auto whole = ~(std::size_t)0;
    const struct
    {
        const char* what;
        juce::MemoryBlock block;
        std::size_t pluginState, privateSize;
    } cases[]{
        {"as the wrapper writes it", trailerBlock (state, tree), (size_t)state.length(), tree.getSize()},
        {"an empty section", trailerBlock (state, {}), (size_t)state.length(), 0},
        {"a declared size one past the block", trailerBlock (state, tree, tree.getSize() + (size_t)state.length() + 1),
         whole, 0},
        {"the largest declared size", trailerBlock (state, tree, ~(juce::uint64)0), whole, 0},
        {"no magic", juce::MemoryBlock (state.toRawUTF8(), (size_t)state.length()), whole, 0},
        {"the privateSectionMagic alone", juce::MemoryBlock (privateSectionMagic, std::strlen (privateSectionMagic)),
         whole, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto split = splitStateTrailer (trailerBytes (c.block), c.block.getSize(), privateSectionMagic);
        EXPECT_EQ (split.pluginStateSize, c.pluginState == whole ? c.block.getSize() : c.pluginState);
        EXPECT_EQ (split.privateSize, c.privateSize);
        if (c.privateSize > 0)
            EXPECT_EQ (juce::MemoryBlock (trailerBytes (c.block) + split.privateOffset, split.privateSize), tree);
    }
    EXPECT_EQ (splitStateTrailer (nullptr, 100, privateSectionMagic).pluginStateSize, 0u);
}

TEST (StateTrailer, OnlyTheTreeTheWrapperWritesGivesTheFlag)
{
    const struct
    {
        const char* what;
        juce::MemoryBlock tree;
        bool bypassed;
    } cases[]{
        {"on", privateTree (true), true},
        {"off", privateTree (false), false},
        {"an int 1", privateTree (1), true},
        {"an int 0", privateTree (0), false},
        {"a text", privateTree ("yes"), false},
        {"a child", privateTree (true, true), false},
        {"a second property", privateTree (true, false, true), false},
        {"another name", privateTree (true, false, false, "Other"), false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (readPrivateBypassFlag (trailerBytes (c.tree), c.tree.getSize(), privateSectionMagic), c.bypassed);

        // Cut anywhere, or with a byte after it, it is no longer the wrapper's tree.
        for (std::size_t cut = 0; cut < c.tree.getSize(); ++cut)
            EXPECT_FALSE (readPrivateBypassFlag (trailerBytes (c.tree), cut, privateSectionMagic)) << cut;
        auto longer = c.tree;
        longer.append ("", 1);
        EXPECT_FALSE (readPrivateBypassFlag (trailerBytes (longer), longer.getSize(), privateSectionMagic));
    }
}
} // namespace
