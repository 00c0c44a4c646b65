#include "plugin/SorvaneProcessor.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
/** A state block of raw bytes: the magic, the length and the text with its NUL, as a host hands it back. */
juce::MemoryBlock rawBlock (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getSize() + 1);
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock savedText (SorvaneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::MemoryBlock (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

TEST (ProcessorStateInput, BytesThatAreNotUtf8StillRestoreTheProject)
{
    SorvaneProcessor source;
    source.parameters.getParameter ("gravity")->setValueNotifyingHost (0.75f);
    const auto text = savedText (source).toString();

    // A stray Latin-1 byte in an attribute, as a damaged or hand-edited project may hold.
    const auto tagAt = text.indexOf ("<SORVANE ");
    ASSERT_GE (tagAt, 0);
    juce::MemoryBlock damaged;
    damaged.append (text.toRawUTF8(), (size_t) tagAt + 9);
    damaged.append ("junk=\"\xe9\xff\" ", 10);
    damaged.append (text.toRawUTF8() + tagAt + 9, text.getNumBytesAsUTF8() - (size_t) tagAt - 9);

    SorvaneProcessor restored;
    const auto block = rawBlock (damaged);
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (restored.parameters.getParameter ("gravity")->getValue(), 0.75f);
}

TEST (ProcessorStateInput, AnInstructionBeforeTextInsideTheRootIsIgnoredNotParsedForever)
{
    SorvaneProcessor p;
    p.parameters.getParameter ("gravity")->setValueNotifyingHost (0.25f);
    const juce::String text ("<?xml version=\"1.0\"?>\n<SORVANE>\n <PARAM id=\"gravity\" value=\"1.0\"/>\n"
                             " <?xml version=\"1.0\"?>\nR</SORVANE>");
    const auto block = rawBlock (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("gravity")->getValue(), 0.25f);
}
} // namespace
} // namespace sorvane
