#include "platform/TextFromBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace sorvane
{
namespace
{
juce::String decode (const std::string& bytes)
{
    return textFromBytes (bytes.data(), bytes.size());
}

/** A string whose every tail has as many UTF-8 bytes as its characters need: the framework sizes copies from the
    characters and copies the bytes, so a tail that differs overruns the copy. */
void expectEveryTailCopiesExactly (const juce::String& text)
{
    for (auto tail = text.getCharPointer(); ; ++tail)
    {
        const auto bytes = std::strlen (tail.getAddress());
        ASSERT_EQ (juce::CharPointer_UTF8::getBytesRequiredFor (tail), bytes) << "at \"" << tail.getAddress() << "\"";
        EXPECT_EQ (juce::String (tail).getNumBytesAsUTF8(), bytes);
        if (tail.isEmpty())
            break;
    }
}

struct Case
{
    const char* what;
    std::string bytes;
    std::u32string expected;
};

TEST (TextFromBytes, ReadsWellFormedTextAsItIsAndIllFormedBytesAsLatin1)
{
    const Case cases[] = {
        { "plain ASCII", "! a scale\n12\n", U"! a scale\n12\n" },
        { "two-, three- and four-byte characters", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e", U"caf\u00e9 \u20ac \U0001D11E" },
        { "a UTF-8 byte-order mark is skipped", "\xef\xbb\xbf" "12", U"12" },
        { "Latin-1 text", "Dur\xe9" "e 5\xb0", U"Dur\u00e9e 5\u00b0" },
        { "an overlong form", "\xe0\x9e\x94!", U"\u00e0\u009e\u0094!" },
        { "an overlong slash", "\xc0\xaf", U"\u00c0\u00af" },
        { "a stray continuation byte", "a\x80" "b", U"a\u0080b" },
        { "a sequence cut short by the end", "ab\xe2\x82", U"ab\u00e2\u0082" },
        { "a sequence cut short by a plain character", "\xe2\x82z", U"\u00e2\u0082z" },
        { "a surrogate", "\xed\xa0\x80", U"\u00ed\u00a0\u0080" },
        { "past U+10FFFF", "\xf4\x90\x80\x80", U"\u00f4\u0090\u0080\u0080" },
        { "the text ends at a zero byte", std::string ("ab\0cd", 5), U"ab" },
        { "UTF-16 with its mark", std::string ("\xff\xfe" "1\0" "2\0", 6), U"12" },
        { "nothing", "", U"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = decode (c.bytes);
        std::u32string got;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            got.push_back ((char32_t) p.getAndAdvance());
        EXPECT_EQ (got, c.expected);
        expectEveryTailCopiesExactly (text);
    }
}

TEST (TextFromBytes, AScaleFileOfRepeatedOverlongFormsGivesASafeString)
{
    // A Scala file found by fuzzing: overlong three-byte forms, a control character, a zero byte. The framework's
    // own decoding kept the overlong bytes, and taking a line of it overran a heap block.
    const unsigned char bytes[] = { 0xe0, 0x9e, 0x94, 0xe0, 0x9e, 0x94, 0xe0, 0x9e, 0x94, 0xe0, 0x9e, 0x94, 0x21,
                                    0xe0, 0x9e, 0x94, 0xe0, 0x9e, 0x94, 0xe0, 0x9e, 0x94, 0x21, 0xe0, 0x9e, 0x94,
                                    0x1d, 0x00, 0x73 };
    const auto text = textFromBytes (bytes, sizeof (bytes));
    EXPECT_EQ (text.length(), 27); // every byte before the zero, one character each
    expectEveryTailCopiesExactly (text);
}
} // namespace
} // namespace sorvane
