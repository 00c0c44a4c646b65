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
    int runningNow = 0;
    {
        const std::lock_guard<std::mutex> held (sequenceLock);
        ++sequence;
        phase = next;
        runningNow = running;
    }
    if (next == Phase::terminated)
    {
        // Entered before terminate() returned: may still be running, waiting for the host's lock, say, which the host
        // may hold around terminate(). Counted; what enters from now on is a fault.
        stillRunning += runningNow;
        probeController (nullptr, 0);
    }
}

BareHostCalls::Entered BareHostCalls::enter (const char* callback)
{
    return enter (callback, Steinberg::Vst::kNoParamId);
}

BareHostCalls::Entered BareHostCalls::enter (const char* callback, Steinberg::Vst::ParamID id, const double* toldValue)
{
    // The entry's place in the sequence, first of all: before or after terminate() returned, and before any value
    // the host sets while this callback waits for its lock.
    std::uint64_t entry = 0;
    Phase now = Phase::open;
    {
        const std::lock_guard<std::mutex> held (sequenceLock);
        entry = ++sequence;
        now = phase;
        ++running;
    }
    ++calls[(size_t) now];
    if (now == Phase::terminated)
        fault (std::string (callback) + " entered the host after the controller's terminate() had returned.");
    if (toldValue != nullptr)
        ++performEdits;

    // A value told is compared with the controller's copy under the host's lock, so that no value the host sets
    // comes between the look and the copy; the probe that reads the copy is the gate probe too.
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
            {
                // The plug-in looked for a newer value just before its call; the host, holding its lock, set one after
                // the call entered and before the callback took that lock: the host made both calls, and its lock
                // orders them. Any other difference is an older value told.
                if (hostSetSince (id, entry))
                    ++racedByHost;
                else
                    fault ("performEdit told the host " + std::to_string (*toldValue) + " for parameter "
                           + std::to_string (id) + " while the controller's own copy was " + std::to_string (*copy)
                           + lastSetBy (id) + ".");
            }
        }
    }

    if (! held.owns_lock())
        held.lock();
    if (const auto sleep = slownessMs.load(); sleep > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (sleep));
    return Entered (std::move (held), *this);
}

void BareHostCalls::leave()
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    --running;
}

void BareHostCalls::hostSets (Steinberg::Vst::ParamID id, double value)
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    lastSet[id] = { ++sequence, value };
}

void BareHostCalls::hostChoosesProgram()
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    programChosenAt = ++sequence;
}

bool BareHostCalls::hostSetSince (Steinberg::Vst::ParamID id, std::uint64_t entry)
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    const auto found = lastSet.find (id);
    return programChosenAt > entry || (found != lastSet.end() && found->second.at > entry);
}

std::string BareHostCalls::lastSetBy (Steinberg::Vst::ParamID id)
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    const auto found = lastSet.find (id);
    return found != lastSet.end() ? " (the host had set " + std::to_string (found->second.value) + " last)" : "";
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
