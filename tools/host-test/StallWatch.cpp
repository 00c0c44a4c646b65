#include "StallWatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace torvikhost
{
namespace
{
using Clock = std::chrono::steady_clock;

// What a thread runs while it waits to take a lock: the C library's mutex and read-write lock waits (also as
// ThreadSanitizer's interceptors name them), which std::mutex, std::recursive_mutex and the framework's
// CriticalSection come down to, and the framework's locks that wait without a mutex: its spin lock, its read-write
// lock and the message manager's lock, which waits for the message thread to hand it over.
constexpr const char* lockWaits[] = {
    "pthread_mutex_lock", "pthread_mutex_timedlock", "__lll_lock_wait", "pthread_rwlock_rdlock",
    "pthread_rwlock_wrlock", "juce::SpinLock::enter", "juce::ReadWriteLock::enter", "juce::MessageManager::Lock::",
    "juce::MessageManagerLock::MessageManagerLock",
};

bool isLockWait (const std::string& function)
{
    for (const auto* wait : lockWaits)
        if (function.find (wait) != std::string::npos)
            return true;
    return false;
}

// The function a line of gdb's backtrace names: "#3  0x... in name (args) at file:line", "#1  name (args) at ...",
// or "#2  0x... in name() const () from library" where the library has no debugging information.
std::string functionOf (const std::string& line)
{
    auto from = line.find ("  ");
    if (from == std::string::npos)
        return {};
    from += 2;
    if (line.compare (from, 2, "0x") == 0)
    {
        const auto in = line.find (" in ", from);
        if (in == std::string::npos)
            return {};
        from = in + 4;
    }
    const auto to = line.find (" (", from);
    return line.substr (from, to == std::string::npos ? std::string::npos : to - from);
}

pid_t threadOf (const std::string& header)
{
    const auto at = header.find ("(LWP ");
    return at == std::string::npos ? 0 : (pid_t) std::atoi (header.c_str() + at + 5);
}

const StallWatch::ThreadLook* find (const std::vector<StallWatch::ThreadLook>& look, pid_t id)
{
    for (const auto& thread : look)
        if (thread.id == id)
            return &thread;
    return nullptr;
}

// The innermost few frames of a thread, on one line, to say what it was doing.
std::string summary (const StallWatch::ThreadLook* thread)
{
    if (thread == nullptr)
        return "(not found in the stacks)";
    std::istringstream frames (thread->frames);
    std::string line, text;
    for (int i = 0; i < 4 && std::getline (frames, line); ++i)
        text += (i == 0 ? "" : " < ") + line;
    return text;
}
} // namespace

void StallWatch::Counter::belongsToThisThread()
{
    thread = (pid_t) ::syscall (SYS_gettid);
}

StallWatch::StallWatch (std::vector<Counter*> countersToWatch, int stallSeconds, int hangSeconds)
    : counters (std::move (countersToWatch)), stallLimit (stallSeconds), hangLimit (hangSeconds)
{
    // Lets the debugger started below attach where the kernel restricts tracing to a process's ancestors.
    ::prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    watcher = std::thread ([this] { watch(); });
}

StallWatch::~StallWatch()
{
    running = false;
    watcher.join();
}

std::vector<StallWatch::ThreadLook> StallWatch::lookAtThreads (std::string& printed)
{
    // One debugger at a time: a process has one tracer, and a second watch of the same process looking meanwhile
    // would find no stacks.
    static std::mutex oneLookAtATime;
    const std::lock_guard<std::mutex> looking (oneLookAtATime);
    printed.clear();
    const auto command = "gdb -batch -nx -p " + std::to_string (::getpid())
                         + " -ex 'set pagination off' -ex 'thread apply all bt' 2>&1";
    std::vector<ThreadLook> threads;
    auto* gdb = ::popen (command.c_str(), "r");
    if (gdb == nullptr)
        return threads;
    char buffer[4096];
    std::string line;
    while (std::fgets (buffer, sizeof (buffer), gdb) != nullptr)
    {
        printed += buffer;
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue; // a line longer than the buffer: read on
        line.pop_back();
        if (line.rfind ("Thread ", 0) == 0 && threadOf (line) != 0)
            threads.push_back ({ threadOf (line), false, {} });
        else if (line.rfind ("#", 0) == 0 && ! threads.empty())
        {
            const auto function = functionOf (line);
            threads.back().frames += function + "\n";
            threads.back().waitsOnLock = threads.back().waitsOnLock || isLockWait (function);
        }
        line.clear();
    }
    ::pclose (gdb);
    return threads;
}

void StallWatch::watch()
{
    std::vector<std::uint64_t> seen (counters.size(), 0);
    std::vector<Clock::time_point> movedAt (counters.size(), Clock::now());
    std::vector<int> nextLook (counters.size(), stallLimit);
    while (running)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        for (size_t i = 0; i < counters.size() && running; ++i)
        {
            const auto now = counters[i]->count.load();
            if (now != seen[i])
            {
                seen[i] = now;
                movedAt[i] = Clock::now();
                nextLook[i] = stallLimit;
                continue;
            }
            const auto still = (int) std::chrono::duration_cast<std::chrono::seconds> (Clock::now() - movedAt[i]).count();
            if (still >= nextLook[i] || still >= hangLimit)
            {
                stalled (*counters[i], still);
                nextLook[i] = std::max (nextLook[i] * 2, still + stallLimit);
            }
        }
    }
}

