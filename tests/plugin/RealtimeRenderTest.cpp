#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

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

TEST (RealtimeRender, TheWatchSeesAllocationsAndLocksOfItsOwnThreadOnly)
{
    std::mutex m;
    ScopedRealtimeWatch watch;
    {
        const auto held = std::make_unique<int> (1);
        const std::lock_guard<std::mutex> lock (m);
    }
    std::thread other ([&m] { const auto held = std::make_unique<int> (2); const std::lock_guard<std::mutex> lock (m); });
    other.join();
    EXPECT_GE (watch.allocations(), 1); // thread start-up may allocate on this thread too
    const auto locks = watch.locks();
    ASSERT_FALSE (locks.empty());
    EXPECT_EQ (std::count (locks.begin(), locks.end(), (const void*) &m), 1);
}

/** A busy MPE phrase on a processor with every stage at work; renders on its own thread as a host would. */
TEST (RealtimeRender, SteadyRenderingOfABusyPhraseAllocatesNothingAndLocksOnlyWhatItMay)
{
    SorvaneProcessor p;
    FakePlayHead head;
    head.bpm = 124.0;
    head.ppq = 0.0;
    head.playing = true;
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    auto stereo = torvik::test::makeSine (220.0, 2.0, 48000.0);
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
    std::vector<long> allocations (blocks, 0);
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
        SCOPED_TRACE (testing::Message() << "block " << b);
        EXPECT_EQ (allocations[(size_t) b], 0);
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
        // The take pointer once a block and up to twice more while File Sync runs; the keyboard's notes once.
        EXPECT_GE (takeLocks, 1);
        EXPECT_LE (takeLocks, 3);
        EXPECT_EQ (keyboardLocks, 1);
    }
}
} // namespace
} // namespace sorvane
