#include "platform/FileGuards.h"
#include "patches/UserPatches.h"
#include "support/PatchTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sorvane
{
namespace
{
juce::File scratch (const juce::String& name, const char* bytes)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvik-guards").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes, std::strlen (bytes));
    return file;
}

TEST (FileGuards, BytesThatAreNotUtf8ReadAsWindows1252)
{
    // 0xE9 alone is no UTF-8 sequence; a string made from it as UTF-8 would lead reads past its end.
    const auto file = scratch ("latin.txt", "caf\xe9 \xff");
    juce::String text;
    ASSERT_TRUE (readSmallTextFile (file, 1024, text));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xc3\xbf")));

    const auto utf8 = scratch ("utf8.txt", "caf\xc3\xa9");
    ASSERT_TRUE (readSmallTextFile (utf8, 1024, text));
    EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}

TEST (FileGuards, FindsAProcessingInstructionInsideAnElement)
{
    const struct
    {
        const char* text;
        bool inside;
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SORVANE name=\"a\"/>", false },
        { "<!-- note <?not?> --><SORVANE/>", false },
        { "<SORVANE><?pi?>R</SORVANE>", true },
        { "<?xml version=\"1.0\"?><SORVANE><PARAM/> <?xml version=\"1.0\"?>\r\nR</SORVANE>", true },
        { "<SORVANE/><?late?>", true },
        { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (xmlHasInstructionInsideElement (c.text), c.inside);
    }
}

TEST (FileGuards, APresetWithAnInstructionBeforeTextIsRefusedNotParsedForever)
{
    // The framework's parser loops without end on this; the preset reader must refuse it first.
    testing::PatchTree tree;
    tree.parameters.getParameter ("gravity")->setValueNotifyingHost (0.25f);
    const auto file = scratch ("loop.torvikpreset",
                               "<?xml version=\"1.0\"?>\n<SORVANE name=\"x\">\n <PARAM id=\"gravity\" value=\"1.0\"/>\n"
                               " <?xml version=\"1.0\"?>\nR</SORVANE>\n");
    EXPECT_FALSE (UserPatches::loadPreset (file, tree.parameters));
    EXPECT_FLOAT_EQ (tree.value ("gravity"), 0.25f);
}

TEST (FileGuards, APatchFileInWindows1252StillImports)
{
    testing::PatchTree tree;
    const auto file = scratch ("latin.json",
                               "{\"format\":\"sorvane-patch\",\"version\":1,\"name\":\"Caf\xe9\",\"parameters\":{\"gravity\":0.5}}");
    int count = -1;
    EXPECT_EQ (UserPatches::importFile (file, tree.parameters, count), 1);
    EXPECT_FLOAT_EQ (tree.value ("gravity"), 0.5f);
}
} // namespace
} // namespace sorvane
