#pragma once

#include "boundary/GatedHostObject.h"

#include <pluginterfaces/gui/iplugview.h>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of the host's frame around the editor (see GatedHostObject), with the host's run loop
    when its frame has one (asked once, at wrap). The view and the handlers passed in are the plug-in's, passed as they
    are. Any thread. */
class GatedPlugFrame final : public GatedInterfaces<Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop>
{
public:
    using Frame = Steinberg::IPlugFrame;
    using RunLoop = Steinberg::Linux::IRunLoop;

    /** A proxy of `hostFrame`, which it counts once more; null for null. Called on a host's thread. */
    static Steinberg::IPtr<Frame> wrap (Frame* hostFrame)
    {
        auto proxy = make (hostFrame, &GatedPlugFrame::frame, HostCount::added);
        if (proxy == nullptr)
            return {};
        proxy->runLoop.hold (queryHost<RunLoop> (proxy->frame, Steinberg::Linux::IRunLoop_iid),
                             HostCount::handedOver);
        proxy->hasRunLoop = proxy->runLoop.isHeld();
        return proxy;
    }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
    {
        return forward (frame, refused, [&] (Frame& f) { return f.resizeView (view, newSize); });
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        return forward (runLoop, refused, [&] (RunLoop& l) { return l.registerEventHandler (handler, fd); });
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        return forward (runLoop, refused, [&] (RunLoop& l) { return l.unregisterEventHandler (handler); });
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override
    {
        return forward (runLoop, refused, [&] (RunLoop& l) { return l.registerTimer (handler, milliseconds); });
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        return forward (runLoop, refused, [&] (RunLoop& l) { return l.unregisterTimer (handler); });
    }

private:
    friend GatedInterfaces;
    explicit GatedPlugFrame (Frame* hostFrame) : GatedInterfaces (hostFrame) {}

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        if (auto* found = as<Frame> (wanted, Steinberg::IPlugFrame_iid))
            return found;
        return as<RunLoop> (wanted, Steinberg::Linux::IRunLoop_iid, hasRunLoop);
    }

    void letGoOfHost() override
    {
        frame.letGo();
        runLoop.letGo();
    }

    bool holdsHost() const override { return frame.isHeld(); }

    HostObject<Frame> frame;
    HostObject<RunLoop> runLoop;
    bool hasRunLoop = false; // set at wrap, before the proxy is handed out
};
} // namespace sorvane::boundary
