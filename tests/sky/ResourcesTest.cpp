/*
 * Checks the embedded resources and the thirty built-in weeks against tables of expected values.
 * The resource tests hold the two name tables and the two lookups in step, including what a failed
 * lookup returns. The week tests then take each week's text by row, run it through checkDataset
 * and compare the result with weekRows, which is matched to builtInWeeks by position alone.
 */
#include "sky/BuiltInWeeks.h"
#include "sky/Dataset.h"
#include "sky/Provenance.h"
#include "sky/Resources.h"

#include "TorvikResources.h"

#include <gtest/gtest.h>

TEST (Resources, TablesAreParallelAndNamedTheWayTheBuildNamesThem)
{
    // A change in the number of resources stops the build here, so the count and the tables have
    // to be revisited together.
    static_assert (sorvane::numResources == 37);
    for (int i = 0; i < sorvane::numResources; ++i)
    {
        const juce::String file (sorvane::resourceFileNames[(size_t) i]);
        // For example, "primer-01.json" becomes "primer01_json".
        SCOPED_TRACE (file);
        // The resource compiler drops characters that cannot stand in an identifier and turns dots into underscores.
        EXPECT_EQ (juce::String (sorvane::resourceNames[(size_t) i]), file.removeCharacters ("-").replace (".", "_"));
    }
    // The weeks fill the first thirty entries in number order, so week 7 sits at index 6 as
    // "primer-07.json".
    for (int week = 1; week <= 30; ++week)
        EXPECT_EQ (juce::String (sorvane::resourceFileNames[(size_t) week - 1]),
                   "primer-" + juce::String (week).paddedLeft ('0', 2) + ".json");
}

