/*
 * Pins the two text-to-date helpers with tables of texts and expected results. Day numbers count
 * from 1970-01-01, so earlier dates are negative, and the years accepted run from 1900 to 2200,
 * with the last day inside and the first day outside tested at each end.
 */
#include "sky/Calendar.h"

#include <gtest/gtest.h>

TEST (Calendar, DayNumbers)
{
    struct Case { const char* text; bool ok; std::int32_t days; };
    const Case cases[] = {
        { "1970-01-01", true, 0 },      { "1970-01-02", true, 1 },       { "1969-12-31", true, -1 },
        { "2000-03-01", true, 11017 },  { "2024-02-29", true, 19782 },   { "2024-1-5", true, 19727 },
        { " 2024-01-05 ", true, 19727 }, { "1900-01-01", true, -25567 }, { "2200-12-31", true, 84370 },
        { "0002024-01-05", true, 19727 },
        { "2021-02-30", false, 0 },     { "2021-04-31", false, 0 },      { "2023-02-29", false, 0 },
        { "1899-12-31", false, 0 },     { "2201-01-01", false, 0 },      { "2024-13-01", false, 0 },
        { "2024-00-10", false, 0 },     { "2024-01-00", false, 0 },      { "2024-01", false, 0 },
        { "2024-01-01-01", false, 0 },  { "2024--01", false, 0 },        { "2024-0a-01", false, 0 },
        { "+2024-01-01", false, 0 },    { "", false, 0 },                { "99999999999999999999-1-1", false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A value no case expects, so a refused text is seen to leave the output untouched.
        std::int32_t days = 12345;
        EXPECT_EQ (ostvel::dayNumber (c.text, days), c.ok);
        EXPECT_EQ (days, c.ok ? c.days : 12345);
    }
}

TEST (Calendar, MonthLabels)
{
    // An out-of-range month is pulled to the nearest one, 0 to Jan and 13 to Dec, where dayNumber
    // refuses both.
    const std::pair<const char*, const char*> cases[] = {
        { "2029-04-10", "Apr 2029" }, { "1999-12-28", "Dec 1999" }, { "2024-1-5", "Jan 2024" },
        { "2024-0-5", "Jan 2024" },   { "2024-13-5", "Dec 2024" },  { "2024-01", "" },
    };
    for (const auto& [text, label] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (ostvel::monthLabel (text), label);
    }
}
