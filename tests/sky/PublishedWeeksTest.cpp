/*
 * Checks how weeks pass from a publishing thread to an audio thread, first step by step on one
 * thread and then with two threads running at once. publish numbers a week and makes it the
 * pending one, adopt takes the pending week, and prune, called with the mutex held, drops weeks
 * that are no longer needed. The threaded test publishes weeks whose tag equals their serial, so
 * the reader can recognise a torn or freed week from its contents.
 */
#include "sky/PublishedWeeks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A week whose approaches all carry `tag` as their name and whose events match them one to one. */
ostvel::Week taggedWeek (int tag, int size)
{
    std::vector<ostvel::Approach> list ((size_t) size);
    for (int i = 0; i < size; ++i)
    {
        list[(size_t) i].name = juce::String (tag);
        list[(size_t) i].time = i * 1000.0;
    }
    return ostvel::makeWeek (std::move (list));
}
} // namespace

TEST (PublishedWeeks, WeeksWaitUntilTheAudioThreadAdoptsOne)
{
    sorvane::PublishedWeeks published;
    EXPECT_EQ (published.newest(), nullptr);
    EXPECT_EQ (published.adopt(), nullptr);
    EXPECT_EQ (published.adopted.load(), 0);

    // With no adoption in between, all three weeks stay stored while only the last is pending, so
    // adopt below goes straight to serial 3.
    const auto first = published.publish (taggedWeek (1, 3));
    const auto second = published.publish (taggedWeek (2, 3));
    const auto third = published.publish (taggedWeek (3, 3));
    EXPECT_EQ (first->serial, 1);
    EXPECT_EQ (third->serial, 3);
    EXPECT_EQ (published.lastSerial, 3);
    EXPECT_EQ (published.weeks.size(), 3u);
    EXPECT_EQ (published.pending.load(), third.get());
    EXPECT_EQ (published.newest(), third);

    const auto* adopted = published.adopt();
    EXPECT_EQ (adopted, third.get());
    EXPECT_EQ (published.adopted.load(), 3);
    EXPECT_EQ (published.pending.load(), nullptr);
    // The first adopt emptied the pending slot, so asking again without a new publication gives
    // null.
    EXPECT_EQ (published.adopt(), nullptr);

    {
        const std::lock_guard<std::mutex> lock (published.mutex);
        published.prune();
    }
    ASSERT_EQ (published.weeks.size(), 1u);
    EXPECT_EQ (published.weeks[0], third);

    // A newer week keeps the played one alive until it is adopted in turn.
    const auto fourth = published.publish (taggedWeek (4, 1));
    EXPECT_EQ (published.weeks.size(), 2u);
    EXPECT_EQ (published.adopt(), fourth.get());
    const std::lock_guard<std::mutex> lock (published.mutex);
    published.prune();
    ASSERT_EQ (published.weeks.size(), 1u);
    EXPECT_EQ (published.weeks[0], fourth);
}

TEST (PublishedWeeks, ASimulatedAudioThreadAlwaysReadsAWholeLiveWeek)
{
    sorvane::PublishedWeeks published;
    constexpr int publications = 3000;

    std::atomic<bool> stop { false };
    std::atomic<int> faults { 0 }, adoptions { 0 };

    std::thread audio ([&]
    {
        const ostvel::Week* played = nullptr;
        std::int64_t lastSerial = 0;
        while (! stop.load())
        {
            if (auto* week = published.adopt())
            {
                // Serials may jump when several weeks are published between two adoptions, but
                // they must rise.
                if (week->serial <= lastSerial)
                    ++faults;
                lastSerial = week->serial;
                // This pointer owns nothing. It stays valid across rounds only because prune
                // spares the adopted week until a newer one is adopted.
                played = week;
                ++adoptions;
            }
            // Read the whole played week every "block", as the engine does.
            if (played != nullptr)
            {
                if (played->approaches.size() != played->events.size())
                    ++faults;
                const auto tag = juce::String (played->serial);
                for (const auto& a : played->approaches)
                    if (a.name != tag)
                        ++faults;
            }
        }
    });

    for (int i = 1; i <= publications; ++i)
    {
        // Sizes cycle from 1 to 17 (i = 16 gives 17, i = 17 gives 1), so neighbouring weeks differ
        // in length as well as in tag.
        published.publish (taggedWeek (i, 1 + i % 17));
        if (i % 5 == 0)
        {
            const std::lock_guard<std::mutex> lock (published.mutex);
            published.prune();
        }
        if (i % 64 == 0)
            std::this_thread::yield();
    }

    // Stopping before the last serial is adopted could leave an older week in use, and the final
    // count of one week would not hold.
    while (published.adopted.load() != publications)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ (faults.load(), 0);
    EXPECT_GT (adoptions.load(), 0);
    const std::lock_guard<std::mutex> lock (published.mutex);
    published.prune();
    ASSERT_EQ (published.weeks.size(), 1u);
    EXPECT_EQ (published.weeks[0]->serial, publications);
}
