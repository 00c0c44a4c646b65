/*
 * Converts dates written year-month-day to day counts, and makes month labels from them. Both
 * public functions split the text the same way, but only the day count checks that the date
 * exists.
 */
#include "sky/Calendar.h"

namespace ostvel
{
namespace
{
    juce::StringArray dayTokens (const juce::String& text)
    {
        juce::StringArray tokens;
        tokens.addTokens (text.trim(), "-", {});
        return tokens;
    }

    // Howard Hinnant's days-from-civil and civil-from-days: 400-year eras of March-based years.
    std::int64_t daysFromCivil (std::int64_t y, std::int64_t m, std::int64_t d)
    {
        // Years start in March here, which puts the leap day last; January and February belong to
        // the year before.
        y -= m <= 2 ? 1 : 0;
        // Division truncates toward zero, so negative years are shifted first to round down.
        const auto era = (y >= 0 ? y : y - 399) / 400;
        const auto yoe = y - era * 400;
        const auto doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const auto doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // For 2024-02-29, era 5 and day 8765 of the era give 730485 + 8765 - 719468 = 19782.
        return era * 146097 + doe - 719468;
    }

    void civilFromDays (std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d)
    {
        z += 719468;
        const auto era = (z >= 0 ? z : z - 146096) / 146097;
        const auto doe = z - era * 146097;
        const auto yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const auto doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const auto mp = (5 * doy + 2) / 153;
        d = doy - (153 * mp + 2) / 5 + 1;
        m = mp + (mp < 10 ? 3 : -9);
        y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    }
} // namespace

bool dayNumber (const juce::String& text, std::int32_t& days)
{
    const auto tokens = dayTokens (text);
    if (tokens.size() != 3)
        return false;

    std::int64_t parts[3] {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& token = tokens[i];
        if (token.isEmpty() || ! token.containsOnly ("0123456789"))
            return false;

        // Any number of leading zeros is fine; a longer number is out of range anyway and must not overflow.
        const auto digits = token.trimCharactersAtStart ("0");
        // Nine digits always fit; a part of only zeros becomes empty, reads as 0 and fails the
        // range check.
        if (digits.length() > 9)
            return false;
        parts[i] = digits.getLargeIntValue();
    }

    const auto year = parts[0], month = parts[1], day = parts[2];
    if (year < 1900 || year > 2200 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;

    const auto count = daysFromCivil (year, month, day);
    std::int64_t y = 0, m = 0, d = 0;
    civilFromDays (count, y, m, d);
    // The round trip catches days the month lacks: 2023-02-29 comes back as 2023-03-01 and is
    // refused.
    if (y != year || m != month || d != day)
        return false;

    days = (std::int32_t) count;
    return true;
}

juce::String monthLabel (const juce::String& text)
{
    static const char* const names[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto tokens = dayTokens (text);
    if (tokens.size() != 3)
        return {};

    // Text that isn't a number reads as 0 and is clamped to "Jan"; the year is copied as written.
    const auto month = juce::jlimit (1, 12, tokens[1].getIntValue());
    return juce::String (names[month - 1]) + " " + tokens[0];
}
} // namespace ostvel
