// The audio thread never waits: the built TORVIK.vst3, loaded through the framework's VST3 hosting, is played on a
// thread of the test's own while the host automates every parameter each block, MIDI program changes arrive, MPE
// notes bend and press and a take plays. Inside each call to process, and only there, the thread's allocations, frees
// and posts to the plug-in's message queue are counted (on Linux a post writes a byte to the queue's socket: every
// write the audio thread makes is counted), and the locks it takes: under automation and program changes none but
// those a block takes playing alone (the on-screen keyboard's, the take's, the wrapper's callback lock and the host's
// own); the MPE phase's are printed.
// The same again with the plug-in's editor open, whose controls follow the automated parameters. A short run; a
// longer one:
//     TORVIK_HOST_REALTIME_BLOCKS=20000 torvik_host_tests --gtest_filter='HostRealtime.*'

#include "HostEditorWindow.h"
#include "HostStates.h"
#include "HostTake.h"
#include "PreparedInstance.h"
#include "plugin/ParameterLayout.h"

#include "../../tests/support/RealtimeWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define TORVIK_HOST_SANITIZED 1
    #endif
#endif
#ifndef TORVIK_HOST_SANITIZED
    #define TORVIK_HOST_SANITIZED 0
#endif

namespace
{
// The writes of the watched thread. The sanitizers own write themselves: there no write is counted.
thread_local bool countingWrites = false;
thread_local long writeCalls = 0;
} // namespace

#if ! TORVIK_HOST_SANITIZED
extern "C" ssize_t write (int fd, const void* data, size_t size)
{
    using WriteFunction = ssize_t (*) (int, const void*, size_t);
    static const auto real = reinterpret_cast<WriteFunction> (dlsym (RTLD_NEXT, "write"));
    if (countingWrites)
        ++writeCalls;
    return real (fd, data, size);
}
#endif

namespace
{
using torvik::testing::ScopedRealtimeWatch;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int ownParameters = sorvane::params::numParameters;

int automatedBlocks()
{
    const auto* text = std::getenv ("TORVIK_HOST_REALTIME_BLOCKS");
    return text != nullptr && *text != 0 ? std::max (100, std::atoi (text)) : 1500;
}

/** What the audio thread did inside the calls to process of one phase. */
struct Tally
{
    long blocks = 0, allocations = 0, frees = 0, posts = 0, locks = 0, otherLocks = 0;
    std::set<const void*> mutexes;

    void print (const char* phase) const
    {
        std::printf ("host realtime %s: %ld blocks, %ld allocations, %ld frees, %ld posts, %ld lock calls on %zu mutexes"
                     " (%ld of them on mutexes that playing alone never takes)\n",
                     phase, blocks, allocations, frees, posts, locks, mutexes.size(), otherLocks);
        std::fflush (stdout);
    }
};

/** A host's audio thread: plays blocks of the instance, and counts only inside the call to process. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : instance (p), buffer (2, blockSize) {}

    /** Plays one block with midi, counting into tally; locks on mutexes outside allowed count as other. */
    void play (const juce::MidiBuffer& midi, Tally& tally, const std::set<const void*>* allowed)
    {
        buffer.clear();
        block = midi;
        std::vector<const void*> locked;
        {
            ScopedRealtimeWatch watch;
            writeCalls = 0;
            countingWrites = true;
            instance.processBlock (buffer, block);
            countingWrites = false;
            tally.allocations += watch.allocations();
            tally.frees += watch.frees();
            tally.posts += writeCalls;
            locked = watch.locks();
        }
        ++tally.blocks;
        tally.locks += (long) locked.size();
        for (const auto* mutex : locked)
        {
            tally.mutexes.insert (mutex);
            if (allowed != nullptr && allowed->count (mutex) == 0)
                ++tally.otherLocks;
        }
    }

private:
    juce::AudioPluginInstance& instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer block;
};

