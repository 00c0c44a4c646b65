/*
 * Feeds a CaptureRing samples whose values are their own positions in time, so that a snapshot's
 * contents reveal which stretch of audio it holds and whether it is whole. A freeze request only
 * leaves a flag; the copy is made by the next capture call, which is why the tests feed the ring
 * again after each request they want served. The reader then either claims and releases the
 * snapshot or takes a copy of it, and a request arriving while it is claimed has to wait.
 */
#include "engine/CaptureRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sorvane::engine
{
namespace
{
/** Feeds the ring blocks whose samples count up from counter (left) and down (right). */
void feed (CaptureRing& ring, int& counter, int samples, int block = 480, int channels = 2)
{
    std::vector<float> l ((size_t) block), r ((size_t) block);
    // Zero samples still make one capture call, since the loop below would not run. This serves a
    // pending freeze without adding audio.
    if (samples == 0)
        ring.capture (l.data(), r.data(), 0, channels);
    for (int done = 0; done < samples; done += block)
    {
        const auto n = std::min (block, samples - done);
        for (int i = 0; i < n; ++i)
        {
            l[(size_t) i] = static_cast<float> (counter + i);
            r[(size_t) i] = -static_cast<float> (counter + i);
        }
        // The counter belongs to the caller, so successive feeds continue one unbroken count.
        counter += n;
        ring.capture (l.data(), channels > 1 ? r.data() : nullptr, n, channels);
    }
}

TEST (CaptureRing, SnapshotHoldsEverythingSincePrepareOldestFirst)
{
    struct Case
    {
        double rate;
        double seconds;
    };
    // The cases cover a ring far from full, one overwritten several times and one a single sample
    // short of full: 16 s at 96 kHz is 1536000 samples in a capacity of 1536001.
    for (const auto c : { Case { 48000.0, 3.0 }, Case { 44100.0, 60.0 }, Case { 96000.0, 16.0 } })
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz after " << c.seconds << " s");
        CaptureRing ring;
        ring.prepare (c.rate);
        const auto w = static_cast<int> (16.0 * c.rate) + 1;
        ASSERT_EQ (ring.capacity(), w);

        auto counter = 0;
        const auto total = static_cast<int> (c.seconds * c.rate);
        feed (ring, counter, total);
        ring.requestFreeze();
        feed (ring, counter, 0);
        ASSERT_TRUE (ring.isSnapshotReady());

        const auto expectedLength = std::min (total, w);
        EXPECT_EQ (ring.snapshotLength, expectedLength);
        EXPECT_EQ (ring.snapshotChannels, 2);
        // The value of the oldest sample still held. After 60 s at 44.1 kHz, 2646000 samples have
        // passed through a ring of 705601, so the snapshot starts at 1940399.
        const auto first = total - expectedLength;
        const auto* l = ring.snapshot.getReadPointer (0);
        const auto* r = ring.snapshot.getReadPointer (1);
        // Checks a sample in each 997 to keep the long cases quick; the newest one is checked
        // separately below.
        for (int i = 0; i < expectedLength; i += 997)
        {
            ASSERT_EQ (l[i], static_cast<float> (first + i)) << i;
            ASSERT_EQ (r[i], -static_cast<float> (first + i)) << i;
        }
        EXPECT_EQ (l[expectedLength - 1], static_cast<float> (total - 1));
        // Beyond its length the snapshot must be silent, with no stale audio.
        for (int i = expectedLength; i < w; ++i)
            ASSERT_EQ (l[i], 0.0f);
    }
}

TEST (CaptureRing, MonoOutputGivesOneChannelAndSilentRight)
{
    CaptureRing ring;
    ring.prepare (48000.0);
    // Starting at one puts 101 at index 100 and keeps zero from being a captured value, so silence
    // cannot be mistaken for signal.
    auto counter = 1;
    feed (ring, counter, 48000, 512, 1);
    ring.requestFreeze();
    feed (ring, counter, 0, 512, 1);
    EXPECT_EQ (ring.snapshotChannels, 1);
    EXPECT_EQ (ring.snapshot.getSample (1, 100), 0.0f);
    EXPECT_EQ (ring.snapshot.getSample (0, 100), 101.0f);
}

TEST (CaptureRing, RequestDuringAReadWaitsForTheNextBlock)
{
    CaptureRing ring;
    ring.prepare (1000.0);
    auto counter = 0;
    feed (ring, counter, 3000);
    ring.requestFreeze();
    feed (ring, counter, 10);
    ASSERT_TRUE (ring.claimSnapshot());
    const auto lengthBefore = ring.snapshotLength;
    const auto lastBefore = ring.snapshot.getSample (0, lengthBefore - 1);

    // A second FREEZE while the message thread reads leaves the snapshot alone.
    ring.requestFreeze();
    // The claimed snapshot must not change, but these 100 samples still enter the ring and show up
    // in the next snapshot.
    feed (ring, counter, 100);
    EXPECT_EQ (ring.snapshotLength, lengthBefore);
    EXPECT_EQ (ring.snapshot.getSample (0, lengthBefore - 1), lastBefore);
    // The request stays pending instead of being dropped, so the first block after the release
    // serves it without a new one.
    EXPECT_TRUE (ring.freezeRequest.load());

    ring.releaseSnapshot();
    feed (ring, counter, 10);
    EXPECT_TRUE (ring.isSnapshotReady());
    // 3000 + 10 + 100 + 10 samples: nothing was lost during the read, and the block that serves
    // the request is itself part of the snapshot.
    EXPECT_EQ (ring.snapshotLength, 3120);
    EXPECT_EQ (ring.snapshot.getSample (0, 3119), 3119.0f);
}

TEST (CaptureRing, SnapshotsTakenWhileTheAudioThreadKeepsFreezingAreNeverTorn)
{
    CaptureRing ring;
    ring.prepare (1000.0); // 16001 samples: small enough to hammer
    std::atomic<bool> stop { false };
    std::atomic<int> taken { 0 };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
    {
        juce::AudioBuffer<float> copy;
        while (! stop.load())
        {
            const auto got = ring.takeSnapshot (copy);
            // A snapshot of fewer than two samples has no step to check, so it is not counted as
            // taken.
            if (got.length < 2)
                continue;
            // A whole snapshot counts up by one from its first sample to its last.
            const auto* l = copy.getReadPointer (0);
            // The first value differs between snapshots once the ring has wrapped, so the count is
            // checked relative to it.
            const auto first = l[0];
            for (int i = 1; i < got.length; ++i)
                if (l[i] != first + static_cast<float> (i))
                {
                    ++torn;
                    // One break in the count is enough; stopping here counts a torn snapshot once.
                    break;
                }
            ++taken;
        }
    });

    // Keep freezing until the reader has taken a good number of snapshots; on a loaded machine the reader may be
    // scheduled rarely, so the writer yields each block and only the float counter's exact range bounds the run.
    auto counter = 0;
    // The limit of 8000000 stays below 2^24 = 16777216, up to which a float holds each whole
    // number exactly. Beyond that, rounding would look like a torn snapshot.
    while (taken.load() < 200 && counter < 8000000)
    {
        ring.requestFreeze();
        feed (ring, counter, 64, 64);
        std::this_thread::yield();
    }
    // The reader loops until it sees this flag, so it must be set before the join.
    stop.store (true);
    reader.join();
    // Without at least one snapshot taken, finding none torn would prove nothing.
    EXPECT_GT (taken.load(), 0);
    EXPECT_EQ (torn.load(), 0);
}

