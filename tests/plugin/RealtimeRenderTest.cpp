#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"
#include "support/TakeFixtures.h"
#include "support/WatchedBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

/** Prepares p at 48 kHz for blocks of blockSize, with a host transport playing from the start at bpm. */
void prepareRolling (SorvaneProcessor& p, FakePlayHead& head, double bpm, int blockSize)
{
    head.bpm = bpm;
    head.ppq = 0.0;
    head.playing = true;
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (48000.0, blockSize);
    p.prepareToPlay (48000.0, blockSize);
}

TEST (RealtimeRender, TheWatchSeesAllocationsFreesAndLocksOfItsOwnThreadOnly)
{
    std::mutex m;
    auto fromElsewhere = std::make_unique<int> (3);
    ScopedRealtimeWatch watch;
    {
        const auto held = std::make_unique<int> (1);
        const std::lock_guard<std::mutex> lock (m);
    }
    fromElsewhere.reset(); // a block allocated before the watch, freed under it
    if (ScopedRealtimeWatch::recordsFrees())
        EXPECT_EQ (watch.frees(), 2);
    std::thread other ([&m] { const auto held = std::make_unique<int> (2); const std::lock_guard<std::mutex> lock (m); });
    other.join();
    EXPECT_GE (watch.allocations(), 1); // thread start-up may allocate on this thread too
    if (! ScopedRealtimeWatch::recordsLocks())
        return;
    const auto locks = watch.locks();
    ASSERT_FALSE (locks.empty());
    EXPECT_EQ (std::count (locks.begin(), locks.end(), (const void*) &m), 1);
}

/** A busy MPE phrase on a processor with every stage at work; renders on its own thread as a host would. */
TEST (RealtimeRender, SteadyRenderingOfABusyPhraseAllocatesNothingAndLocksOnlyWhatItMay)
{
    SorvaneProcessor p;
    FakePlayHead head;
    prepareRolling (p, head, 124.0, 512);

    auto stereo = torvik::testing::makeSine (220.0, 2.0, 48000.0);
    stereo.setSize (2, stereo.getNumSamples(), true);
    stereo.copyFrom (1, 0, stereo, 0, 0, stereo.getNumSamples());
    stereo.applyGain (1, 0, stereo.getNumSamples(), 0.5f);
    p.publishTake (ostvel::VoiceSample::create (stereo, 48000.0, "stereo"));

    for (const auto& [id, value] : std::map<juce::String, float> {
             { "mono", 0.0f }, { "mpe", 1.0f }, { "sampleLevel", 1.0f }, { "fileSync", 1.0f }, { "transit", 1.0f },
             { "transitSet", 511.0f }, { "transitRate", 4.0f }, { "crackle", 0.4f }, { "whispDensity", 1.0f },
             { "moonOn", 1.0f }, { "moonMix", 0.5f }, { "space", 0.8f }, { "shimmer", 0.6f }, { "absorb", 0.7f },
             { "retrograde", 0.5f }, { "temperament", 1.0f }, { "hull", 1.0f }, { "body", 0.5f }, { "mutePair", 0.0f } })
        setParameter (p, id, value);

    // The keyboard state's own lock, found by taking it once on this thread.
    const void* keyboardLock = nullptr;
    if (ScopedRealtimeWatch::recordsLocks())
    {
        juce::MidiBuffer none;
        ScopedRealtimeWatch watch;
        p.keyboardState.processNextMidiBuffer (none, 0, 0, false);
        const auto locks = watch.locks();
        ASSERT_EQ (locks.size(), 1u);
        keyboardLock = locks.front();
    }
    const void* takeLock = p.takeMutex.native_handle();

    constexpr int blocks = 160;
    std::vector<long> allocations (blocks, 0), frees (blocks, 0);
    std::vector<std::vector<const void*>> locks (blocks);
    bool finite = true;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (16384);
        std::vector<const void*> seen;
        seen.reserve (4096);

        for (int b = -1; b < blocks; ++b)
        {
            midi.clear();
            // Notes walk up and down on the member channels; about twenty stay held.
            const auto on = 30 + (b * 7 + 11) % 60;
            const auto off = 30 + ((b - 10) * 7 + 11) % 60;
            const auto channel = 2 + ((b + 15) % 15);
            midi.addEvent (juce::MidiMessage::noteOn (channel, on, (juce::uint8) (60 + b % 60)), (b * 37) % 512);
            if (b >= 10)
                midi.addEvent (juce::MidiMessage::noteOff (2 + ((b + 5) % 15), off), (b * 53) % 512);
            for (int c = 2; c <= 16; ++c)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (c, 8192 + (int) (2500.0 * std::sin (0.05 * b + c))),
                               (c * 31) % 512);
                midi.addEvent (juce::MidiMessage::channelPressureChange (c, (b + c) % 128), (c * 17) % 512);
                midi.addEvent (juce::MidiMessage::controllerEvent (c, 74, (b * 3 + c) % 128), (c * 13) % 512);
            }
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), 200);

            if (b < 0)
            {
                p.processBlock (buffer, midi); // the first block may set up what it uses once
                continue;
            }

            {
                ScopedRealtimeWatch watch;
                p.processBlock (buffer, midi);
                allocations[(size_t) b] = watch.allocations();
                frees[(size_t) b] = watch.frees();
                locks[(size_t) b] = watch.locks();
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));
            head.ppq = *head.ppq + 512.0 / 48000.0 * 124.0 / 60.0;
        }
    });
    audio.join();

    EXPECT_TRUE (finite);
    EXPECT_GT (p.synth.activeVoices(), 8);
    for (int b = 0; b < blocks; ++b)
    {
        SCOPED_TRACE (::testing::Message() << "block " << b);
        EXPECT_EQ (allocations[(size_t) b], 0);
        EXPECT_EQ (frees[(size_t) b], 0);
        if (! ScopedRealtimeWatch::recordsLocks())
            continue;
        int takeLocks = 0, keyboardLocks = 0;
        for (const auto* mutex : locks[(size_t) b])
        {
            if (mutex == takeLock)
                ++takeLocks;
            else if (mutex == keyboardLock)
                ++keyboardLocks;
            else
                ADD_FAILURE() << "a lock other than the take's and the keyboard's: " << mutex;
        }
        // The take pointer once a block, File Sync or not; the keyboard's notes once.
        EXPECT_EQ (takeLocks, 1);
        EXPECT_EQ (keyboardLocks, 1);
    }
}

