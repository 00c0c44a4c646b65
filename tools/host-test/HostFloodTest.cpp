// A flood of MIDI program changes, as a program knob swept on a controller sends them, against the built TORVIK.vst3
// with its editor open in a host that takes a lock of its own in every callback. The host's message thread must keep
// getting back to its own events: its timer's longest wait between two ticks is the measure.
//
// On Linux the plug-in's editor joins the host's run loop, and the framework empties its message queue in one go,
// messages posted meanwhile included: work that keeps posting keeps the host's loop from its other events. A short run
// is part of the host tests; a long one:
//     TORVIK_HOST_FLOOD_SECONDS=60 torvik_host_tests --gtest_filter='HostFlood.*'
// (under xvfb-run; the test needs a display).

#include "HostEditorWindow.h"
#include "HostStates.h"
#include "LockingHost.h"
#include "PreparedInstance.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
int floodSeconds()
{
    const auto* text = std::getenv ("TORVIK_HOST_FLOOD_SECONDS");
    return text != nullptr && *text != 0 ? std::max (1, std::atoi (text)) : 10;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** The host's own timer on its message thread, ticking every 10 ms under the host's lock; it notes the longest time
    between two ticks once started. */
class HostTimer : public juce::Timer
{
public:
    explicit HostTimer (std::recursive_mutex& hostLock) : lock (hostLock) {}

    void timerCallback() override
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        const auto now = nowMs();
        if (last.load() > 0.0)
            longest = std::max (longest.load(), now - last.load());
        last = now;
        ++ticks;
    }

    std::atomic<double> last { 0.0 }, longest { 0.0 };
    std::atomic<int> ticks { 0 };

private:
    std::recursive_mutex& lock;
};

/** The longest wait the host's loop should see between two ticks of its 10 ms timer: a flood of program changes may
    cost it one program change (its values, the editor following them, the host told of them) a turn, never more. On
    a quiet machine the run holds to this (TORVIK_HOST_FLOOD_LIMIT_MS=100 makes it the test's limit). */
constexpr double targetWaitMs = 100.0;

/** The test's limit on that wait: ten times the target unless TORVIK_HOST_FLOOD_LIMIT_MS says otherwise. On two
    cores busy with other work the scheduler alone keeps the loop from its timer for a few hundred milliseconds now and
    then; the fault this test guards against kept it away for as long as the flood lasted. */
double longestWaitMs()
{
    const auto* text = std::getenv ("TORVIK_HOST_FLOOD_LIMIT_MS");
    return text != nullptr && *text != 0 ? std::max (1.0, std::atof (text)) : 10.0 * targetWaitMs;
}

/** Under a sanitizer every call costs many times as much: the run then checks only that the loop keeps coming back,
    and prints its longest wait. */
constexpr bool instrumented =
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
    true;
 #else
    false;
 #endif
#else
    false;
#endif

TEST (HostFlood, ProgramChangesFromAControllerNeverKeepTheHostsLoopWaiting)
{
    if (! torvikhost::hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    const auto seconds = floodSeconds();
    juce::AudioPluginFormatManager formats;
    juce::String error;
    auto instance = torvikhost::preparedInstance (formats, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto numPrograms = instance->getNumPrograms();
    ASSERT_GT (numPrograms, 1);

    torvikhost::LockingHost host (*instance);
    torvikhost::OpenEditor window (*instance);
    ASSERT_NE (window.editor, nullptr);
    torvikhost::OpenEditor::pump (500); // the first paints are done

    std::atomic<bool> running { true }, flooding { true };
    std::atomic<int> programChanges { 0 }, blocks { 0 };

    // The host's audio thread, in real time: a held note, and a program change every 33 ms, swept up and down through
    // the programs as a knob turned back and forth sends them.
    std::thread audio ([&]
    {
        torvikhost::LockingHost::playsAudio();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        const auto start = nowMs();
        auto nextProgramChange = start;
        int sweep = 0;
        for (auto due = start; running.load(); due += 512.0 / 48.0)
        {
            if (flooding.load() && nowMs() >= nextProgramChange)
            {
                const auto span = std::min (numPrograms, 128);
                const auto step = sweep++ % (2 * span - 2);
                midi.addEvent (juce::MidiMessage::programChange (1, step < span ? step : 2 * span - 2 - step), 0);
                ++programChanges;
                nextProgramChange += 1000.0 / 30.0;
            }
            buffer.clear();
            instance->processBlock (buffer, midi);
            midi.clear();
            ++blocks;
            const auto wait = due + 512.0 / 48.0 - nowMs();
            if (wait > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (wait * 1000.0)));
        }
    });

    // Should the host's loop be kept from its timer for good, the flood stops after a few seconds so that the loop
    // comes back and the test can fail instead of hanging.
    HostTimer timer (host.lock);
    std::thread watch ([&]
    {
        while (running.load())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            if (timer.last.load() > 0.0 && nowMs() - timer.last.load() > 5000.0)
                flooding = false;
        }
    });

    timer.startTimer (10);
    const auto end = nowMs() + seconds * 1000.0;
    int saves = 0;
    while (nowMs() < end)
    {
        // The host's loop, and a save under the host's lock now and then, as a host's autosave does.
        torvikhost::OpenEditor::pump (100);
        const std::lock_guard<std::recursive_mutex> held (host.lock);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        ++saves;
    }
    timer.stopTimer();
    const auto stopped = ! flooding.load();
    running = false;
    audio.join();
    watch.join();
    torvikhost::OpenEditor::pump (200);

    std::printf ("host flood: %d s, %d program changes, %d blocks, %d timer ticks, %d saves, %llu host callbacks, the "
                 "longest wait between ticks %.1f ms (target %.0f ms)\n",
                 seconds, programChanges.load(), blocks.load(), timer.ticks.load(), saves,
                 (unsigned long long) host.callbacks.load(), timer.longest.load(), targetWaitMs);
    std::fflush (stdout);
    RecordProperty ("longestWaitMs", (int) std::lround (timer.longest.load()));

    EXPECT_FALSE (stopped) << "the host's loop did not get back to its timer for 5 s: the flood was stopped";
    if (! instrumented)
        EXPECT_LT (timer.longest.load(), longestWaitMs()) << "the host's loop waited for the plug-in";
    EXPECT_GT (programChanges.load(), seconds * 25) << "the flood was thinner than a swept knob sends";
    EXPECT_GT (host.callbacks.load(), 0u) << "the plug-in never reached the host";

    juce::MemoryBlock last;
    instance->getStateInformation (last);
    EXPECT_NE (torvikhost::pluginXml (last), nullptr);
    instance->releaseResources();
}
} // namespace
