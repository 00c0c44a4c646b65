#pragma once

#include "boundary/MessageGate.h"

#include <utility>

namespace sorvane::boundary
{
/** A counted link (Pointer, a smart pointer such as the framework's VSTComSmartPtr) to one of the plug-in's own objects
    that may take the plug-in's message-thread state with it when it goes: the framework's processor, its edit
    controller. It is replaced and let go of with the message gate held (MessageGate::HostCall), so that no turn of the
    plug-in's loop runs meanwhile; not with the framework's message-manager lock, which waits for a turn of the
    plug-in's own thread while the host may hold a lock of its own around the call that lets go. Made, copied and
    loaded without it, inside the host's gated calls. */
template <typename Pointer>
class GatedLink
{
public:
    GatedLink() = default;
    GatedLink (Pointer pointerIn) : pointer (std::move (pointerIn)) {}
    GatedLink (const GatedLink&) = default;

    GatedLink& operator= (const GatedLink& other)
    {
        const MessageGate::HostCall gate;
        pointer = other.pointer;
        return *this;
    }

    ~GatedLink()
    {
        const MessageGate::HostCall gate;
        pointer = {};
    }

    auto* operator->() const { return pointer.operator->(); }
    auto* get() const noexcept { return pointer.get(); }

    /** Asks an object for the pointer's interface (the smart pointer's own loadFrom), within the caller's gate. */
    template <typename... Args>
    bool loadFrom (Args&&... args)
    {
        return pointer.loadFrom (std::forward<Args> (args)...);
    }

private:
    Pointer pointer;
};
} // namespace sorvane::boundary
