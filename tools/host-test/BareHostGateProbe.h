#pragma once

// The bare host's look, from outside, at whether the plug-in holds its message gate on a thread that calls the host.

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace torvikhost
{
/** A thread of its own that makes one call into the controller that the plug-in makes wait for its message gate
    (getParamNormalized), while the thread that asked waits for the answer. Asked from inside a callback of the
    plug-in's: when the plug-in made that callback holding the gate, the probe cannot get in until the callback
    returns, and the wait runs out. The bound is wide (seconds, not a tight limit): a slow machine answers within it.

    The controller must outlive every probe: `settle` waits for one still inside it before the host lets go. */
class BareHostGateProbe
{
public:
    BareHostGateProbe();
    ~BareHostGateProbe();

    /** The controller's value of `id` read on the probe's thread, or nothing when it did not answer within
        `seconds`. A probe that has not come back from an earlier ask is waited for first, within the same bound. */
    std::optional<double> ask (Steinberg::Vst::IEditController& controller, Steinberg::Vst::ParamID id, int seconds);

    /** Waits until no probe is inside the controller. */
    void settle();

    /** Whether the calling thread is the probe's own. The plug-in tells the host what it queued at the end of each of
        the host's calls into the controller, the probe's included: a callback may come on this thread, while the
        thread that asked waits for the answer. */
    bool isProbeThread() const { return std::this_thread::get_id() == thread.get_id(); }

private:
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    Steinberg::Vst::IEditController* target = nullptr; // the controller of the ask under way
    Steinberg::Vst::ParamID targetId = 0;
    std::uint64_t asked = 0, answered = 0;
    double answer = 0.0;
    bool quitting = false;
    std::thread thread;
};
} // namespace torvikhost
