#pragma once

#include "boundary/DeferredHostCalls.h"

#include <utility>

namespace sorvane::boundary
{
/** An editor's place in the host's run loop, as the edit controller's queue of what it tells the host sees it: from
    join() to leave(), or to the end of this (a view let go of while attached), the host is told from that loop alone
    (DeferredHostCalls::tellFromRunLoop). Joining again first leaves. The queue outlives this (the view holds its
    controller). The view's thread: the host's, once the editor is attached. */
class EditorInRunLoop
{
public:
    EditorInRunLoop() = default;
    ~EditorInRunLoop() { leave(); }
    EditorInRunLoop (const EditorInRunLoop&) = delete;
    EditorInRunLoop& operator= (const EditorInRunLoop&) = delete;

    void join (DeferredHostCalls& calls)
    {
        leave();
        joined = &calls;
        calls.tellFromRunLoop (true);
    }

    void leave()
    {
        if (auto* calls = std::exchange (joined, nullptr))
            calls->tellFromRunLoop (false);
    }

private:
    DeferredHostCalls* joined = nullptr;
};
} // namespace sorvane::boundary
