#include "boundary/EditorInRunLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sorvane::boundary
{
namespace
{
/** A queue that notes the restarts it tells and the flushes it asks its run loop for. */
struct NotedCalls final : DeferredHostCalls
{
    int flushesWanted = 0;
    std::vector<std::int32_t> restarts;

    void flushWanted() override { ++flushesWanted; }
    void tellBegin (std::uint32_t) override {}
    void tellPerform (std::uint32_t, double) override {}
    void tellEnd (std::uint32_t) override {}
    void tellRestart (std::int32_t flags) override { restarts.push_back (flags); }

    /** Queues `flags` and ends one of the host's calls: told then unless an editor is in the host's run loop. */
    void restartAtTheEndOfAHostCall (std::int32_t flags)
    {
        restart (flags);
        flushAfterHostCall();
    }
};

TEST (EditorInRunLoop, WhileJoinedTheHostIsToldFromItsRunLoopAloneUntilLeftOrTheEnd)
{
    NotedCalls calls;
    calls.open(); // on this thread, the host's user-interface thread here
    {
        EditorInRunLoop editor;
        editor.join (calls);
        EXPECT_EQ (calls.flushesWanted, 1) << "joining asks the run loop for a flush";
        calls.restartAtTheEndOfAHostCall (1);
        EXPECT_TRUE (calls.restarts.empty()) << "told at the end of a host's call while an editor is in the run loop";

        editor.join (calls); // joined again: still one editor
        editor.leave();
        calls.restartAtTheEndOfAHostCall (2);
        EXPECT_EQ (calls.restarts, (std::vector<std::int32_t> { 1 | 2 }));

        editor.leave(); // left already: nothing changes
        editor.join (calls);
        calls.restartAtTheEndOfAHostCall (4);
        EXPECT_EQ (calls.restarts.size(), 1u);
    }
    // Its end left the run loop.
    calls.restartAtTheEndOfAHostCall (8);
    EXPECT_EQ (calls.restarts, (std::vector<std::int32_t> { 1 | 2, 4 | 8 }));
}
} // namespace
} // namespace sorvane::boundary
