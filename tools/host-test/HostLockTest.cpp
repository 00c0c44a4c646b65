// A host that holds a lock of its own in every callback of the plug-in and around its saves, loading the
// built TORVIK.vst3 through JUCE's VST3 hosting while notes, programs, controllers and the host's own changes run.
//
// The plug-in runs its own message thread beside the host's (on Linux, until an editor joins the host's run loop), so
// the plug-in's notifications reach the host on that thread while the host's message thread saves. A cycle between
// the host's lock and a lock of the plug-in shows as a stall in which the threads wait on locks: the watchdog
// (StallWatch.h) then prints every thread's stack and ends the process with a failure. A stall in which no thread
// waits on a lock is a slow machine, which it reports and waits out.
//
// A short run is part of the host tests. The soak is the same test run longer:
//     TORVIK_HOST_LOCK_SECONDS=600 TORVIK_HOST_LOCK_SEED=7 torvik_host_tests --gtest_filter='HostLock.*'
// (tools/host-test/host-lock-soak.sh runs it over several seeds).

#include "EnvironmentNumber.h"
#include "HostSaves.h"
#include "HostStates.h"
#include "LockingHost.h"
#include "OwnParameters.h"
#include "PreparedInstance.h"
#include "StallWatch.h"
#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using torvikhost::hostStateWith;
using torvikhost::environmentNumber;
using torvikhost::LockingHost;
using torvikhost::numOwnParameters;
using torvikhost::pluginXml;
using torvikhost::StallWatch;

/** The controllers the project has learnt, and the parameters they move. */
struct LearntController
{
    int cc;
    const char* parameterId;
};
constexpr LearntController learnt[] = { { 21, "tone" }, { 22, "space" }, { 23, "edge" }, { 24, "airlock" } };

// Flat indices of parameters the run uses.
constexpr int airlockIndex = 28;

TEST (HostLock, TheHostsLockNeverWaitsForThePlugin)
{
    const auto seconds = environmentNumber ("TORVIK_HOST_LOCK_SECONDS", 20);
    // After this long without progress the watchdog looks for threads waiting on each other's locks.
    const auto stallSeconds = environmentNumber ("TORVIK_HOST_LOCK_STALL_SECONDS", 10);
    // A stretch this long without progress and without such a wait is a hang: no machine is that slow, a round
    // taking milliseconds here (and well under a second under ThreadSanitizer).
    const auto hangSeconds = environmentNumber ("TORVIK_HOST_LOCK_HANG_SECONDS", 300);
    const auto seed = (unsigned) environmentNumber ("TORVIK_HOST_LOCK_SEED", (int) (::time (nullptr) % 100000));
    std::printf ("host lock run: seed %u, %d s, threads looked at after %d s without progress, a hang after %d s\n",
                 seed, seconds, stallSeconds, hangSeconds);
    std::fflush (stdout);
    RecordProperty ("seed", (int) seed);

    juce::AudioPluginFormatManager formats;
    juce::String error;
    auto instance = torvikhost::preparedInstance (formats, error);
    ASSERT_NE (instance, nullptr) << error;

    // A project that has learnt four controllers, restored before the run.
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        auto xml = pluginXml (state);
        ASSERT_NE (xml, nullptr);
        auto* map = xml->getChildByName ("midiMap");
        ASSERT_NE (map, nullptr);
        for (const auto& controller : learnt)
        {
            auto* bind = map->createNewChildElement ("bind");
            bind->setAttribute ("cc", controller.cc);
            bind->setAttribute ("param", controller.parameterId);
        }
        const auto withBinds = hostStateWith (*xml);
        instance->setStateInformation (withBinds.getData(), (int) withBinds.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    LockingHost host (*instance);
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), numOwnParameters);
    ASSERT_EQ (parameters[airlockIndex]->getName (100), "Airlock");
    const auto numPrograms = instance->getNumPrograms();
    ASSERT_GT (numPrograms, 1);

    StallWatch::Counter messageRounds { "host's message thread" }, audioBlocks { "host's audio thread" };
    messageRounds.belongsToThisThread();
    std::atomic<bool> running { true };
    std::atomic<int> badSamples { 0 };

    const StallWatch watch ({ &messageRounds, &audioBlocks }, stallSeconds, hangSeconds);

    // The host's audio thread: notes, the pedal, program changes, the learnt controllers, a kill (controller 120)
    // that lets go of an engaged airlock, and automation of a few parameters, between blocks as a host writes it.
    std::thread audio ([&]
    {
        torvikhost::LockingHost::playsAudio();
        audioBlocks.belongsToThisThread();
        std::mt19937 random (seed + 1);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<int> down;
        while (running)
        {
            midi.clear();
            const auto roll = random() % 100;
            if (roll < 30)
            {
                const auto note = 36 + (int) (random() % 48);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + random() % 80)), 0);
                down.push_back (note);
            }
            else if (roll < 55 && ! down.empty())
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, down.front()), 7);
                down.erase (down.begin());
            }
            else if (roll < 62)
            {
                midi.addEvent (juce::MidiMessage::programChange (1, (int) (random() % (unsigned) numPrograms)), 3);
            }
            else if (roll < 80)
            {
                const auto& controller = learnt[random() % std::size (learnt)];
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller.cc, (int) (random() % 128)), 5);
            }
            else if (roll < 88)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, random() % 2 == 0 ? 127 : 0), 9);
            }
            else if (roll < 91)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 120, 0), 11);
            }
            else
            {
                parameters[(int) (random() % numOwnParameters)]->setValue ((float) (random() % 1000) / 999.0f);
            }

            buffer.clear();
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    if (! std::isfinite (buffer.getSample (ch, n)))
                        ++badSamples;
            ++audioBlocks.count;
            std::this_thread::sleep_for (std::chrono::milliseconds (1 + random() % 3));
        }
        midi.clear();
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        instance->processBlock (buffer, midi);
    });

    // The host's message thread: its event loop, saves under its lock, restores, program changes, and the
    // parameters it moves as a person moves them in the host, in gestures. The airlock is engaged often, so that the
    // kills above have one to let go.
    std::mt19937 random (seed);
    torvikhost::HostSaves saves (*instance, host, 8);
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1 + (int) (random() % 4));
        const auto roll = random() % 100;
        if (roll < 40)
        {
            saves.save (random);
        }
        else if (roll < 44)
        {
            saves.restoreOne (random);
        }
        else if (roll < 54)
        {
            instance->setCurrentProgram ((int) (random() % (unsigned) numPrograms));
        }
        else if (roll < 62)
        {
            parameters[airlockIndex]->beginChangeGesture();
            parameters[airlockIndex]->setValueNotifyingHost (1.0f);
            parameters[airlockIndex]->endChangeGesture();
        }
        else
        {
            auto* parameter = parameters[(int) (random() % numOwnParameters)];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
            parameter->endChangeGesture();
        }
        ++messageRounds.count;
    }

    running = false;
    audio.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::printf ("host lock run: %llu message rounds, %llu blocks, %llu host callbacks, %d restores, %d slow stretches\n",
                 (unsigned long long) messageRounds.count.load(), (unsigned long long) audioBlocks.count.load(),
                 (unsigned long long) host.callbacks.load(), saves.restores(), watch.slowStretches());
    EXPECT_GT (host.callbacks.load(), 0u) << "the plug-in never reached the host";
    EXPECT_EQ (badSamples.load(), 0);

    // The instance is still whole: it saves, and a save restores.
    juce::MemoryBlock last;
    instance->getStateInformation (last);
    EXPECT_NE (pluginXml (last), nullptr);
    instance->releaseResources();
}
} // namespace
