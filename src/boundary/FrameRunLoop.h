#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>

namespace sorvane::boundary
{
/** The run loop of the host's frame an editor is attached to, held from attached to removed, with the plug-in's event
    handler registered with it for that time (Handler: the framework's, with registerHandlerForFrame and
    unregisterHandlerForFrame taking the loop).

    The framework asked the frame for its loop at attached and again at removed, and let go of neither answer; a view
    let go of while attached (without removed) left the handler's last registration to the shared handler's own end,
    which called a loop the view had let go of. Here the loop is held once, and the handler leaves it at leave() or at
    the end of this, while the loop is still held. A frame without a run loop (the VST3 asks one of a frame on Linux) is
    refused: the editor would live on the plug-in's own thread, and every view call would wait for it. The view's
    thread: the host's, once the editor is attached. */
template <typename Handler>
class FrameRunLoop
{
public:
    explicit FrameRunLoop (Handler& handlerIn) : handler (handlerIn) {}
    ~FrameRunLoop() { leave(); }
    FrameRunLoop (const FrameRunLoop&) = delete;
    FrameRunLoop& operator= (const FrameRunLoop&) = delete;

    /** Takes `frame`'s run loop and registers the handler with it; false, with nothing registered, for a frame without
        one. */
    bool join (Steinberg::IPlugFrame* frame)
    {
        Steinberg::Linux::IRunLoop* found = nullptr;
        if (frame == nullptr || frame->queryInterface (Steinberg::Linux::IRunLoop_iid, (void**) &found)
                                    != Steinberg::kResultOk
            || found == nullptr)
        {
            loop = nullptr;
            return false;
        }
        loop = Steinberg::IPtr<Steinberg::Linux::IRunLoop> (found, false);
        handler.registerHandlerForFrame (loop.get());
        return true;
    }

    /** Unregisters the handler from the loop held (the handler is told even when none is, and may then find itself in
        no host's loop), and lets go of it. */
    void leave()
    {
        handler.unregisterHandlerForFrame (loop.get());
        loop = nullptr;
    }

private:
    Handler& handler;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> loop;
};
} // namespace sorvane::boundary
