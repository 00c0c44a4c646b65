/*
 * Checks readJson, which takes a text and the deepest nesting allowed, and gives back either a
 * value or a sentence saying what is wrong. Well-formed texts are read by juce::JSON too and the
 * two trees compared. Whole numbers at the edges of int64 have expected values of their own.
 * Refused texts must leave the value void and give the exact sentence, and the limits on depth and
 * names are tried on both sides. Crafted texts are read last, on a small stack.
 */
#include "platform/JsonReader.h"
#include "support/CraftedTexts.h"
#include "support/SameTree.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{
TEST (JsonReader, BuildsTheValueTheFrameworksParserBuilds)
{
    // The numbers sit where the kind of value changes: 2147483647 fits an int and 2147483648 needs
    // an int64. 9007199254740993 is 2^53 + 1, which a double cannot hold, so reading it through
    // one would give 9007199254740992.
    const char* const texts[] = {
        "{\"format\": \"sorvane-patch\", \"version\": 1, \"parameters\": {\"gravity\": 0.25, \"space\": 1}}",
        "[0, -0, 1, -1, 2147483647, 2147483648, -2147483647, -2147483648, -2147483649, 9007199254740993,"
        " -9223372036854775807]",
        "[0.1, -0.0, 1.0, 1e5, 1E-5, -2.5e+3, 123456789.123456789123, 0.30000000000000004, 1.7976931348623157e308,"
        " 4.9e-324, 3.14159265358979323846264338327950288]",
        "{\"s\": \"plain \\\"quoted\\\" \\\\ \\/ \\b\\f\\n\\r\\t \\u00e9 \\u263A caf\xc3\xa9\"}",
        "{\"a\": 1, \"b\": [true, false, null, {}, []], \"a\": 2, \"c\": {\"d\": {\"e\": [[[\"f\"]]]}}}",
        "  \r\n\t[ ]  \r\n",
        "{\"near_earth_objects\": {\"2024-01-01\": [{\"estimated_diameter\": {\"meters\": {\"estimated_diameter_min\":"
        " 12.345678901234567}}, \"close_approach_data\": [{\"miss_distance\": {\"kilometers\": \"3850419.23\"}}]}]}}",
    };

    for (const auto* raw : texts)
    {
        const auto text = juce::String::fromUTF8 (raw);
        SCOPED_TRACE (raw);
        const auto read = readJson (text, 64);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        juce::var framework;
        ASSERT_TRUE (juce::JSON::parse (text, framework).wasOk());
        // An empty text means that no difference was found.
        EXPECT_EQ (torvik::testing::firstDifference (read.value, framework), juce::String());
    }
}

