/*
 * Checks how a list of approaches is reordered and then turned into events. applyWeekOrder changes
 * the list in place according to a reverse flag, a shuffle flag and a seed; makeWeek then gives
 * each approach an event with a phase, and makeEvent scales distance, speed and diameter to the
 * range 0 to 1. Most lists come from timed, which names approaches by their original position, so
 * the names show where each one went.
 */
#include "sky/Week.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::vector<ostvel::Approach> timed (std::initializer_list<double> times)
{
    std::vector<ostvel::Approach> list;
    int i = 0;
    for (auto t : times)
    {
        ostvel::Approach a;
        a.name = juce::String (i++);
        a.time = t;
        a.missKm = 1.0e6;
        a.speedKmS = 10.0;
        list.push_back (a);
    }
    return list;
}

juce::StringArray namesOf (const std::vector<ostvel::Approach>& list)
{
    juce::StringArray names;
    for (const auto& a : list)
        names.add (a.name);
    return names;
}
} // namespace

TEST (WeekOrder, ASingleApproachIsNeverMoved)
{
    auto list = timed ({ 500.0 });
    ostvel::applyWeekOrder (list, { true, true, 77 });
    EXPECT_EQ (list[0].time, 500.0);

    const auto week = ostvel::makeWeek (list);
    ASSERT_EQ (week.events.size(), 1u);
    EXPECT_EQ (week.events[0].phase, 0.0);
}

TEST (WeekOrder, ReverseMirrorsTimesWithinTheSpan)
{
    auto list = timed ({ 0.0, 10.0, 40.0 });
    ostvel::applyWeekOrder (list, { true, false, 1 });
    // Each time t becomes first + last - t, here 40 - t, so 0, 10, 40 turn into 40, 30, 0. The
    // list is then in rising order again, which reverses the names.
    EXPECT_EQ (list[0].time, 0.0);
    EXPECT_EQ (list[1].time, 30.0);
    EXPECT_EQ (list[2].time, 40.0);
    EXPECT_EQ (namesOf (list).joinIntoString (","), "2,1,0");

    const auto week = ostvel::makeWeek (list);
    EXPECT_DOUBLE_EQ (week.events[0].phase, 0.0);
    // The phase is the share of the span times n / (n + 1): 30 / 40 * 3 / 4 = 0.5625.
    EXPECT_DOUBLE_EQ (week.events[1].phase, 0.5625);
    EXPECT_DOUBLE_EQ (week.events[2].phase, 0.75);
}

TEST (WeekOrder, ShuffleIsRepeatableAndKeepsTheSpan)
{
    const auto source = timed ({ 0.0, 1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 6000.0, 7000.0 });
    auto a = source, b = source, c = source;
    ostvel::applyWeekOrder (a, { false, true, 1015568748u });
    ostvel::applyWeekOrder (b, { false, true, 1015568748u });
    ostvel::applyWeekOrder (c, { false, true, 12345u });

    EXPECT_EQ (namesOf (a), namesOf (b));
    EXPECT_NE (namesOf (a), namesOf (c));
    for (const auto* list : { &a, &c })
    {
        EXPECT_EQ (list->front().time, 0.0);
        EXPECT_EQ (list->back().time, 7000.0);
        for (size_t i = 1; i < list->size(); ++i)
            EXPECT_LE ((*list)[i - 1].time, (*list)[i].time);
        // Sorting the names back shows that none was lost or doubled. It works as text because the
        // eight names are single digits; "10" would sort before "2".
        auto names = namesOf (*list);
        names.sort (false);
        EXPECT_EQ (names, namesOf (source));
    }

    // Seed 1 draws 0.0000896, 0.7319532 and 0.8720866 of the span (x = x * 25214903917 + 11 mod 2^48, bits 16..47);
    // the ends are then pinned back to the span.
    auto three = timed ({ 0.0, 500.0, 1000.0 });
    ostvel::applyWeekOrder (three, { false, true, 1 });
    // The draws already rise, so the names keep their order. Pinning moves the first time from
    // about 0.09 to 0 and the last from about 872 to 1000, and leaves the middle one as drawn.
    EXPECT_EQ (namesOf (three).joinIntoString (","), "0,1,2");
    EXPECT_EQ (three[0].time, 0.0);
    EXPECT_NEAR (three[1].time, 731.9531769026071, 1.0e-9);
    EXPECT_EQ (three[2].time, 1000.0);
}

