#include "views/FrameTimer.h"

#include "views/HeldWindowEvents.h"

namespace sorvane
{
/** Hears the followed component move between windows and the window's display refresh. */
struct FrameTimer::Watch : juce::ComponentListener, juce::ComponentPeer::VBlankListener
{
    explicit Watch (FrameTimer& t) : owner (t) {}

    void componentParentHierarchyChanged (juce::Component&) override { owner.attach(); }

    void componentBeingDeleted (juce::Component& c) override
    {
        c.removeComponentListener (this);
        owner.frameFollowed = nullptr;
        owner.attach();
    }

    void onVBlank() override
    {
        // A clock runs while something animates, which is when the window system's events can be held back.
        dispatchHeldWindowEvents();
        owner.displayRefreshed();
    }

    FrameTimer& owner;
};

/** Looks twice a second whether each clock on a display still has its window. */
struct FrameTimer::PeerWatch : juce::Timer
{
    PeerWatch() { startTimer (500); }
    ~PeerWatch() override { stopTimer(); }

    void timerCallback() override
    {
        // A clock handed back may leave the list while it is walked: walk a copy, and only clocks still listed.
        const auto walked = clocks;
        for (auto* clock : walked)
            if (clocks.contains (clock) && clock->lostItsWindow())
                clock->attach();
    }

    juce::Array<FrameTimer*> clocks;
};

FrameTimer::FrameTimer() = default;

FrameTimer::~FrameTimer()
{
    stopTimer();
}

void FrameTimer::follow (juce::Component& c)
{
    const auto running = isTimerRunning();
    detach();
    frameFollowed = &c;
    frameFollowedChosen = true;
    if (running)
        attach();
}

juce::Component* FrameTimer::followed()
{
    if (! frameFollowedChosen)
    {
        // A timer that is a component follows itself; asked once it is whole (not from the constructor).
        frameFollowed = dynamic_cast<juce::Component*> (this);
        frameFollowedChosen = true;
    }
    return frameFollowed;
}

void FrameTimer::startTimer (int newIntervalMs)
{
    frameIntervalMs = std::max (1, newIntervalMs);
    frameDueMs = juce::Time::getMillisecondCounterHiRes() + frameIntervalMs;
    frameFallback.stopTimer();
    attach();
}

void FrameTimer::startTimerHz (int timesPerSecond)
{
    if (timesPerSecond > 0)
        startTimer (std::max (1, 1000 / timesPerSecond));
    else
        stopTimer();
}

void FrameTimer::stopTimer()
{
    frameIntervalMs = 0;
    detach();
}

void FrameTimer::attach()
{
    if (frameIntervalMs <= 0)
        return;

    auto* c = followed();
    if (c != nullptr && frameWatch == nullptr)
    {
        frameWatch = std::make_unique<Watch> (*this);
        c->addComponentListener (frameWatch.get());
    }

    auto* newPeer = c != nullptr ? c->getPeer() : nullptr;
    if (newPeer != framePeer)
    {
        if (framePeer != nullptr && juce::ComponentPeer::isValidPeer (framePeer))
            framePeer->removeVBlankListener (frameWatch.get());
        framePeer = newPeer;
        if (framePeer != nullptr)
            framePeer->addVBlankListener (frameWatch.get());
    }
    watchPeer (framePeer != nullptr);

    if (framePeer != nullptr)
        frameFallback.stopTimer();
    else if (! frameFallback.isTimerRunning() || frameFallback.getTimerInterval() != frameIntervalMs)
        frameFallback.startTimer (frameIntervalMs);
}

void FrameTimer::detach()
{
    frameFallback.stopTimer();
    if (frameWatch == nullptr)
        return;
    if (framePeer != nullptr && juce::ComponentPeer::isValidPeer (framePeer))
        framePeer->removeVBlankListener (frameWatch.get());
    framePeer = nullptr;
    watchPeer (false);
    if (frameFollowed != nullptr)
        frameFollowed->removeComponentListener (frameWatch.get());
    frameWatch.reset();
}

bool FrameTimer::lostItsWindow() const
{
    return framePeer != nullptr
           && (! juce::ComponentPeer::isValidPeer (framePeer) || frameFollowed == nullptr
               || frameFollowed->getPeer() != framePeer);
}

void FrameTimer::watchPeer (bool watched)
{
    if (watched && framePeerWatch == nullptr)
    {
        framePeerWatch = std::make_unique<juce::SharedResourcePointer<PeerWatch>>();
        (*framePeerWatch)->clocks.add (this);
    }
    else if (! watched && framePeerWatch != nullptr)
    {
        (*framePeerWatch)->clocks.removeFirstMatchingValue (this);
        framePeerWatch.reset();
    }
}

void FrameTimer::displayRefreshed()
{
    if (frameIntervalMs <= 0)
        return;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now < frameDueMs)
        return;
    // Keep the interval on average; after a stall (a long paint, a busy machine) start counting afresh.
    frameDueMs += frameIntervalMs;
    if (frameDueMs <= now)
        frameDueMs = now + frameIntervalMs;
    timerCallback(); // last: the callback may delete this timer
}

void FrameTimer::fallbackTick()
{
    if (frameIntervalMs <= 0)
        return;
    frameDueMs = juce::Time::getMillisecondCounterHiRes() + frameIntervalMs;
    if (frameFollowed != nullptr && frameFollowed->getPeer() != nullptr)
        attach(); // on screen now: the display's refresh takes over from the next tick
    timerCallback();
}
} // namespace sorvane