void StallWatch::stalled (Counter& counter, int stillSeconds)
{
    const auto before = counter.count.load();
    std::string first, second;
    const auto firstLook = lookAtThreads (first);
    // Long enough apart that a lock held a moment, even on a slow machine, is let go and taken by its next waiter.
    std::this_thread::sleep_for (std::chrono::seconds (3));
    const auto secondLook = lookAtThreads (second);
    if (! running)
        return;

    const auto* waiting = find (secondLook, counter.thread.load());
    const auto* waitingBefore = find (firstLook, counter.thread.load());
    const auto stuckInOneWait = [&] (const ThreadLook* now, const ThreadLook* then)
    { return now != nullptr && then != nullptr && now->waitsOnLock && then->waitsOnLock && now->frames == then->frames; };

    std::string others;
    for (const auto& thread : secondLook)
        if (thread.id != counter.thread.load() && stuckInOneWait (&thread, find (firstLook, thread.id)))
            others += (others.empty() ? "" : ", ") + std::to_string (thread.id);

    const auto moved = counter.count.load() != before;
    const auto stepOf = [] (const Counter& c)
    {
        const auto* at = c.step.load();
        return at != nullptr ? std::string (" at its step \"") + at + "\"" : std::string();
    };
    auto what = std::string ("the ") + counter.name + " (thread " + std::to_string (counter.thread.load())
                + ") made no progress for " + std::to_string (stillSeconds) + " s" + stepOf (counter);
    for (const auto* other : counters)
        if (other != &counter && other->step.load() != nullptr)
            what += std::string (" (the ") + other->name + " was" + stepOf (*other) + ")";
    if (! moved && stuckInOneWait (waiting, waitingBefore) && ! others.empty())
        fail ("DEADLOCK", second,
              what + " and waits on a lock, as do threads " + others
                  + ", the same waits in two looks 3 s apart: the host and the plug-in wait for each other");

    if (! moved && stillSeconds >= hangLimit)
        fail ("HANG", second,
              what + ", and no two threads wait on each other's locks: it is " + summary (waiting)
                  + ". No slow machine stands still this long");

    ++slow;
    std::fprintf (stderr,
                  "SLOW: %s, but %s; it was in: %s. The machine is slow, not stuck: watching on.\n", what.c_str(),
                  moved                                       ? "it moved again while it was looked at"
                  : ! stuckInOneWait (waiting, waitingBefore) ? "it waits on no lock"
                                                              : "no other thread waits on a lock",
                  summary (waiting).c_str());
    std::fflush (stderr);
}

void StallWatch::fail (const char* verdict, const std::string& stacks, const std::string& why)
{
    std::fprintf (stderr, "\n%s: every thread:\n%s\n%s: %s; failing.\n", verdict,
                  stacks.empty() ? "(gdb could not print the stacks)\n" : stacks.c_str(), verdict, why.c_str());
    std::fflush (stderr);
    std::_Exit (std::string (verdict) == "DEADLOCK" ? 3 : 4);
}
} // namespace torvikhost
