#pragma once

// The bare host's user-interface loop as the plug-in's editor joins it on Linux.

#include "BareHostCalls.h"
#include "BareHostUnknown.h"

#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace torvikhost
{
/** Linux IRunLoop: the descriptors and timers the plug-in registers, served on the host's user-interface thread by
    `pump`, which waits on the descriptors with poll() and calls each handler whose descriptor is ready, and each timer
    that is due. Registering goes through the host's calls (BareHostCalls); the tables have a lock of their own, so
    the plug-in may register from any thread. The handlers are held (counted) while registered. */
class BareHostRunLoop : public BareHostUnknown<Steinberg::Linux::IRunLoop>
{
public:
    explicit BareHostRunLoop (BareHostCalls& callsToUse);
    ~BareHostRunLoop() override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    /** Serves what is ready for up to `milliseconds`, on the calling thread (the host's user-interface thread). */
    void pump (int milliseconds);

    /** How many descriptors and timers are registered now. */
    int registered() const;

    using Clock = std::chrono::steady_clock;

    /** The number of the plug-in's onFDIsSet under way on the host's user-interface thread (the first is 1), or 0
        between them: the host counts what the plug-in tells it against the call of the loop's it came in. */
    std::uint64_t descriptorCallUnderWay() const { return callUnderWay.load(); }
    /** When the onFDIsSet under way began (the last one, between them). */
    Clock::time_point descriptorCallBegan() const { return Clock::time_point (Clock::duration (callBegan.load())); }

private:
    struct Watched
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    BareHostCalls& calls;
    mutable std::mutex tableLock;
    std::vector<Watched> watched;
    std::vector<Timer> timers;
    std::atomic<std::uint64_t> callsMade { 0 }, callUnderWay { 0 };
    std::atomic<Clock::rep> callBegan { 0 };
};
} // namespace torvikhost
