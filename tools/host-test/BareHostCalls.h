#pragma once

// What the bare host does in every call the plug-in makes into it (BareHost*.h): it takes the host's own lock, looks
// whether the plug-in holds its message gate on the calling thread, and counts the call in the controller's phase.

#include "BareHostGateProbe.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace torvikhost
{
class BareHostCalls
{
public:
    /** Where the host is with the controller when a callback enters. The plug-in's guarantee: once terminate() has
        returned, no call to the host begins; a call begun before (the handler taken under its object's lock before
        terminate() let go of it) may enter afterwards, and one entered before may still be running then: neither is
        waited for (the host may hold around terminate() the lock it waits for). A thread makes its calls to the host
        one at a time and takes the handler again for each, so after terminate() returned at most one callback may
        enter on each thread, the one that thread had begun: a second one on the same thread began after terminate()
        returned, and is a fault. */
    enum class Phase { open, terminating, terminated };

    /** The host's own lock, guarding its model of the plug-in: every callback takes it, and the host's worker holds
        it around its calls into the plug-in (a save, a value set). Recursive: the plug-in may call back on the
        thread that holds it. */
    std::recursive_mutex lock;

    /** Names the host's user-interface thread: the one that initialised the controller. The component handler's
        callbacks (gestures, values, restarts, the dirty flag) entering on any other thread are a fault: the VST3 has
        them on that thread, and a host's worker may hold a lock of its own around its calls. Unnamed: not checked. */
    void userInterfaceThreadIsThis();

    /** Names the controller the gate probe calls, or none (no probe): set while the host holds the controller. */
    void probeController (Steinberg::Vst::IEditController* controller, Steinberg::Vst::ParamID anyParameter);

    /** Moves the phase on, in the order of the callbacks' entries; terminated (set as terminate() returns) counts
        the callbacks still running then, and waits for a probe still inside the controller. Open again (the
        controller initialised again) starts the count of callbacks entered after the next terminate() afresh. */
    void setPhase (Phase next);

    /** A callback under way: it holds the host's lock, and counts as running in the host until it ends. */
    class Entered
    {
    public:
        Entered (std::unique_lock<std::recursive_mutex> heldLock, BareHostCalls& callsToUse)
            : held (std::move (heldLock)), calls (&callsToUse) {}
        Entered (Entered&& other) noexcept : held (std::move (other.held)), calls (std::exchange (other.calls, nullptr)) {}
        Entered& operator= (Entered&&) = delete;
        ~Entered()
        {
            if (held.owns_lock())
                held.unlock();
            if (calls != nullptr)
                calls->leave();
        }

    private:
        std::unique_lock<std::recursive_mutex> held;
        BareHostCalls* calls;
    };

    /** Every callback begins here: first takes its entry's place in the sequence and counts `callback` in the phase
        it entered in (a fault when it is the second to enter on its thread after terminate() returned), then, while
        a controller is named, asks the gate probe (a fault naming `callback` when it cannot get in), then takes the
        host's lock for the callback's length and sleeps `slowness` inside it. A performEdit passes its value: under
        the lock it must equal the controller's own copy, read through the probe, unless the host's last set of that
        parameter, or its last program choice, was noted after the previous callback on the same thread returned
        (see enter's definition): the plug-in's look at its queue for this call may have come before that set. */
    [[nodiscard]] Entered enter (const char* callback, Steinberg::Vst::ParamID id, const double* toldValue = nullptr);
    [[nodiscard]] Entered enter (const char* callback);

    /** The host notes each value it sets, once the controller has it, holding the host's lock: its place in the
        sequence, and the value, to name it when the plug-in tells another. */
    void hostSets (Steinberg::Vst::ParamID id, double value);
    /** The host chose a program (every value set), noted as hostSets is. */
    void hostChoosesProgram();

    /** Each callback sleeps this long holding the host's lock: a slow host. */
    std::atomic<int> slownessMs { 0 };
    /** Whether a performEdit's value is compared with the controller's copy. */
    std::atomic<bool> checkToldValues { false };
    /** Whether every performEdit's parameter and value is kept, in order (valuesToldSince). */
    std::atomic<bool> keepToldValues { false };

    struct Told
    {
        Steinberg::Vst::ParamID id;
        double value;
    };
    /** How many values have been kept so far (keepToldValues): a mark for valuesToldSince. */
    std::size_t valuesKept() const;
    /** The values told (kept) after `mark`, in order. */
    std::vector<Told> valuesToldSince (std::size_t mark) const;

    int callsIn (Phase phase) const { return calls[(size_t) phase].load(); }
    /** Callbacks entered before a terminate() returned and still running then. */
    int runningAtTermination() const { return stillRunning.load(); }
    /** Callbacks entered after terminate() returned as the first on their thread: begun before it, by the guarantee. */
    int enteredLateButBegunBefore() const { return begunBefore.load(); }
    int valuesTold() const { return performEdits.load(); }
    /** Values told that differed from the controller's copy while the host's last set of the parameter (or program
        choice) was noted after the previous callback on the calling thread returned: the host's own race. */
    int valuesRacedByTheHost() const { return racedByHost.load(); }
    /** How many times `callback` entered the host for parameter `id` (kNoParamId: a callback of no parameter). */
    int callsOf (const std::string& callback, Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId) const;
    /** Every callback's count, by callback and parameter: "performEdit 3: 12, restartComponent: 2". */
    std::string callsText() const;
    /** What went wrong, one sentence each. */
    std::vector<std::string> faults() const;

    /** The bound on a probe's answer: wide, since a probe that cannot answer shows the gate held. */
    static constexpr int probeSeconds = 15;

private:
    void fault (std::string sentence);
    void leave();
    std::string lastSetBy (Steinberg::Vst::ParamID id);
    /** Whether the host's last set of `id`, or its last program choice, was noted after `mark` in the sequence. */
    bool hostSetSince (Steinberg::Vst::ParamID id, std::uint64_t mark);

    BareHostGateProbe probe;
    std::atomic<bool> userInterfaceThreadNamed { false };
    std::thread::id userInterfaceThread;
    std::mutex probeLock; // one probe at a time; the controller named under it
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::ParamID probeId = 0;
    // The sequence orders the callbacks' entries, the phase's moves and the host's value sets: each takes its place
    // under sequenceLock, so that an entry is before or after terminate() returned, with nothing between.
    std::mutex sequenceLock;
    std::uint64_t sequence = 0;
    Phase phase = Phase::open;
    int running = 0;
    std::array<std::atomic<int>, 3> calls {};
    std::atomic<int> stillRunning { 0 }, begunBefore { 0 };
    std::atomic<int> performEdits { 0 }, racedByHost { 0 };
    /** Per thread that called the host: where its last callback returned in the sequence (0: none yet), and how many
        entered after terminate() returned. */
    struct CallingThread
    {
        std::uint64_t lastReturn = 0;
        int enteredAfterTermination = 0;
    };
    std::map<std::thread::id, CallingThread> threads; // under sequenceLock
    struct Set
    {
        std::uint64_t at;
        double value;
    };
    std::map<Steinberg::Vst::ParamID, Set> lastSet; // under sequenceLock
    std::uint64_t programChosenAt = 0;               // under sequenceLock
    mutable std::mutex tallyLock;
    std::map<std::pair<std::string, Steinberg::Vst::ParamID>, int> tally; // under tallyLock
    mutable std::mutex toldLock;
    std::vector<Told> told; // under toldLock
    mutable std::mutex faultLock;
    std::vector<std::string> found;
};
} // namespace torvikhost
