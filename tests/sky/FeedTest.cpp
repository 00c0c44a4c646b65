/*
 * Checks how feed text becomes a list of close approaches in time order, going from text that
 * cannot be parsed, through feeds of the wrong shape, to complete and partial objects. Trouble
 * with the whole feed is reported as a sentence in the error field, while a single bad object or
 * day is skipped without one. Most inputs are written out as JSON here, and the sorting test
 * builds its own from the shared fixtures.
 */
#include "sky/Feed.h"
#include "support/WeekFixtures.h"

#include <gtest/gtest.h>

using namespace testing_sky;

TEST (Feed, TextThatIsNotJsonGivesTheParserMessage)
{
    const auto feed = ostvel::parseFeed ("{ not json");
    EXPECT_TRUE (feed.error.startsWith ("Could not read the feed. "));
    // Being longer than the prefix shows that the parser's own message was added after it.
    EXPECT_GT (feed.error.length(), juce::String ("Could not read the feed. ").length());
    EXPECT_TRUE (feed.approaches.empty());
}

TEST (Feed, MissingOrMisshapenNearEarthObjects)
{
    // In turn: a root that is a list, an object without the key, and the key holding a list where
    // days by name are expected.
    for (const auto* text : { "[1, 2]", "{\"links\": {}}", "{\"near_earth_objects\": [1]}" })
    {
        SCOPED_TRACE (text);
        const auto feed = ostvel::parseFeed (text);
        EXPECT_EQ (feed.error, "The feed has no near_earth_objects.");
        EXPECT_TRUE (feed.approaches.empty());
    }
}

TEST (Feed, EmptyDaysGiveNoUsableApproaches)
{
    // The day "x" is neither a date nor a list, yet it is passed over without an error of its own.
    // Day names are judged later, by checkDataset.
    const auto feed = ostvel::parseFeed (R"json({"near_earth_objects": {"2024-01-01": [], "2024-01-02": [], "x": 3}})json");
    EXPECT_EQ (feed.error, "The feed contained no usable close approaches.");
}

TEST (Feed, ReadsEveryFieldOfAnApproach)
{
    // Speed, distance and the observation count arrive as strings while the time and the data arc
    // are numbers, so both forms have to be read. The two extra approach entries carry times 5 and
    // 6 to make it plain if the wrong one were used.
    const auto text = R"json({"near_earth_objects": {"2015-10-31": [{
        "name": "(2015 TB145)", "nasa_jpl_url": "https://x/?sstr=3731587",
        "is_potentially_hazardous_asteroid": true,
        "estimated_diameter": {"kilometers": {"estimated_diameter_min": 0.1, "estimated_diameter_max": 0.3}},
        "close_approach_data": [
            {"epoch_date_close_approach": 1446310860000,
             "relative_velocity": {"kilometers_per_second": "35.0112"},
             "miss_distance": {"kilometers": "486000.5"}},
            {"epoch_date_close_approach": 5,
             "relative_velocity": {"kilometers_per_second": "1"},
             "miss_distance": {"kilometers": "1"}},
            {"epoch_date_close_approach": 6,
             "relative_velocity": {"kilometers_per_second": "1"},
             "miss_distance": {"kilometers": "1"}}],
        "orbital_data": {"first_observation_date": "2015-10-10", "last_observation_date": "2015-11-08",
                         "observations_used": "120", "data_arc_in_days": 29}}]}})json";
    const auto feed = ostvel::parseFeed (text);
    ASSERT_TRUE (feed.error.isEmpty()) << feed.error;
    // One object gives one approach, taken from the first entry of its list, however many entries
    // follow.
    ASSERT_EQ (feed.approaches.size(), 1u);

    const auto& a = feed.approaches[0];
    EXPECT_EQ (a.name, "(2015 TB145)");
    EXPECT_EQ (a.url, "https://x/?sstr=3731587");
    EXPECT_DOUBLE_EQ (a.time, 1446310860000.0);
    EXPECT_DOUBLE_EQ (a.missKm, 486000.5);
    EXPECT_DOUBLE_EQ (a.speedKmS, 35.0112);
    // The diameter is the middle of the estimated range: (0.1 + 0.3) / 2 = 0.2.
    EXPECT_DOUBLE_EQ (a.diameterKm, 0.2);
    EXPECT_TRUE (a.hazardous);
    EXPECT_EQ (a.firstObservation, "2015-10-10");
    EXPECT_EQ (a.lastObservation, "2015-11-08");
    EXPECT_EQ (a.observationsUsed, 120);
    EXPECT_EQ (a.dataArcDays, 29);
}

// What counts is whether a distance and a speed are present, not whether they can be read. "abc"
// is present, so that object stays with a distance of 0, whereas an object lacking the key is
// dropped.
TEST (Feed, SkipsObjectsWithoutDistanceOrSpeedButKeepsUnreadableNumbers)
{
    const auto text = R"json({"near_earth_objects": {"2024-01-01": [
        {"name": "no distance", "close_approach_data": [{"epoch_date_close_approach": 1,
            "relative_velocity": {"kilometers_per_second": "3"}}]},
        {"name": "no speed", "close_approach_data": [{"epoch_date_close_approach": 2,
            "miss_distance": {"kilometers": "3"}}]},
        {"name": "no entries", "close_approach_data": []},
        {"name": "not a list", "close_approach_data": {}},
        7,
        {"name": "abc", "close_approach_data": [{"epoch_date_close_approach": 3,
            "relative_velocity": {"kilometers_per_second": 12.5},
            "miss_distance": {"kilometers": "abc"}}]}]}})json";
    const auto feed = ostvel::parseFeed (text);
    ASSERT_EQ (feed.approaches.size(), 1u);
    EXPECT_EQ (feed.approaches[0].name, "abc");
    EXPECT_EQ (feed.approaches[0].missKm, 0.0);
    EXPECT_DOUBLE_EQ (feed.approaches[0].speedKmS, 12.5);
    // Fields that are absent keep their empty values: zero, false or an empty string.
    EXPECT_EQ (feed.approaches[0].diameterKm, 0.0);
    EXPECT_FALSE (feed.approaches[0].hazardous);
    EXPECT_TRUE (feed.approaches[0].firstObservation.isEmpty());
    EXPECT_EQ (feed.approaches[0].observationsUsed, 0);
}

TEST (Feed, SortsAcrossDaysAndPutsUntimedFirst)
{
    FeedObject late, early, untimed;
    late.name = "late";
    late.time = 3000;
    early.name = "early";
    early.time = 2000;
    // The later day is given first, so the expected order cannot come from the order of the input.
    auto text = feedJson ({ { "2024-01-02", { late } }, { "2024-01-01", { early } } });
    // An object without a time: drop the key from a copy of the object text.
    text = text.replace ("]}}", "," + objectJson (untimed).replace ("\"epoch_date_close_approach\":1000000000000,", "")
                                    .replace ("(2000 AA)", "untimed")
                                    + "]}}");
    const auto feed = ostvel::parseFeed (text);
    ASSERT_TRUE (feed.error.isEmpty()) << feed.error;
    ASSERT_EQ (feed.approaches.size(), 3u);
    EXPECT_EQ (feed.approaches[0].name, "untimed");
    // A missing time is read as 0, and that is what puts the object ahead of the timed ones.
    EXPECT_EQ (feed.approaches[0].time, 0.0);
    EXPECT_EQ (feed.approaches[1].name, "early");
    EXPECT_EQ (feed.approaches[2].name, "late");
}
