#include "BareHostCalls.h"

#include <set>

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
        if (next == Phase::open)
            for (auto& [id, thread] : threads)
                thread.enteredAfterTermination = 0;
    }
    if (next == Phase::terminated)
    {
        // Entered before terminate() returned: may still be running, waiting for the host's lock, say, which the host
        // may hold around terminate(). Counted; what enters from now on is a fault.
        stillRunning += runningNow;
        probeController (nullptr, 0);
    }
}

void BareHostCalls::userInterfaceThreadIsThis()
{
    userInterfaceThread = std::this_thread::get_id();
    userInterfaceThreadNamed = true;
}

BareHostCalls::Entered BareHostCalls::enter (const char* callback)
{
    return enter (callback, Steinberg::Vst::kNoParamId);
}

BareHostCalls::Entered BareHostCalls::enter (const char* callback, Steinberg::Vst::ParamID id, const double* toldValue)
{
    // The entry's place in the sequence, first of all: before or after terminate() returned, and after the return of
    // the previous callback on this thread.
    std::uint64_t previousReturn = 0;
    Phase now = Phase::open;
    int lateOnThisThread = 0;
    {
        const std::lock_guard<std::mutex> held (sequenceLock);
        ++sequence;
        now = phase;
        ++running;
        auto& thread = threads[std::this_thread::get_id()];
        previousReturn = thread.lastReturn;
        if (now == Phase::terminated)
            lateOnThisThread = ++thread.enteredAfterTermination;
    }
    ++calls[(size_t) now];
    {
        const std::lock_guard<std::mutex> held (tallyLock);
        ++tally[{ callback, id }];
    }
    // After terminate() returned, the first callback to enter on a thread may be the call that thread had begun
    // before; any other began after terminate() returned (the thread's calls are one at a time, each taking the
    // handler anew), which the plug-in guarantees never happens.
    if (lateOnThisThread == 1)
        ++begunBefore;
    else if (lateOnThisThread > 1)
        fault (std::string (callback) + " entered the host after the controller's terminate() had returned, on a "
               "thread whose earlier call had entered after it too: a call begun after terminate() returned.");
    if (toldValue != nullptr)
    {
        ++performEdits;
        if (keepToldValues.load())
        {
            const std::lock_guard<std::mutex> held (toldLock);
            told.push_back ({ id, *toldValue });
        }
    }

    static const std::set<std::string> handlerCalls { "beginEdit", "performEdit", "endEdit", "restartComponent",
                                                      "setDirty" };
    if (userInterfaceThreadNamed.load() && std::this_thread::get_id() != userInterfaceThread
        && handlerCalls.count (callback) != 0)
        fault (std::string (callback) + " reached the host on a thread other than its user-interface thread (the one "
               "that initialised the controller).");

    // The probe's own thread is the host's instrument, not a thread of the host's model: a callback there comes from
    // the end of the probe's call into the controller, with the thread that asked waiting for that call to return,
    // maybe holding the host's lock and the probe's. It is counted in its phase like any other, and neither probes
    // (the probe cannot look at itself) nor takes the host's lock, which would wait for the asker in a circle of the
    // bare host's own making; nor is its value compared, which needs the lock.
    if (probe.isProbeThread())
        return Entered ({}, *this);

    // A value told is compared with the controller's copy under the host's lock, so that no value the host sets
    // comes between the look and the copy, and every set finished by then has been noted; the probe that reads the
    // copy is the gate probe too.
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
                // The plug-in looks at its queue, under the queue's lock, just before each call: whether a newer value
                // of the parameter waits and whether the host set it (setParamNormalized notes that before the
                // controller's copy changes). A thread's calls are one at a time, so that look came after the previous
                // callback on this thread returned, and saw every set finished before then. A host set (or program
                // choice, which moves every value) is noted after it finished: noted before the previous return, it
                // finished before the look, and a value told that differs from the copy is an older value told. Noted
                // later, it may have come after the look: the host's own race, which its lock orders, counted apart.
                // A thread's first callback follows no return of the host's: every set noted may have raced it.
                if (hostSetSince (id, previousReturn))
                    ++racedByHost;
                else
                    fault ("performEdit told the host " + std::to_string (*toldValue) + " for parameter "
                           + std::to_string (id) + " while the controller's own copy was " + std::to_string (*copy)
                           + lastSetBy (id) + ": no set or program choice of the host's was noted after the previous "
                           "callback on the same thread returned, before the plug-in's look at its queue.");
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
    threads[std::this_thread::get_id()].lastReturn = ++sequence;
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

bool BareHostCalls::hostSetSince (Steinberg::Vst::ParamID id, std::uint64_t mark)
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    const auto found = lastSet.find (id);
    return programChosenAt > mark || (found != lastSet.end() && found->second.at > mark);
}

std::string BareHostCalls::lastSetBy (Steinberg::Vst::ParamID id)
{
    const std::lock_guard<std::mutex> held (sequenceLock);
    const auto found = lastSet.find (id);
    return found != lastSet.end() ? " (the host had set " + std::to_string (found->second.value) + " last)" : "";
}

int BareHostCalls::callsOf (const std::string& callback, Steinberg::Vst::ParamID id) const
{
    const std::lock_guard<std::mutex> held (tallyLock);
    const auto found = tally.find ({ callback, id });
    return found != tally.end() ? found->second : 0;
}

std::string BareHostCalls::callsText() const
{
    const std::lock_guard<std::mutex> held (tallyLock);
    std::string text;
    for (const auto& [key, count] : tally)
        text += (text.empty() ? "" : ", ") + key.first
                + (key.second != Steinberg::Vst::kNoParamId ? " " + std::to_string (key.second) : std::string())
                + ": " + std::to_string (count);
    return text;
}

std::size_t BareHostCalls::valuesKept() const
{
    const std::lock_guard<std::mutex> held (toldLock);
    return told.size();
}

std::vector<BareHostCalls::Told> BareHostCalls::valuesToldSince (std::size_t mark) const
{
    const std::lock_guard<std::mutex> held (toldLock);
    return mark < told.size() ? std::vector<Told> (told.begin() + (std::ptrdiff_t) mark, told.end()) : std::vector<Told> {};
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
