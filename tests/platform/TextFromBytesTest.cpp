#include "platform/TextFromBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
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

/** UTF-16 code units as bytes in the given order, behind that order's byte-order mark. */
std::string utf16 (std::initializer_list<char16_t> units, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const auto unit : units)
    {
        const auto high = (char) (unit >> 8), low = (char) (unit & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST (TextFromBytes, Utf16SurrogatePairsAreOneCharacterAndLoneHalvesAreReplaced)
{
    const struct
    {
        const char* what;
        std::initializer_list<char16_t> units;
        std::u32string expected;
    } cases[] = {
        { "an emoji in a name", { u'M', 0xd83c, 0xdf11, u'n' }, U"M\U0001F311n" },
        { "the first and the last pair", { 0xd800, 0xdc00, 0xdbff, 0xdfff }, U"\U00010000\U0010FFFF" },
        { "characters beside the surrogates", { 0xd7ff, 0xe000, 0xfffd, 0x00e9 }, U"\ud7ff\ue000\ufffd\u00e9" },
        { "a high half alone", { u'a', 0xd83c, u'b' }, U"a\ufffdb" },
        { "a low half alone", { u'a', 0xdf11, u'b' }, U"a\ufffdb" },
        { "a high half at the end", { u'a', 0xd83c }, U"a\ufffd" },
        { "two high halves, then a low one", { 0xd83c, 0xd83c, 0xdf11 }, U"\ufffd\U0001F311" },
        { "the halves the wrong way round", { 0xdf11, 0xd83c }, U"\ufffd\ufffd" },
        { "the text ends at a zero unit", { u'a', 0, u'b' }, U"a" },
        { "a high half before a zero unit", { 0xd83c, 0, 0xdf11 }, U"\ufffd" },
    };

    for (const auto bigEndian : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            const auto text = decode (utf16 (c.units, bigEndian));
            std::u32string got;
            for (auto p = text.getCharPointer(); ! p.isEmpty();)
                got.push_back ((char32_t) p.getAndAdvance());
            EXPECT_EQ (got, c.expected);
            expectEveryTailCopiesExactly (text);
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
        }

    // An odd last byte is no unit; a mark alone is no text.
    EXPECT_EQ (decode (utf16 ({ u'a', u'b' }, false) + "c"), "ab");
    EXPECT_EQ (decode (utf16 ({ u'a', u'b' }, true) + "c"), "ab");
    EXPECT_EQ (decode ("\xff\xfe"), "");
    EXPECT_EQ (decode ("\xfe\xff"), "");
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
