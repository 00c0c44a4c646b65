/*
 * Keeps the fixed catalogue of weeks and hands out their titles, either all at once for a choice
 * list or one by index. Position in the table is the only key used here: both functions walk or
 * index the same array, so title number n in the list and the title looked up for n agree. The
 * table is constant and each call builds its own strings, so no call changes anything another
 * could see.
 */
#include "sky/BuiltInWeeks.h"

namespace sorvane
{
// The index is the row's position, not the number in its id: row 4 is "primer-14" and row 7 is
// "primer-07". Moving or inserting a row therefore changes which week an index means. Rows of one
// category stand together: 0 to 8, 9 to 13, 14 to 17, 18 to 22 and 23 to 29. The array size is
// fixed at 30, so a row taken out without lowering the size would leave null pointers at the end.
const std::array<BuiltInWeek, 30> builtInWeeks { {
    { "primer-01", "Apophis Flyby · Apr 2029", "The famous one — 99942 Apophis predicted to pass nearer than TV satellites.", "Famous Flybys" },
    { "primer-02", "Halloween Skull · Oct 2015", "2015 TB145, the skull-shaped asteroid, buzzes Earth on Halloween.", "Famous Flybys" },
    { "primer-03", "Chelyabinsk Week · Feb 2013", "The week a meteor hit Russia while asteroid Duende flew past the same day.", "Famous Flybys" },
    { "primer-04", "The One That Snuck Up · Jul 2019", "2019 OK — a 100-metre rock spotted only days before its close pass.", "Famous Flybys" },
    { "primer-14", "YU55 Inside the Moon · Nov 2011", "400-metre 2005 YU55 passes closer than the Moon.", "Famous Flybys" },
    { "primer-18", "“The Rock” · Apr 2017", "650-metre 2014 JO25 — the brightest close pass in over a decade.", "Famous Flybys" },
    { "primer-24", "Six-Hour Miss · Mar 1989", "4581 Asclepius crossed Earth's orbit where we had been six hours earlier.", "Famous Flybys" },
    { "primer-07", "Giant FO32 · Mar 2021", "2001 FO32, the largest asteroid to pass Earth in 2021, at 34 km/s.", "Famous Flybys" },
    { "primer-08", "Toutatis · Sep 2004", "Tumbling giant 4179 Toutatis makes its famous 2004 approach.", "Famous Flybys" },
    { "primer-19", "2002 MN Blindside · Jun 2002", "A football-pitch-sized rock spotted three days after it had passed.", "Record Grazers" },
    { "primer-25", "1991 BA Grazer · Jan 1991", "A record-setting pass inside half the lunar distance.", "Record Grazers" },
    { "primer-26", "1994 XM1 Record · Dec 1994", "The closest observed pass of its era — about 105,000 km.", "Record Grazers" },
    { "primer-27", "SQ222 Skimmer · Sep 2003", "2003 SQ222 briefly held the record for the closest non-impacting pass.", "Record Grazers" },
    { "primer-28", "AL30 Surprise · Jan 2010", "2010 AL30, found three days before slipping past at a third of lunar distance.", "Record Grazers" },
    { "primer-23", "DART Aftermath · Oct 2022", "Didymos passes days after humanity nudged its moon Dimorphos.", "Missions & Moons" },
    { "primer-17", "TC4 Defence Drill · Oct 2017", "2012 TC4's flyby became a worldwide planetary-defence exercise.", "Missions & Moons" },
    { "primer-15", "QE2 Brings a Moon · May 2013", "Asteroid 1998 QE2 sails past with its own small moon in tow.", "Missions & Moons" },
    { "primer-16", "BL86 and Companion · Jan 2015", "2004 BL86's flyby revealed it carries a moon of its own.", "Missions & Moons" },
    { "primer-21", "Tunguska Week · Jun 1908", "The week a fireball flattened a Siberian forest — today's catalog, overlaid.", "History" },
    { "primer-13", "Hermes Vanishes · Oct 1937", "69230 Hermes shocked astronomers, then went missing for 66 years.", "History" },
    { "primer-11", "Apollo 11 Week · Jul 1969", "The sky overhead during the first Moon walk — visitors nobody knew about.", "History" },
    { "primer-22", "Daylight Fireball · Aug 1972", "The week a meteor skipped off Earth's atmosphere over the Rockies.", "History" },
    { "primer-12", "Millennium Eve · Dec 1999", "What flew past while the world worried about Y2K.", "History" },
    { "primer-09", "Last Week's Sky · Jun 2026", "A recent, ordinary week — what the sky sounds like right now.", "Skies & Seasons" },
    { "primer-05", "August Swarm · 2020", "A busy summer week: 42 objects, four flagged potentially hazardous.", "Skies & Seasons" },
    { "primer-06", "Winter Traffic · Jan 2023", "Steady traffic with a 3.4 million km closest pass.", "Skies & Seasons" },
    { "primer-29", "Christmas Sky · Dec 2024", "The visitors of Christmas week, 2024.", "Skies & Seasons" },
    { "primer-10", "Quiet Nineties · Jan 1995", "A sparse early-survey week: only 28 known visitors.", "Skies & Seasons" },
    { "primer-20", "The Sky of 2036 · Apr 2036", "Predicted traffic a decade out — the future, computed today.", "Skies & Seasons" },
    { "primer-30", "The Sky of 2062 · Jan 2062", "A far-future forecast — the sky of the next century.", "Skies & Seasons" },
} };

juce::StringArray builtInWeekTitles()
{
    juce::StringArray titles;
    // Titles contain characters outside ASCII, such as the middle dot and curly quotes, so the
    // bytes must be decoded as UTF-8; JUCE's plain char constructor expects ASCII.
    for (const auto& week : builtInWeeks)
        titles.add (juce::String::fromUTF8 (week.title));
    return titles;
}

juce::String weekTitle (int index)
{
    // An index out of range gives an empty text instead of the nearest title, so a caller can tell
    // that no week matches. Checking for negatives first also makes the cast to size_t below
    // valid.
    if (index < 0 || index >= (int) builtInWeeks.size())
        return {};
    return juce::String::fromUTF8 (builtInWeeks[(size_t) index].title);
}
} // namespace sorvane