TEST (Resources, LookupByResourceAndFileName)
{
    // Sizes start at -1 here and below, so that a 0 after a failed lookup shows the function wrote
    // it.
    int size = -1;
    const auto* bytes = sorvane::getNamedResource ("primer01_json", size);
    ASSERT_NE (bytes, nullptr);
    EXPECT_GT (size, 10000);

    int viaFile = -1;
    // The pointers must be equal, not just the contents: both lookups lead to the same embedded
    // bytes.
    EXPECT_EQ (sorvane::findResource ("primer-01.json", viaFile), bytes);
    EXPECT_EQ (viaFile, size);

    // This lookup knows resource names only, so a valid file name is as unknown to it as nonsense.
    for (const char* name : { "primer-01.json", "", "nothing" })
    {
        SCOPED_TRACE (name);
        size = -1;
        EXPECT_EQ (sorvane::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
    size = -1;
    EXPECT_EQ (sorvane::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    // The reverse case: findResource wants the exact file name, so a capital letter, a resource
    // name and a week past the thirtieth all fail.
    for (const char* name : { "Primer-01.json", "primer01_json", "primer-31.json", "" })
    {
        SCOPED_TRACE (name);
        size = -1;
        EXPECT_EQ (sorvane::findResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_TRUE (sorvane::resourceText (name).isEmpty());
    }
}

TEST (Resources, EveryTableEntryResolvesToItsOwnResourceWhenEmbedded)
{
    for (int i = 0; i < sorvane::numResources; ++i)
    {
        SCOPED_TRACE (sorvane::resourceFileNames[(size_t) i]);
        int byName = -1, byFile = -1;
        const auto* a = sorvane::getNamedResource (sorvane::resourceNames[(size_t) i], byName);
        const auto* b = sorvane::findResource (sorvane::resourceFileNames[(size_t) i], byFile);
        EXPECT_EQ (a, b);
        EXPECT_EQ (byName, byFile);
        // A null pointer and a zero size must come together, so a caller may test either one.
        EXPECT_EQ (a == nullptr, byName == 0);
        // Only the factory banks may still be missing from the build.
        if (! juce::String (sorvane::resourceFileNames[(size_t) i]).startsWith ("factory"))
            EXPECT_NE (a, nullptr);
    }
}

TEST (Resources, FontsAreTrueTypeFiles)
{
    for (const char* name : { "Inter-Regular.ttf", "Inter-SemiBold.ttf", "JetBrainsMono-Regular.ttf" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*> (sorvane::findResource (name, size));
        ASSERT_NE (bytes, nullptr);
        // An ASSERT, because the four reads below need that many bytes to be there.
        ASSERT_GT (size, 100000);
        // 0, 1, 0, 0 is the version number 1.0 with which a TrueType font file opens.
        EXPECT_EQ (bytes[0], 0);
        EXPECT_EQ (bytes[1], 1);
        EXPECT_EQ (bytes[2], 0);
        EXPECT_EQ (bytes[3], 0);
    }
}

TEST (Resources, BuiltInWeekTextsByRow)
{
    // Valid rows are 0 to 29. The two nearest misses and the most negative integer all have to
    // give an empty text.
    EXPECT_TRUE (sorvane::builtInWeekJson (-1).isEmpty());
    EXPECT_TRUE (sorvane::builtInWeekJson (30).isEmpty());
    EXPECT_TRUE (sorvane::builtInWeekJson (std::numeric_limits<std::int32_t>::min()).isEmpty());
    // Row 4 holds week 14 while row 0 holds week 1, so a row number cannot be turned into a file
    // number by adding one.
    EXPECT_EQ (sorvane::builtInWeekJson (4), sorvane::resourceText ("primer-14.json"));
    EXPECT_EQ (sorvane::builtInWeekJson (0), sorvane::resourceText ("primer-01.json"));
    EXPECT_TRUE (sorvane::resourceText ("primer-01.json").contains ("\"2029-04-10\""));
}

TEST (BuiltInWeeks, TitlesCarryTheirTypography)
{
    // The middle dot, spelled as UTF-8 bytes so that the test does not depend on the encoding of
    // the source file. The curly quotes below are written the same way.
    const auto dot = juce::String (juce::CharPointer_UTF8 ("\xc2\xb7"));
    const auto rock = juce::String::fromUTF8 (sorvane::builtInWeeks[5].title);
    EXPECT_TRUE (rock.startsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c"))));
    EXPECT_LT (rock.indexOf (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"))), rock.indexOf (dot));
    EXPECT_TRUE (juce::String::fromUTF8 (sorvane::builtInWeeks[24].title).endsWith (dot + " 2020"));

    for (const auto& week : sorvane::builtInWeeks)
    {
        SCOPED_TRACE (week.id);
        // An index above 0 means that the dot is present and has text before it; indexOf gives -1
        // when it is absent.
        EXPECT_GT (juce::String::fromUTF8 (week.title).indexOf (dot), 0);
        EXPECT_TRUE (juce::StringArray ({ "Famous Flybys", "Record Grazers", "Missions & Moons", "History",
                                          "Skies & Seasons" })
                         .contains (week.category));
    }
}

//======================================================================================================================
namespace
{
// What one built-in week must contain. Both days belong to the week, so they lie six days apart.
// The last two fields are read only when named is not empty.
struct WeekRow
{
    const char* firstDay;
    const char* lastDay;
    // Compared with the total, the usable count and the length of the list, so a week with even
    // one unusable object fails.
    int objects;
    const char* named;      ///< a designation the title names, empty for none
    const char* namedDay;   ///< the day (UTC) of that object's approach
    bool hasDiscovery;      ///< the object has a discovery record in the provenance data
};

// In the order of the built-in table.
const WeekRow weekRows[30] = {
    { "2029-04-10", "2029-04-16", 43, "99942 Apophis", "2029-04-13", true },
    { "2015-10-27", "2015-11-02", 77, "(2015 TB145)", "2015-10-31", true },
    { "2013-02-12", "2013-02-18", 71, "367943 Duende", "2013-02-15", true },
    { "2019-07-21", "2019-07-27", 80, "(2019 OK)", "2019-07-25", true },
    { "2011-11-05", "2011-11-11", 77, "(2005 YU55)", "2011-11-08", true },
    { "2017-04-16", "2017-04-22", 82, "(2014 JO25)", "2017-04-19", false },
    { "1989-03-19", "1989-03-25", 31, "4581 Asclepius", "1989-03-22", true },
    { "2021-03-18", "2021-03-24", 44, "(2001 FO32)", "2021-03-21", true },
    { "2004-09-26", "2004-10-02", 44, "4179 Toutatis", "2004-09-29", true },
    { "2002-06-11", "2002-06-17", 38, "(2002 MN)", "2002-06-14", true },
    { "1991-01-15", "1991-01-21", 32, "(1991 BA)", "1991-01-18", true },
    { "1994-12-05", "1994-12-11", 31, "(1994 XM1)", "1994-12-09", true },
    { "2003-09-24", "2003-09-30", 58, "(2003 SQ222)", "2003-09-27", false },
    { "2010-01-11", "2010-01-17", 58, "(2010 AL30)", "2010-01-13", true },
    { "2022-10-01", "2022-10-07", 56, "65803 Didymos", "2022-10-03", true },
    { "2017-10-09", "2017-10-15", 116, "(2012 TC4)", "2017-10-12", true },
    { "2013-05-28", "2013-06-03", 50, "(1998 QE2)", "2013-05-31", true },
    { "2015-01-23", "2015-01-29", 82, "(2004 BL86)", "2015-01-26", true },
    { "1908-06-27", "1908-07-03", 33, "", "", false },
    { "1937-10-26", "1937-11-01", 33, "69230 Hermes", "1937-10-30", true },
    { "1969-07-16", "1969-07-22", 26, "", "", false },
    { "1972-08-06", "1972-08-12", 38, "", "", false },
    { "1999-12-28", "2000-01-03", 30, "", "", false },
    { "2026-06-28", "2026-07-04", 29, "", "", false },
    { "2020-08-12", "2020-08-18", 42, "", "", false },
    { "2023-01-22", "2023-01-28", 42, "", "", false },
    { "2024-12-24", "2024-12-30", 38, "", "", false },
    { "1995-01-01", "1995-01-07", 28, "", "", false },
    { "2036-04-10", "2036-04-16", 27, "", "", false },
    { "2062-01-01", "2062-01-07", 24, "", "", false },
};

/** Days since 1970-01-01 (UTC) of a moment in milliseconds. */
std::int32_t utcDayNumber (double ms)
{
    // The floor matters before 1970, where times are negative: -1 ms belongs to day -1, but the
    // cast alone would round it to day 0. The 1937 row depends on this.
    return (std::int32_t) std::floor (ms / 86400000.0);
}
} // namespace

TEST (BuiltInWeeks, EveryWeekPassesTheWeekFileCheckWithItsListedContents)
{
    // Loaded once before the loop, since the last check of a row looks up discovery records.
    sorvane::loadEmbeddedProvenance();

    for (int row = 0; row < 30; ++row)
    {
        const auto& expected = weekRows[row];
        SCOPED_TRACE (juce::String (row) + " " + sorvane::builtInWeeks[(size_t) row].id);

        const auto text = sorvane::builtInWeekJson (row);
        // An ASSERT leaves the whole test, so a row that fails here keeps later rows from being
        // checked, whereas a failed EXPECT lets the loop go on.
        ASSERT_TRUE (text.isNotEmpty());
        const auto check = ostvel::checkDataset (text, {});
        ASSERT_TRUE (check.error.isEmpty()) << check.error;
        EXPECT_EQ (check.firstDay, expected.firstDay);
        EXPECT_EQ (check.lastDay, expected.lastDay);
        EXPECT_EQ (check.dayCount, 7);
        EXPECT_EQ (check.objectCount, expected.objects);
        EXPECT_EQ (check.usableCount, expected.objects);
        EXPECT_EQ ((int) check.feed.approaches.size(), expected.objects);
        EXPECT_EQ (check.schema, 0);
        EXPECT_TRUE (check.note.isEmpty());

        // Every approach falls inside its week and links to a small-body id.
        std::int32_t first = 0, last = 0;
        // The days become a half-open range in milliseconds. For 1999-12-28 to 2000-01-03 they are
        // 10953 and 10959, so times run from the start of day 10953 up to, but not including, the
        // start of day 10960.
        ostvel::dayNumber (expected.firstDay, first);
        ostvel::dayNumber (expected.lastDay, last);
        for (const auto& a : check.feed.approaches)
        {
            EXPECT_GE (a.time, first * 86400000.0);
            EXPECT_LT (a.time, (last + 1) * 86400000.0);
            EXPECT_TRUE (sorvane::smallBodyId (a.url).containsOnly ("0123456789")) << a.url;
            // Needed beside the digit check, because containsOnly is also true for an empty
            // string.
            EXPECT_FALSE (sorvane::smallBodyId (a.url).isEmpty());
            EXPECT_GT (a.diameterKm, 0.0);
        }

        if (juce::String (expected.named).isEmpty())
            continue;

        const ostvel::Approach* named = nullptr;
        // A substring match, so the table may hold a shorter designation than the full name in the
        // feed. If several names contain it, the last one is used.
        for (const auto& a : check.feed.approaches)
            if (a.name.contains (expected.named))
                named = &a;
        ASSERT_NE (named, nullptr) << expected.named;
        std::int32_t namedDay = 0;
        ASSERT_TRUE (ostvel::dayNumber (expected.namedDay, namedDay));
        EXPECT_EQ (utcDayNumber (named->time), namedDay);
        // Works both ways: a row marked false, such as (2014 JO25), fails if a discovery record
        // does turn up.
        EXPECT_EQ (sorvane::provenanceFor (*named) != nullptr, expected.hasDiscovery);
    }
}
