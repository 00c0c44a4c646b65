#pragma once

#include <functional>
#include <memory>

namespace sorvane
{
/** A call run from the message queue, posted at most once at a time: asked again while a posted one waits, it posts
    nothing, so that many askers in one wake cost one message. It is free to be posted again as soon as the posted
    call starts, and also when the posted call never runs: when it could not be posted (the message queue already
    gone, or quitting) or was dropped with a queue that went before it ran. A host may end the framework's message
    queue and start a new one for its next editor while the plug-in stays loaded, and a call left waiting for ever
    would stay switched off for the rest of the host's life. Message thread only. */
class PostedCall
{
public:
    explicit PostedCall (std::function<void()> call);

    /** Posts the call unless one posted still waits. True when it was posted now. */
    bool post();

    /** Whether a posted call waits to run. */
    bool waiting() const noexcept { return ! posted.expired(); }

private:
    /** Held by the posted message alone: it goes when the message runs, or with the message when it never does. */
    struct Ticket
    {
    };

    std::function<void()> call;
    std::weak_ptr<Ticket> posted;
};
} // namespace sorvane
