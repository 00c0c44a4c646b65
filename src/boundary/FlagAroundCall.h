#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace sorvane::boundary
{
/** Raises `flag`, a member of `owner` (a component), around `call` (a call to the host, such as its frame's resizeView), and puts
    it back only when `owner` outlived the call. A host may remove or let go of a view inside its own callback, which
    deletes the view's components, `owner` and its flag among them: a flag put back by a scoped setter then writes to
    freed memory. Returns whether `owner` outlived the call; when it did not, the caller touches nothing of it again.
    Message thread. */
template <typename Owner, typename Call>
bool raiseAroundCall (Owner& owner, bool& flag, Call&& call)
{
    // Named through Owner, a component: the framework's plug-in wrappers define the bare word as a macro.
    const typename Owner::template SafePointer<Owner> alive { &owner };
    const auto before = std::exchange (flag, true);
    std::forward<Call> (call)();
    if (alive == nullptr)
        return false;
    flag = before;
    return true;
}
} // namespace sorvane::boundary
