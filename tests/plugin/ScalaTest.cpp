/*
 * Feeds scale texts to parse and checks what comes back: a refusal with its exact message, or a
 * Scale holding a description, a count and one cents value per degree. The helpers assemble a text
 * from a count and degree lines, so a case can spoil one part and leave the others valid. Two
 * tables drive the refusals and the accepted degree forms, and single tests cover line ends, the
 * largest scale and surplus lines. A final sweep over long digit strings checks that no infinity
 * or NaN reaches the cents.
 */
#include "plugin/Scala.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::scala
{
namespace
{
/** A scale text: a description line, the count line, then the degree lines, joined by line feeds. */
juce::String scl (const juce::String& count, const juce::StringArray& degrees)
{
    // The count is text and is not checked against the degrees, so a case can pass "twelve", or
    // count 3 above two lines.
    return "test scale\n" + count + "\n" + degrees.joinIntoString ("\n") + "\n";
}

// Gives n degrees 100 cents apart: 3 yields 100.0, 200.0 and 300.0. The ".0" matters, because a
// number without a point is read as a ratio, and 100 would mean 100/1.
juce::String equalSteps (int n)
{
    juce::StringArray degrees;
    for (int i = 1; i <= n; ++i)
        degrees.add (juce::String (i * 100) + ".0");
    return scl (juce::String (n), degrees);
}

// The error is compared whole, so rewording a message in the parser breaks its case here.
struct RefusedCase
{
    const char* what;
    juce::String text;
    const char* error;
};

TEST (ScalaParse, RefusesBadFilesWithTheirMessage)
{
    // With 400 digits the number exceeds the largest double, about 1.8e308, as well as float and
    // int.
    const juce::String hugeDigits = juce::String::repeatedString ("9", 400);

    // A point decides how a degree is read, and so which message it gets: "1.5e2" is "not a
    // number", "-3/2" is "not a ratio". The count 4294967297 is 2^32 + 1, which wrapped to 32 bits
    // would be 1 and match its single degree line. The last degree is the period, so -1200.0 is
    // refused there. The octave limit is 128 * 1200 = 153600 cents, which 153600.5 just passes.
    const RefusedCase cases[] = {
        { "empty text", "", "it has no degrees" },
        { "only a description", "a scale\n", "it has no degrees" },
        { "only comments after the description", "a scale\n! 12\n!\n", "it has no degrees" },
        { "a count of 0", scl ("0", {}), "it has no degrees" },
        { "a count of 000", scl ("000", {}), "it has no degrees" },
        { "an empty count line", scl ("", { "100.0" }), "the note count is missing" },
        { "a count followed by a tab", scl ("12\tnotes", { "100.0" }), "the note count is missing" },
        { "a negative count", scl ("-3", { "100.0" }), "the note count is missing" },
        { "a count in words", scl ("twelve", { "100.0" }), "the note count is missing" },
        { "129 degrees", equalSteps (129), "it has more than 128 degrees" },
        { "a count too long for an int", scl ("4294967297", { "100.0" }), "it has more than 128 degrees" },
        { "a count of 400 digits", scl (hugeDigits, { "100.0" }), "it has more than 128 degrees" },
        { "fewer degree lines than counted", scl ("3", { "100.0", "200.0" }), "it lists fewer degrees than it says" },
        { "a comment where a degree should be", scl ("2", { "100.0", "! 200.0" }),
          "it lists fewer degrees than it says" },
        { "an exponent", scl ("2", { "1.5e2", "2/1" }), "degree 1 is not a number" },
        { "a word with a point", scl ("2", { "100.0", "abc.d" }), "degree 2 is not a number" },
        { "a minus sign on a ratio", scl ("2", { "-3/2", "2/1" }), "degree 1 is not a ratio" },
        { "an empty degree line", scl ("2", { "", "2/1" }), "degree 1 is not a ratio" },
        { "a ratio with no denominator", scl ("2", { "3/", "2/1" }), "degree 1 is not a ratio" },
        { "a ratio of ratios", scl ("2", { "3/2/1", "2/1" }), "degree 1 is not a ratio" },
        { "a word", scl ("2", { "3/2", "fifth" }), "degree 2 is not a ratio" },
        { "a zero numerator", scl ("2", { "0/1", "2/1" }), "degree 1 is not a positive ratio" },
        { "a zero denominator", scl ("3", { "3/2", "5/00", "2/1" }), "degree 2 is not a positive ratio" },
        { "a falling period", scl ("2", { "100.0", "-1200.0" }), "its period is not above its first note" },
        { "a zero period", scl ("1", { "0.0" }), "its period is not above its first note" },
        { "a period of 1/1", scl ("1", { "1/1" }), "its period is not above its first note" },

        // Degrees no tuning can mean, which would otherwise become infinities or NaN in the table.
        { "a decimal beyond a float", scl ("2", { hugeDigits + ".0", "2/1" }),
          "degree 1 lies more than 128 octaves from the first note" },
        { "a numerator beyond a double", scl ("3", { "3/2", hugeDigits, "2/1" }),
          "degree 2 lies more than 128 octaves from the first note" },
        { "a denominator beyond a double", scl ("2", { "1/" + hugeDigits, "2/1" }),
          "degree 1 lies more than 128 octaves from the first note" },
        { "a ratio whose quotient underflows", scl ("2", { "1/" + juce::String::repeatedString ("9", 200), "2/1" }),
          "degree 1 lies more than 128 octaves from the first note" },
        { "a huge period", scl ("2", { "3/2", hugeDigits + "/1" }),
          "degree 2 lies more than 128 octaves from the first note" },
        { "a degree just beyond 128 octaves", scl ("2", { "153600.5", "1200.0" }),
          "degree 1 lies more than 128 octaves from the first note" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new Scale and error for each case keep an earlier message from satisfying a later
        // check.
        Scale scale;
        juce::String error;
        EXPECT_FALSE (parse (c.text, scale, error));
        EXPECT_EQ (error, juce::String (c.error));
    }
}

// The line is only pointed at, so its text must outlive the table. A tolerance of 0.0 is for cents
// that binary floating point holds exactly, such as -50.25.
struct DegreeCase
{
    const char* line;
    double cents;
    double tolerance;
};

TEST (ScalaParse, ReadsDegreesAsCentsOrRatios)
{
    // Very long whole numbers still give their true ratio; the text lives as long as the table that points at it.
    const auto longRatio = juce::String ("1") + juce::String::repeatedString ("0", 400) + "/1"
                           + juce::String::repeatedString ("0", 399);
    // A ratio becomes 1200 * log2 (ratio) cents: 3/2 gives 701.955, and "5" counts as 5/1. The
    // long ratio is 10^400 / 10^399 = 10, or 3986.314 cents, though neither side fits a double.
    // 153600.0 lies exactly on the limit and is accepted.
    const DegreeCase cases[] = {
        { "3/2", 701.955, 0.001 },
        { "5", 2786.31, 0.01 },
        { "100.", 100.0, 0.0 },
        { "  -50.25   a quarter tone down", -50.25, 0.0 },
        { "+7.5\tcomment", 7.5, 0.0 },
        { "81/80 syntonic comma", 21.506, 0.001 },
        { "0003/0002", 701.955, 0.001 },
        { longRatio.toRawUTF8(), 3986.314, 0.001 },
        { "153600.0", 153600.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        Scale scale;
        juce::String error;
        // The tested degree comes first because the last one is the period and must be positive.
        // With 4000.0 in that place, degrees below zero or above the period can be tried too.
        ASSERT_TRUE (parse (scl ("2", { juce::String (c.line), "4000.0" }), scale, error)) << error;
        EXPECT_NEAR (scale.cents[0], c.cents, c.tolerance);
        EXPECT_FLOAT_EQ (scale.cents[1], 4000.0f);
        EXPECT_EQ (scale.count, 2);
    }
}

TEST (ScalaParse, ReadsDescriptionCommentsAndLineEnds)
{
    // Mixes all three line ends, puts comments before the description and after the count, and
    // leaves the last line unended.
    const juce::String text = "! meantone.scl\r!\r\n  Quarter-comma meantone  \r\n 12 notes and more\r"
                              "! the degrees\n76.04900\n193.15686\n310.26471\n5/4\n503.42157\n579.47057\n696.57843\n"
                              "25/16\n889.73529\n1006.84314\n1082.89214\n2/1";
    Scale scale;
    juce::String error;
    ASSERT_TRUE (parse (text, scale, error)) << error;
    EXPECT_EQ (scale.description, "Quarter-comma meantone");
    EXPECT_EQ (scale.count, 12);
    // 5/4 is the fourth degree, so it is at index 3: the first note is not stored.
    EXPECT_NEAR (scale.cents[3], 386.3137, 0.001);
    EXPECT_FLOAT_EQ (scale.cents[11], 1200.0f);
    // Entries past the count stay zero.
    EXPECT_EQ (scale.cents[12], 0.0f);
}

// If the empty line were skipped, "1" would become the description and "2/1" the count.
TEST (ScalaParse, AnEmptyDescriptionLineCounts)
{
    Scale scale;
    juce::String error;
    ASSERT_TRUE (parse ("\n1\n2/1\n", scale, error)) << error;
    EXPECT_TRUE (scale.description.isEmpty());
    EXPECT_EQ (scale.count, 1);
}

TEST (ScalaParse, TakesAsManyAsTheMostDegrees)
{
    Scale scale;
    juce::String error;
    ASSERT_TRUE (parse (equalSteps (maxDegrees), scale, error)) << error;
    EXPECT_EQ (scale.count, 128);
    EXPECT_FLOAT_EQ (scale.cents[127], 12800.0f);

    // The table must carry the same cents as the scale, unused entries included.
    const auto table = scale.tuningTable();
    EXPECT_EQ (table.count, 128);
    EXPECT_EQ (table.cents, scale.cents);
}

TEST (ScalaParse, ExtraLinesAfterTheDegreesAreIgnored)
{
    Scale scale;
    juce::String error;
    ASSERT_TRUE (parse (scl ("1", { "2/1", "garbage", "more" }), scale, error)) << error;
    EXPECT_EQ (scale.count, 1);
    EXPECT_FLOAT_EQ (scale.cents[0], 1200.0f);
}

// Lengths run 1, 8, 15 up to 330, passing float's limit between 36 and 43 digits and double's
// between 302 and 309. The third form stays near a tenth at any length, even when both its sides
// overflow.
TEST (ScalaParse, EveryAcceptedDegreeIsFinite)
{
    // Long digit strings of every length around the limits of int, float and double.
    for (int digits = 1; digits <= 330; digits += 7)
    {
        const auto big = juce::String::repeatedString ("7", digits);
        for (const auto& line : { big + "/1", "1/" + big, big + "/" + big + "3", big + ".5", "-" + big + ".5" })
        {
            SCOPED_TRACE (line);
            Scale scale;
            juce::String error;
            // Either outcome passes, but a refusal must be for range, since the count and the
            // period are valid.
            if (parse (scl ("2", { line, "1200.0" }), scale, error))
            {
                EXPECT_TRUE (std::isfinite (scale.cents[0]));
                EXPECT_LE (std::abs (scale.cents[0]), maxDegreeCents);
            }
            else
            {
                EXPECT_EQ (error, "degree 1 lies more than 128 octaves from the first note");
            }
        }
    }
}
} // namespace
} // namespace sorvane::scala