TEST (CaptureRing, LowestNoteWindowRestartsAtEveryNote)
{
    CaptureRing ring;
    ring.prepare (1000.0);
    ring.noteStarted (60);
    ring.noteStarted (64);
    EXPECT_EQ (ring.lowestNote, 60);
    ring.noteStarted (55);
    EXPECT_EQ (ring.lowestNote, 55);

    auto counter = 0;
    // At 1000 Hz, 15000 samples are 15 s, just inside the window.
    feed (ring, counter, 15000);
    ring.noteStarted (70); // within 16 s of the last note: 55 stays
    EXPECT_EQ (ring.lowestNote, 55);
    // The gap is measured from the latest note, 70, and not from the lowest. Exactly 16 s without
    // a note is already enough to restart the window.
    feed (ring, counter, 16000);
    ring.noteStarted (72); // after a 16 s gap the window starts afresh
    EXPECT_EQ (ring.lowestNote, 72);
}

TEST (CaptureRing, TheSnapshotCarriesTheLowestNoteOfItsTime)
{
    CaptureRing ring;
    ring.prepare (1000.0);
    auto counter = 0;
    feed (ring, counter, 2000);
    juce::AudioBuffer<float> copy;
    ring.requestFreeze();
    feed (ring, counter, 10);
    EXPECT_EQ (ring.takeSnapshot (copy).root, -1); // no note yet

    ring.noteStarted (60);
    ring.requestFreeze();
    feed (ring, counter, 10);
    // The root is fixed when the freeze is served, so a lower note arriving before the snapshot is
    // taken must not alter it. The next freeze picks it up.
    ring.noteStarted (36); // after the snapshot: not its root
    EXPECT_EQ (ring.takeSnapshot (copy).root, 60);

    ring.requestFreeze();
    feed (ring, counter, 10);
    EXPECT_EQ (ring.takeSnapshot (copy).root, 36);

    ring.prepare (1000.0);
    EXPECT_EQ (ring.snapshotRoot, -1);
}

TEST (CaptureRing, PrepareAtTheSameRateKeepsItsMemoryAndEmptiesTheCapture)
{
    CaptureRing ring;
    ring.prepare (48000.0);
    const auto* ringData = ring.ring.getReadPointer (0);
    const auto* snapshotData = ring.snapshot.getReadPointer (0);
    auto counter = 0;
    feed (ring, counter, 1000);
    ring.requestFreeze();
    feed (ring, counter, 10);
    // No block follows this request, so prepare meets both a finished snapshot and a pending
    // freeze, and has to clear the two of them.
    ring.requestFreeze();

    ring.prepare (48000.0);
    EXPECT_EQ (ring.ring.getReadPointer (0), ringData);
    EXPECT_EQ (ring.snapshot.getReadPointer (0), snapshotData);
    EXPECT_EQ (ring.writeIndex, 0);
    EXPECT_FALSE (ring.wrapped);
    EXPECT_FALSE (ring.isSnapshotReady());
    EXPECT_FALSE (ring.freezeRequest.load());
    // This sample held 5 in the earlier snapshot, so zero shows that the kept memory was wiped and
    // not just marked as empty.
    EXPECT_EQ (ring.snapshot.getSample (0, 5), 0.0f);
}
} // namespace
} // namespace sorvane::engine
