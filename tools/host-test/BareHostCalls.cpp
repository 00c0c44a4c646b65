#include "BareHostCalls.h"

#include <cmath>
#include <cstdio>
#include <thread>

namespace torvikhost
{
void BareHostCalls::probeController (Steinberg::Vst::IEditController* newController, Steinberg::Vst::ParamID anyParameter)
{
    const std::lock_guard<std::mutex> held (probeLock);
    probe.settle();
    controller = newController;
    probeId = anyParameter;
}

void BareHostCalls::setPhase (Phase next)
{
    if (next == Phase::terminated)
    {
        // Looked at first: the probe's settling below may wait for a callback to end.
        if (running.load() > 0)
            fault (std::string (lastEntered.load()) + " was still running in the host when the controller's "
                   "terminate() returned.");
        probeController (nullptr, 0);
    }
    phase = next;
}

BareHostCalls::Entered BareHostCalls::enter (const char* callback)
{
    return enter (callback, Steinberg::Vst::kNoParamId);
}

BareHostCalls::Entered BareHostCalls::enter (const char* callback, Steinberg::Vst::ParamID id, const double* toldValue)
{
    ++running;
    lastEntered = callback;
    const auto now = phase.load();
    ++calls[(size_t) now];
    if (now == Phase::terminated)
        fault (std::string (callback) + " reached the host after the controller's terminate() had returned.");
    if (toldValue != nullptr)
        ++performEdits;

    // A value told is compared with the controller's copy under the host's lock, taken first, so that no value the
    // host sets comes between the plug-in's call and the look; the probe that reads the copy is the gate probe too.
    const auto comparing = toldValue != nullptr && checkToldValues.load();
    std::unique_lock<std::recursive_mutex> held (lock, std::defer_lock);
    if (comparing)
        held.lock();

    // The probe asks for the callback's own parameter, or any: it must get in while the callback waits.
    {
        const std::lock_guard<std::mutex> probing (probeLock);
        if (controller != nullptr)
        {
            const auto copy = probe.ask (*controller, id != Steinberg::Vst::kNoParamId ? id : probeId, probeSeconds);
            if (! copy.has_value())
                fault (std::string (callback) + " was called with the plug-in's message gate held on the calling "
                       "thread: a call into the controller from another thread could not get in for "
                       + std::to_string (probeSeconds) + " s.");
            else if (comparing && std::abs (*copy - *toldValue) > 1.0e-9)
                fault ("performEdit told the host " + std::to_string (*toldValue) + " for parameter "
                       + std::to_string (id) + " while the controller's own copy was " + std::to_string (*copy)
                       + lastSetBy (id) + ".");
        }
    }

    if (! held.owns_lock())
        held.lock();
    if (const auto sleep = slownessMs.load(); sleep > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (sleep));
    return Entered (std::move (held), running);
}

void BareHostCalls::hostSets (Steinberg::Vst::ParamID id, double value)
{
    const std::lock_guard<std::mutex> held (setLock);
    lastSet[id] = value;
}

std::string BareHostCalls::lastSetBy (Steinberg::Vst::ParamID id)
{
    const std::lock_guard<std::mutex> held (setLock);
    const auto found = lastSet.find (id);
    return found != lastSet.end() ? " (the host had set " + std::to_string (found->second) + " last)" : "";
}

std::vector<std::string> BareHostCalls::faults() const
{
    const std::lock_guard<std::mutex> held (faultLock);
    return found;
}

void BareHostCalls::fault (std::string sentence)
{
    // Printed at once too: a fault may come before a deadlock the watchdog ends the process on.
    std::fprintf (stderr, "bare host: %s\n", sentence.c_str());
    std::fflush (stderr);
    const std::lock_guard<std::mutex> held (faultLock);
    if (found.size() < 20)
        found.push_back (std::move (sentence));
}
} // namespace torvikhost
