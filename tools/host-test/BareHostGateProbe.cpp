/*
 * Runs a single controller read on a separate thread and gives the asker a bounded wait for it.
 * Two counters under one mutex carry the exchange: an ask raises one, its answer the other, and
 * equal counters mean the probe is idle.
 */
#include "BareHostGateProbe.h"

#include <chrono>

namespace torvikhost
{
BareHostGateProbe::BareHostGateProbe() : thread ([this] { run(); }) {}

BareHostGateProbe::~BareHostGateProbe()
{
    {
        const std::lock_guard<std::mutex> held (mutex);
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

std::optional<double> BareHostGateProbe::ask (Steinberg::Vst::IEditController& controller, Steinberg::Vst::ParamID id,
                                              int seconds)
{
    std::unique_lock<std::mutex> held (mutex);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    // An earlier ask that ran out may still be inside its controller; its target must not be
    // replaced until it returns.
    if (! changed.wait_until (held, until, [this] { return answered == asked; }))
        return std::nullopt;

    target = &controller;
    targetId = id;
    const auto mine = ++asked;
    changed.notify_all();
    if (! changed.wait_until (held, until, [this, mine] { return answered >= mine; }))
        return std::nullopt;
    return answer;
}

void BareHostGateProbe::settle()
{
    std::unique_lock<std::mutex> held (mutex);
    changed.wait (held, [this] { return answered == asked; });
}

void BareHostGateProbe::run()
{
    std::unique_lock<std::mutex> held (mutex);
    for (;;)
    {
        changed.wait (held, [this] { return quitting || answered < asked; });
        // Quitting with an ask pending still serves it first, so the destructor's join waits for
        // that call too.
        if (answered == asked)
            return;
        auto* controller = target;
        const auto id = targetId;
        // Unlocked during the call, so the asker's wait can run out even while the controller
        // blocks.
        held.unlock();
        const auto value = controller->getParamNormalized (id);
        held.lock();
        answer = value;
        ++answered;
        changed.notify_all();
    }
}
} // namespace torvikhost
