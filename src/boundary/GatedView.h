#pragma once

#include "boundary/GatedPlugFrame.h"
#include "boundary/MessageGate.h"

#include <pluginterfaces/gui/iplugview.h>

namespace sorvane::boundary
{
/** The editor's view as the host sees it: each of the host's calls into it that reads or changes the editor (its size
    and the checks on it, the wheel, keys and focus, the frame) holds the message gate (MessageGate::HostCall) for its
    length.

    Ungated: attached, removed and setContentScaleFactor, which make, delete or rescale the editor under the
    framework's message-manager lock, which a turn of the plug-in's loop may hold: they take the gate inside themselves,
    where and when that cannot wait for the turn in a circle (the base's business). The counting and querying of the
    object touch no message-thread state.

    Base is the framework's view; the framework makes it through this class alone. */
template <typename Base>
class GatedView final : public Base
{
public:
    using Base::Base;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override
    {
        const MessageGate::HostCall gate;
        return Base::isPlatformTypeSupported (type);
    }

    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override
    {
        const MessageGate::HostCall gate;
        return Base::onSize (newSize);
    }

    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override
    {
        const MessageGate::HostCall gate;
        return Base::getSize (size);
    }

    Steinberg::tresult PLUGIN_API canResize() override { const MessageGate::HostCall gate; return Base::canResize(); }

    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rectToCheck) override
    {
        const MessageGate::HostCall gate;
        return Base::checkSizeConstraint (rectToCheck);
    }

    Steinberg::tresult PLUGIN_API onWheel (float distance) override
    {
        const MessageGate::HostCall gate;
        return Base::onWheel (distance);
    }

    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key,
                                             Steinberg::int16 keyCode,
                                             Steinberg::int16 modifiers) override
    {
        const MessageGate::HostCall gate;
        return Base::onKeyDown (key, keyCode, modifiers);
    }

    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key,
                                           Steinberg::int16 keyCode,
                                           Steinberg::int16 modifiers) override
    {
        const MessageGate::HostCall gate;
        return Base::onKeyUp (key, keyCode, modifiers);
    }

    Steinberg::tresult PLUGIN_API onFocus (Steinberg::TBool state) override
    {
        const MessageGate::HostCall gate;
        return Base::onFocus (state);
    }

    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* newFrame) override
    {
        const MessageGate::HostCall gate;
        frame = GatedPlugFrame::wrap (newFrame);
        return Base::setFrame (frame);
    }

private:
    // The frame's proxy, held here: the view's own pointer to its frame is not counted.
    Steinberg::IPtr<Steinberg::IPlugFrame> frame;
};
} // namespace sorvane::boundary