TEST (WeekOrder, ShuffleComesBeforeTheMirror)
{
    const auto source = timed ({ 0.0, 100.0, 250.0, 600.0, 1000.0 });
    auto both = source, manual = source;
    // Doing both at once must equal a shuffle followed by a mirror, to the last bit, since the
    // times are compared without a tolerance.
    ostvel::applyWeekOrder (both, { true, true, 99 });
    ostvel::applyWeekOrder (manual, { false, true, 99 });
    ostvel::applyWeekOrder (manual, { true, false, 99 });
    ASSERT_EQ (both.size(), manual.size());
    for (size_t i = 0; i < both.size(); ++i)
    {
        EXPECT_EQ (both[i].name, manual[i].name);
        EXPECT_EQ (both[i].time, manual[i].time);
    }
}

TEST (WeekOrder, SwitchingTheShuffleOnReseeds)
{
    // The step is seed * 1664525 + 1013904223, so seed 1 gives 1015568748. The second case
    // overflows 32 bits and must keep only the low ones.
    EXPECT_EQ (ostvel::nextSkySeed (1), 1015568748u);
    EXPECT_EQ (ostvel::nextSkySeed (0xffffffffu), (std::uint32_t) (0xffffffffull * 1664525ull + 1013904223ull));
}

TEST (WeekEvents, EqualTimesShareTheStart)
{
    const auto week = ostvel::makeWeek (timed ({ 42.0, 42.0 }));
    ASSERT_EQ (week.events.size(), 2u);
    // The span is zero here, so a share of it cannot be computed; both phases have to be 0 rather
    // than NaN.
    EXPECT_EQ (week.events[0].phase, 0.0);
    EXPECT_EQ (week.events[1].phase, 0.0);
}

TEST (WeekEvents, LastPhaseIsNOverNPlusOne)
{
    const auto week = ostvel::makeWeek (timed ({ 0.0, 3.0, 7.0, 9.0 }));
    EXPECT_DOUBLE_EQ (week.events.back().phase, 4.0 / 5.0);
    EXPECT_EQ (week.approaches.size(), 4u);
    EXPECT_EQ (week.serial, 0);
}

TEST (WeekEvents, FeatureScales)
{
    struct Case { double missKm, speed, diameter; float nearness, speedOut, size; };
    // Nearness falls with the logarithm of the distance in units of 384400 km, from 1 at 0.929 to
    // 0 at 191.866. One unit gives about 0.986.
    const auto lunarTerm = (float) (1.0 - std::log (1.0 / 0.929) / std::log (191.866 / 0.929));
    // Beyond the ends of a scale the result is clamped, and zero or negative input counts as the
    // low end of its scale. The last case takes the geometric mean of both ends, which is halfway
    // on a logarithmic scale and so gives 0.5.
    const Case cases[] = {
        { 384400.0, 0.0, 0.0, lunarTerm, 0.0f, 0.0f },
        { 0.0, -3.0, -1.0, 1.0f, 0.0f, 0.0f },
        { 0.929 * 384400.0 * 0.5, 2.246, 0.006389, 1.0f, 0.0f, 0.0f },
        { 191.866 * 384400.0 * 2.0, 35.712, 1.505021, 0.0f, 1.0f, 1.0f },
        { 1.0e12, 1000.0, 50.0, 0.0f, 1.0f, 1.0f },
        { 384400.0 * std::sqrt (0.929 * 191.866), std::sqrt (2.246 * 35.712), std::sqrt (0.006389 * 1.505021),
          0.5f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.missKm);
        ostvel::Approach a;
        a.missKm = c.missKm;
        a.speedKmS = c.speed;
        a.diameterKm = c.diameter;
        a.hazardous = true;
        const auto e = ostvel::makeEvent (a, 0.0, 1.0);
        EXPECT_NEAR (e.nearness, c.nearness, 1.0e-5f);
        EXPECT_NEAR (e.speed, c.speedOut, 1.0e-5f);
        EXPECT_NEAR (e.size, c.size, 1.0e-5f);
        EXPECT_TRUE (e.hazardous);
    }
    EXPECT_NEAR (lunarTerm, 0.986f, 0.0005f);
}

TEST (WeekEvents, AnEmptyListGivesAnEmptyWeek)
{
    const auto week = ostvel::makeWeek ({});
    EXPECT_TRUE (week.approaches.empty());
    EXPECT_TRUE (week.events.empty());
}
