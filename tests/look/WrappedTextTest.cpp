// Lines broken for a width: no line is wider than the width, and every character of the text is on a line, whether
// the text is words or one long path with nothing to break it at.

#include "look/Fonts.h"
#include "look/WrappedText.h"

#include <gtest/gtest.h>

namespace mirrow::theme
{
namespace
{
/** A path of about length characters, of folder names without spaces. */
juce::String longPath (int length)
{
    juce::String path;
    for (int i = 0; path.length() < length; ++i)
        path << "/folder-" << i << "-" << juce::String::repeatedString ("x", 150);
    return path + "/broken.state";
}

/** The text's characters other than spaces and line breaks, in order. */
juce::String printed (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n");
}

class WrappedText : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (loadTypefaces()); }

    const juce::Font font = sans (14.0f);
};

TEST_F (WrappedText, NoLineIsWiderThanTheWidthAndEveryCharacterIsKept)
{
    const struct
    {
        const char* what;
        juce::String text;
        float width;
    } cases[]{
        { "a path of 1,600 characters alone", longPath (1600), 600.0f },
        { "a sentence naming a path of 1,600 characters",
          "The state could not be loaded from " + longPath (1600) + ". It is not a state this instrument saved.",
          1000.0f },
        { "words in paragraphs", "It does not look like a TORVIK patch or bank.\n\nChoose another file.", 200.0f },
        { "line ends of both kinds and a tab", "first line\r\nsecond\tline\nthird", 90.0f },
        { "a width narrower than a character", "abc def", 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto lines = wrapLines (c.text, font, c.width);
        ASSERT_FALSE (lines.isEmpty());
        for (const auto& line : lines)
            if (line.length() > 1) // a lone character wider than the width has a line of its own
                EXPECT_LE (font.getStringWidthFloat (line), c.width) << line;
        EXPECT_EQ (printed (lines.joinIntoString ("")), printed (c.text));
        EXPECT_LE (widestLine (lines, font), std::max (c.width, font.getStringWidthFloat ("W")));
    }
}

TEST_F (WrappedText, WordsThatFitALineAreNeverBroken)
{
    const juce::String text ("Your browser could not be opened. The address is in the message below, whole.");
    for (const auto width : { 120.0f, 200.0f, 400.0f })
    {
        SCOPED_TRACE (width);
        const auto lines = wrapLines (text, font, width);
        EXPECT_GT (lines.size(), width < 400.0f ? 1 : 0);
        // The lines are the text's words, in order, each whole.
        EXPECT_EQ (lines.joinIntoString (" "), text);

        // Balanced, the lines come out more even but as few, and no word is broken either.
        const auto even = balancedWidth (text, font, width);
        EXPECT_LE (even, width);
        const auto balanced = wrapLines (text, font, even);
        EXPECT_EQ (balanced.size(), lines.size());
        EXPECT_EQ (balanced.joinIntoString (" "), text);
    }

    // A path on a line of its own is kept whole where it fits, not broken to even the lines out.
    const auto path = juce::String ("/home/someone/Documents/Patches/Iron Core Bass.json").replace (" ", "_");
    const auto question = "A file called Iron_Core_Bass.json is already in " + path + ". Replacing it writes over it.";
    const auto lines = wrapLines (question, font, balancedWidth (question, font, 420.0f));
    EXPECT_TRUE (lines.joinIntoString ("\n").contains (path)) << lines.joinIntoString ("|");
}
} // namespace
} // namespace mirrow::theme