/** Runs work on a thread of its own while the host's message thread keeps its loop turning, as a host does. */
template <typename Work>
void playWhileTheLoopTurns (Work&& work)
{
    std::atomic<bool> done { false };
    std::thread audio ([&] { work(); done = true; });
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();
}

/** The locks a block takes anyway: those taken playing alone (the on-screen keyboard's, the take's, the wrapper's
    callback lock and the host's own), and the host's check of its message thread, which the framework's host makes
    in process for each value the plug-in reports back (a lock in this framework's version). Audio thread. */
std::set<const void*> locksOfABlock (const Tally& alone)
{
    auto allowed = alone.mutexes;
    ScopedRealtimeWatch watch;
    [[maybe_unused]] const auto isMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    for (const auto* mutex : watch.locks())
        allowed.insert (mutex);
    return allowed;
}

/** Twenty-four notes across the keyboard. */
juce::MidiBuffer chord (bool on);

/** Every parameter automated every block, as a project with a lane for each has it, over twenty-four held notes,
    with a program change by MIDI every 50 ms and the notes struck again after each. */
void automate (AudioThread& audio, const juce::Array<juce::AudioProcessorParameter*>& params, int blocks, Tally& tally,
               const std::set<const void*>& allowed)
{
    const auto blocksPer50Ms = (int) (0.05 * sampleRate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < ownParameters; ++i)
            params[i]->setValue (0.5f + 0.45f * std::sin (0.05f * (float) b + 0.7f * (float) i));

        juce::MidiBuffer midi;
        if (b % blocksPer50Ms == 0)
        {
            midi.addEvent (juce::MidiMessage::programChange (1, (b / blocksPer50Ms) % 16), 0);
            midi.addEvents (chord (true), 0, blockSize, 1);
        }
        else if (b % blocksPer50Ms == blocksPer50Ms / 2)
        {
            midi.addEvents (chord (false), 0, blockSize, 0);
        }
        audio.play (midi, tally, &allowed);
    }
}

/** Twenty-four notes across the keyboard. */
juce::MidiBuffer chord (bool on)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < 24; ++i)
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, 36 + 2 * i, (juce::uint8) 100)
                          : juce::MidiMessage::noteOff (1, 36 + 2 * i), i);
    return midi;
}

