#pragma once

#include "boundary/MessageGate.h"

#include <optional>

namespace sorvane::boundary
{
/** The message gate, taken only when the calling thread is the plug-in's message thread (the framework's own, or the
    host's once an editor is in its run loop); elsewhere nothing, held for as long as the result lives.

    For the view's calls that make, delete or rescale the editor under the framework's message-manager lock
    (attached, removed, setContentScaleFactor): on another thread that lock holds the framework's own thread inside a
    turn of its loop, and with it the gate, so that taking the gate first would wait in a circle. */
std::optional<MessageGate::HostCall> gateOnMessageThread();
} // namespace sorvane::boundary
