#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"
#include "support/PresetsFolder.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace sorvane
{
namespace
{
/** A host that takes a lock of its own whenever the plug-in tells it of a parameter's change or a gesture
    (performEdit, beginEdit, endEdit) or of a display update (restartComponent), and whose other thread saves the
    project while it holds that same lock. The first call from the plug-in starts that save and waits for the lock as
    such a host would, until the save is done: should the plug-in hold a lock of its own around its call, which the
    save needs too, the two threads wait for each other. The wait is bounded, so that the test then fails instead of
    hanging. */
class SavingWhileLockedHost : public juce::AudioProcessorListener
{
public:
    explicit SavingWhileLockedHost (SorvaneProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~SavingWhileLockedHost() override
    {
        processor.removeListener (this);
        finish();
    }

    /** Waits for the host's save, once the plug-in is done with the call that started it. */
    void finish()
    {
        if (saver.joinable())
            saver.join();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { enter(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { enter(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { enter(); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { enter(); }

    /** Calls the plug-in made into the host on the acting thread. */
    int calls = 0;
    /** False when the host's save was still waiting when the watchdog ran out. */
    bool savedInTime = true;
    /** The project the host's other thread saved. */
    juce::MemoryBlock saved;

private:
    void enter()
    {
        if (std::this_thread::get_id() != actingThread)
            return;
        ++calls;

        if (! saver.joinable())
        {
            saver = std::thread ([this]
            {
                const std::lock_guard<std::mutex> hostLock (lock);
                holding.set_value();
                processor.getStateInformation (saved);
                done.set_value();
            });
            lockHeld.wait();
            savedInTime = saveDone.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        }

        // Once the save has been caught waiting, the lock stays with it until the plug-in returns: waiting again would
        // only hang.
        if (savedInTime)
        {
            const std::lock_guard<std::mutex> hostLock (lock);
        }
    }

    SorvaneProcessor& processor;
    const std::thread::id actingThread = std::this_thread::get_id();
    std::mutex lock;
    std::promise<void> holding, done;
    std::future<void> lockHeld = holding.get_future();
    std::future<void> saveDone = done.get_future();
    std::thread saver;
};

juce::String provenanceSavedBy (SorvaneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return torvik::testing::savedProvenance (block);
}

/** One way the message thread reaches the host: what comes before it, unwatched, and the step the host watches. */
struct HostCallingStep
{
    const char* name;
    std::function<void (SorvaneProcessor&)> before;
    std::function<void (SorvaneProcessor&)> step;
};

// Each of these sets parameters or tells the host of a change on the message thread while a host may hold its own
// lock around what it does with the news, and save the project on another thread under the same lock. Every step
// must leave the save free to finish, and the save must name one whole patch: the one before the step or after it.
TEST (ProcessorHostLock, TheHostsSaveUnderItsOwnLockFinishesWhileThePluginCallsIt)
{
    const torvik::testing::ScopedCleanPresets presets;
    juce::File presetToLoad;

    const std::vector<HostCallingStep> steps {
        { "a program the host chooses", {}, [] (SorvaneProcessor& p) { p.setCurrentProgram (7); } },
        { "a program change from MIDI", {}, [] (SorvaneProcessor& p)
          {
              p.pendingProgram.store (7);
              p.handleAsyncUpdate();
          } },
        { "a controller's value from MIDI", {}, [] (SorvaneProcessor& p)
          {
              p.pendingValues[(size_t) p.parameterIndexOf ("tone")].store (0.25f);
              p.handleAsyncUpdate();
          } },
        { "the airlock let go after a kill",
          [] (SorvaneProcessor& p) { p.parameters.getParameter ("airlock")->setValueNotifyingHost (1.0f); },
          [] (SorvaneProcessor& p)
          {
              p.airlockReleased.store (true);
              p.handleAsyncUpdate();
          } },
        { "the values told to the host again", {}, [] (SorvaneProcessor& p)
          {
              p.requestHostValues();
              p.handleAsyncUpdate();
          } },
        { "a user patch saved", {}, [] (SorvaneProcessor& p) { EXPECT_TRUE (p.saveUserPatch ("Harbour Lights")); } },
        { "a user patch loaded",
          [&presetToLoad] (SorvaneProcessor& p)
          {
              p.parameters.getParameter ("tone")->setValueNotifyingHost (0.8f);
              presetToLoad = UserPatches::savePreset ("Tidewater", p.parameters).file;
              p.setCurrentProgram (3);
          },
          [&presetToLoad] (SorvaneProcessor& p) { EXPECT_TRUE (p.loadUserPatch (presetToLoad)); } },
        { "INIT", {}, [] (SorvaneProcessor& p)
          {
              // As the patch bar's INIT does it: the defaults as one undo step, then the mark.
              {
                  const History::Transaction step (p.history);
                  UserPatches::resetPatchParameters (p.parameters);
                  p.patchChanged();
              }
              p.markInitPatch();
          } },
        { "a randomised patch", {}, [] (SorvaneProcessor& p) { p.randomisePatch(); } },
        { "a restore on the message thread", {}, [] (SorvaneProcessor& p)
          {
              SorvaneProcessor other;
              other.setCurrentProgram (9);
              juce::MemoryBlock block;
              other.getStateInformation (block);
              p.setStateInformation (block.getData(), (int) block.getSize());
          } },
        { "an undo of a program change", [] (SorvaneProcessor& p) { p.setCurrentProgram (7); },
          [] (SorvaneProcessor& p) { p.history.undo(); } },
        { "a redo of a program change",
          [] (SorvaneProcessor& p)
          {
              p.setCurrentProgram (7);
              p.history.undo();
          },
          [] (SorvaneProcessor& p) { p.history.redo(); } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        SorvaneProcessor processor;
        if (step.before)
            step.before (processor);
        const auto before = provenanceSavedBy (processor);

        SavingWhileLockedHost host (processor);
        step.step (processor);
        host.finish();
        const auto after = provenanceSavedBy (processor);

        ASSERT_GT (host.calls, 0) << "the step did not reach the host";
        EXPECT_TRUE (host.savedInTime) << "the plug-in held a lock of its own while it called the host, and the host's "
                                          "save, made under the host's lock, had to wait for it";
        const auto saved = torvik::testing::savedProvenance (host.saved);
        EXPECT_TRUE (saved == before || saved == after) << saved << "\nbefore: " << before << "\nafter: " << after;
    }
}
} // namespace
} // namespace sorvane
