#pragma once

// What the bare host does in every call the plug-in makes into it (BareHost*.h): it takes the host's own lock, looks
// whether the plug-in holds its message gate on the calling thread, and counts the call in the controller's phase.

#include "BareHostGateProbe.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace torvikhost
{
class BareHostCalls
{
public:
    /** Where the host is with the controller: a call that reaches the host after terminate() returned is a fault. */
    enum class Phase { open, terminating, terminated };

    /** The host's own lock, guarding its model of the plug-in: every callback takes it, and the host's worker holds
        it around its calls into the plug-in (a save, a value set). Recursive: the plug-in may call back on the
        thread that holds it. */
    std::recursive_mutex lock;

    /** Names the controller the gate probe calls, or none (no probe): set while the host holds the controller. */
    void probeController (Steinberg::Vst::IEditController* controller, Steinberg::Vst::ParamID anyParameter);

    /** Moves the phase on; terminated waits for a probe still inside the controller first. */
    void setPhase (Phase next);

    /** A callback under way: it holds the host's lock, and counts as running in the host until it ends. */
    class Entered
    {
    public:
        Entered (std::unique_lock<std::recursive_mutex> heldLock, std::atomic<int>& runningCount)
            : held (std::move (heldLock)), running (&runningCount) {}
        Entered (Entered&& other) noexcept : held (std::move (other.held)), running (std::exchange (other.running, nullptr)) {}
        Entered& operator= (Entered&&) = delete;
        ~Entered()
        {
            if (held.owns_lock())
                held.unlock();
            if (running != nullptr)
                --*running;
        }

    private:
        std::unique_lock<std::recursive_mutex> held;
        std::atomic<int>* running;
    };

    /** Every callback begins here: counts `callback` in the current phase (a fault after terminate() returned), then,
        while a controller is named, asks the gate probe (a fault naming `callback` when it cannot get in), then takes
        the host's lock for the callback's length and sleeps `slowness` inside it. A performEdit passes its value:
        under the lock it must equal the controller's own copy, read through the probe. A callback still running
        when terminate() returns is a fault too. */
    [[nodiscard]] Entered enter (const char* callback, Steinberg::Vst::ParamID id, const double* toldValue = nullptr);
    [[nodiscard]] Entered enter (const char* callback);

    /** The host notes each value it sets, to name it when the plug-in tells another. */
    void hostSets (Steinberg::Vst::ParamID id, double value);

    /** Each callback sleeps this long holding the host's lock: a slow host. */
    std::atomic<int> slownessMs { 0 };
    /** Whether a performEdit's value is compared with the controller's copy. */
    std::atomic<bool> checkToldValues { false };

    int callsIn (Phase phase) const { return calls[(size_t) phase].load(); }
    int valuesTold() const { return performEdits.load(); }
    /** What went wrong, one sentence each. */
    std::vector<std::string> faults() const;

    /** The bound on a probe's answer: wide, since a probe that cannot answer shows the gate held. */
    static constexpr int probeSeconds = 15;

private:
    void fault (std::string sentence);
    std::string lastSetBy (Steinberg::Vst::ParamID id);

    BareHostGateProbe probe;
    std::mutex probeLock; // one probe at a time; the controller named under it
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::ParamID probeId = 0;
    std::atomic<Phase> phase { Phase::open };
    std::atomic<int> running { 0 };
    std::atomic<const char*> lastEntered { "" };
    std::array<std::atomic<int>, 3> calls {};
    std::atomic<int> performEdits { 0 };
    std::mutex setLock;
    std::map<Steinberg::Vst::ParamID, double> lastSet;
    mutable std::mutex faultLock;
    std::vector<std::string> found;
};
} // namespace torvikhost