TEST (JsonReader, WholeNumbersPastInt64BecomeDoublesAndNeverWrap)
{
    // The first two are the ends of int64 and stay whole; one step past either end becomes a
    // double. As a double, -9223372036854775809 rounds to -2^63.
    const struct
    {
        const char* text;
        juce::var expected;
    } cases[] = {
        { "9223372036854775807", juce::var ((juce::int64) 9223372036854775807LL) },
        { "-9223372036854775808", juce::var (std::numeric_limits<juce::int64>::min()) },
        { "9223372036854775808", juce::var (9223372036854775808.0) },
        { "18446744073709551615", juce::var (18446744073709551615.0) },
        { "18446744073709551616", juce::var (18446744073709551616.0) },
        { "-9223372036854775809", juce::var (-9223372036854775809.0) },
        { "12345678901234567890", juce::var (12345678901234567890.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Put in a list because a number alone is refused.
        const auto read = readJson ("[" + juce::String (c.text) + "]", 8);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        EXPECT_EQ (torvik::testing::firstDifference (read.value[0], c.expected), juce::String());
        // Never a wrapped number: the sign is the text's.
        EXPECT_EQ ((double) read.value[0] < 0.0, c.text[0] == '-');
    }
}

TEST (JsonReader, RefusesWhatIsNotWellFormedShallowJsonWithASentence)
{
    // Two levels give [[]], so the count is that of the lists open at the deepest point.
    const auto nested = [] (int levels)
    { return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels); };
    juce::String manyMembers ("{");
    // Counting up to and including the maximum makes one member too many.
    for (int i = 0; i <= maximumJsonMembers; ++i)
        manyMembers << (i > 0 ? "," : "") << "\"m" << i << "\":0";
    manyMembers << "}";

    // Many objects, none too large, that between them use new names without end.
    const auto manyNames = [] (int count)
    {
        // A new object starts at every thousandth name: with 1001 names the first holds n0 to n999
        // and the second n1000. The count has to be at least 1, or the closing brace would have no
        // partner.
        juce::String text ("[");
        for (int i = 0; i < count; ++i)
            text << (i % 1000 == 0 ? (i > 0 ? "},{" : "{") : ",") << "\"n" << i << "\":0";
        return text + "}]";
    };

    // Lines and columns count from 1. In [1,] the fault is the bracket at column 4, where a value
    // should stand; the unclosed text has 11 characters, so its fault is at column 12, just past
    // the end.
    const struct
    {
        const char* what;
        juce::String text;
        juce::String error;
    } cases[] = {
        { "nothing", "", "It is empty." },
        { "whitespace", " \r\n", "It is empty." },
        { "a number alone", "42", "It is not a JSON object or list." },
        { "a text alone", "\"week\"", "It is not a JSON object or list." },
        { "a minus before a list", "[-[1]]", "It is not well-formed JSON: it goes wrong at line 1, column 3." },
        { "a missing comma", "{\"a\": 1\n \"b\": 2}", "It is not well-formed JSON: it goes wrong at line 2, column 4." },
        { "single quotes", "['a']", "It is not well-formed JSON: it goes wrong at line 1, column 2." },
        { "a trailing comma", "[1,]", "It is not well-formed JSON: it goes wrong at line 1, column 4." },
        { "something after the end", "{} {}", "It is not well-formed JSON: it goes wrong at line 1, column 4." },
        { "unclosed", "{\"a\": [1, 2", "It is not well-formed JSON: it goes wrong at line 1, column 12." },
        { "an empty name", "{\"\": 1}", "It holds a value with an empty name." },
        { "a null character", "[\"a\\u0000b\"]", "It holds a text with a null character in it." },
        { "one level too deep", nested (9), "It nests more deeply than any file of its kind." },
        { "too many members", manyMembers, "It holds an object with more members than any file of its kind." },
        { "too many different names", manyNames (maximumJsonNames + 1),
          "It uses more different names than any file of its kind." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = readJson (c.text, 8);
        // A refused text leaves no half-built value behind.
        EXPECT_TRUE (read.value.isVoid());
        EXPECT_EQ (read.error, c.error);
    }

    // Exactly at the limit is still accepted: 8 levels pass where 9 were refused, and the same
    // goes for the number of different names.
    EXPECT_TRUE (readJson (nested (8), 8).value.isArray());
    EXPECT_TRUE (readJson (manyNames (maximumJsonNames), 8).value.isArray());
}

TEST (JsonReader, CraftedDeepTextsEndInASentenceOnASmallStack)
{
    for (const auto& crafted : torvik::testing::craftedJson())
    {
        SCOPED_TRACE (crafted.name);
        JsonRead read;
        // The reader has to give up before the stack runs out, as an overflow would end the whole
        // test program instead of failing one case. The result is kept outside the call so that it
        // can be checked afterwards.
        torvik::testing::runOnSmallStack ([&] { read = readJson (crafted.text, 64); });
        EXPECT_TRUE (read.value.isVoid());
        // Just the form of the sentence is checked here, not which fault it names.
        EXPECT_TRUE (read.error.startsWith ("It ") && read.error.endsWithChar ('.')) << read.error;
    }
}
} // namespace
} // namespace sorvane