/** The message thread loads a new take (or clears it) every few blocks while the audio thread renders a phrase on
    them with File Sync on. The audio thread never holds the last reference to a take: it neither allocates nor
    frees, and every replaced take is gone once the asynchronous update has run after its replacement. */
TEST (RealtimeRender, SwappingTakesWhileRenderingNeitherAllocatesNorFreesOnTheAudioThread)
{
    SorvaneProcessor p;
    FakePlayHead head;
    prepareRolling (p, head, 120.0, 256);
    for (const auto& [id, value] : std::map<juce::String, float> {
             { "mono", 0.0f }, { "sampleLevel", 1.0f }, { "fileSync", 1.0f }, { "mutePair", 0.0f } })
        setParameter (p, id, value);

    // Distinct takes, built here on the message thread; the watch keeps only weak references.
    constexpr int swaps = 8;
    std::vector<std::shared_ptr<const ostvel::VoiceSample>> takes;
    std::vector<std::weak_ptr<const ostvel::VoiceSample>> watched;
    for (int i = 0; i < swaps; ++i)
    {
        auto audio = torvik::testing::makeSine (110.0 * (i + 1), 1.0 + 0.25 * i, 48000.0);
        takes.push_back (i == 5 ? nullptr : ostvel::VoiceSample::create (audio, 48000.0, "take"));
        watched.push_back (takes.back());
    }

    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> stop { false };
    WatchedBlocks blocks;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (int b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            if (b % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (b / 16) % 24, (juce::uint8) 100), 17);
            if (b % 16 == 8)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b / 16) % 24), 3);

            blocks.render (p, buffer, midi);
            head.ppq = *head.ppq + 256.0 / 48000.0 * 2.0;
            blocksDone.fetch_add (1);
        }
    });

    const auto waitForBlocks = [&] (int count)
    {
        const auto target = blocksDone.load() + count;
        while (blocksDone.load() < target)
            std::this_thread::yield();
    };

    waitForBlocks (2);
    for (int i = 0; i < swaps; ++i)
    {
        p.publishTake (std::move (takes[(size_t) i]));
        waitForBlocks (3);
        p.handleUpdateNowIfNeeded();

        // Whatever replaced takes remain are gone once the audio thread has moved on and the update has run.
        for (int older = 0; older < i; ++older)
            EXPECT_TRUE (watched[(size_t) older].expired()) << "take " << older << " after swap " << i;
        if (i != 5)
            EXPECT_FALSE (watched[(size_t) i].expired()) << "take " << i;
    }
    stop.store (true);
    audio.join();

    EXPECT_TRUE (blocks.finite);
    EXPECT_EQ (blocks.allocations, 0);
    EXPECT_EQ (blocks.frees, 0);
}
} // namespace
} // namespace sorvane