class HostRealtime : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = torvikhost::preparedInstance (formats, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (sampleRate, blockSize);
        ASSERT_GE (instance->getParameters().size(), ownParameters);

        // A project with a take, restored by the host before it plays.
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        auto xml = torvikhost::pluginXml (state);
        ASSERT_NE (xml, nullptr);
        const auto take = torvikhost::sineTakeText();
        ASSERT_TRUE (take.isNotEmpty());
        xml->setAttribute ("takeAudio", take);
        xml->setAttribute ("takeName", "hum.wav");
        xml->setAttribute ("takeRate", 44100.0);
        const auto withTake = torvikhost::hostStateWith (*xml);
        instance->setStateInformation (withTake.getData(), (int) withTake.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    juce::AudioPluginFormatManager formats;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostRealtime, TheAudioThreadNeitherAllocatesNorPostsUnderAutomationProgramChangesMpeAndATake)
{
    auto& params = instance->getParameters();
    const auto parameterNamed = [&params] (const char* name)
    {
        for (int i = 0; i < ownParameters; ++i)
            if (params[i]->getName (100) == name)
                return params[i];
        return static_cast<juce::AudioProcessorParameter*> (nullptr);
    };
    auto* mpe = parameterNamed ("MPE");
    auto* fileLevel = parameterNamed ("File Level");
    ASSERT_NE (mpe, nullptr);
    ASSERT_NE (fileLevel, nullptr);

    Tally first, alone, automated, expressive;
    const auto blocks = automatedBlocks();

    playWhileTheLoopTurns ([&]
    {
        AudioThread audio (*instance);

        // The first block on a new thread, with the first notes, parameter change and program change: the one call
        // whose allocations (the thread's first use of the framework's thread-local state) are only printed. Then
        // the message thread applies the program, and the host writes its values back, before the counted blocks.
        for (int i = 0; i < ownParameters; ++i)
            params[i]->setValue (0.5f + 0.45f * std::sin (-0.05f + 0.7f * (float) i));
        auto opening = chord (true);
        opening.addEvent (juce::MidiMessage::programChange (1, 1), 0);
        audio.play (opening, first, nullptr);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        for (int b = 0; b < 20; ++b)
            audio.play ({}, first, nullptr);

        // Playing alone: the locks taken here are the ones a block takes anyway (the on-screen keyboard's, the take's,
        // the wrapper's callback lock and the host's own).
        for (int b = 0; b < 200; ++b)
            audio.play ({}, alone, nullptr);
        const auto allowed = locksOfABlock (alone);

        automate (audio, params, blocks, automated, allowed);

        // MPE on sixteen channels over the take: notes on the member channels, bends, pressure, slides and
        // sustain-pedal storms on channel 1.
        mpe->setValue (1.0f);
        fileLevel->setValue (1.0f);
        for (int b = 0; b < blocks / 2; ++b)
        {
            juce::MidiBuffer midi;
            for (int channel = 2; channel <= 16; ++channel)
            {
                const auto note = 40 + 2 * channel;
                if (b % 24 == channel)
                    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), channel);
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + (int) (4000.0 * std::sin (0.1 * (b + channel)))), 20);
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, (b * 3 + channel) % 128), 30);
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (b + 5 * channel) % 128), 40);
                if (b % 24 == (channel + 12) % 24)
                    midi.addEvent (juce::MidiMessage::noteOff (channel, note), 50);
            }
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 2 == 0 ? 127 : 0), 60);
            audio.play (midi, expressive, &allowed);
        }
    });

    first.print ("first blocks");
    alone.print ("playing alone");
    automated.print ("every parameter automated, program changes");
    expressive.print ("MPE, pedal and take");

    if (! TORVIK_HOST_SANITIZED)
        EXPECT_EQ (first.posts, 0);
    for (const auto* tally : { &alone, &automated, &expressive })
    {
        EXPECT_EQ (tally->allocations, 0);
        if (ScopedRealtimeWatch::recordsFrees())
            EXPECT_EQ (tally->frees, 0);
        if (! TORVIK_HOST_SANITIZED)
            EXPECT_EQ (tally->posts, 0);
    }
    // Host automation of every parameter takes no lock beyond a block's own.
    EXPECT_EQ (automated.otherLocks, 0);
}

TEST_F (HostRealtime, WithTheEditorOpenTheAudioThreadNeitherLocksNorPostsUnderAutomation)
{
    if (! torvikhost::hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    auto& params = instance->getParameters();
    Tally first, alone, automated;
    const torvikhost::OpenEditor open (*instance);
    ASSERT_NE (open.editor, nullptr);

    // A quarter of the run without the editor: every control of the open editor follows each automated value.
    playWhileTheLoopTurns ([&]
    {
        AudioThread audio (*instance);
        auto opening = chord (true);
        audio.play (opening, first, nullptr);
        for (int b = 0; b < 20; ++b)
            audio.play ({}, first, nullptr);
        for (int b = 0; b < 200; ++b)
            audio.play ({}, alone, nullptr);
        automate (audio, params, std::max (100, automatedBlocks() / 4), automated, locksOfABlock (alone));
    });

    alone.print ("playing alone, editor open");
    automated.print ("every parameter automated, program changes, editor open");

    for (const auto* tally : { &alone, &automated })
    {
        EXPECT_EQ (tally->allocations, 0);
        if (ScopedRealtimeWatch::recordsFrees())
            EXPECT_EQ (tally->frees, 0);
        if (! TORVIK_HOST_SANITIZED)
            EXPECT_EQ (tally->posts, 0);
        EXPECT_EQ (tally->otherLocks, 0);
    }
}
} // namespace
