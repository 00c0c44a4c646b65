/*
 * Drives FrameRunLoop with a fake frame and a handler that logs each registration along with the
 * frame's reference count at that moment. The log shows which loop the handler was given and
 * whether the loop was still referenced when the handler left it, which the final count alone
 * could not tell.
 */
#include "boundary/FrameRunLoop.h"

#include "boundary/FakeHostObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvane::boundary
{
namespace
{
using torvik::testing::FakeFrame;

/** The framework's event handler, as far as an editor's place in a run loop reaches it: what it was told, with the
    frame's count of references at that moment. */
struct Handler
{
    struct Told
    {
        std::string what;
        Steinberg::Linux::IRunLoop* loop;
        // Copied at the time of the call, because the count may have changed again by the time the
        // test looks.
        int frameCount;
    };

    const FakeFrame* frame = nullptr;
    std::vector<Told> told;

    void registerHandlerForFrame (Steinberg::Linux::IRunLoop* loop)
    {
        told.push_back ({ "register", loop, frame->count });
    }

    void unregisterHandlerForFrame (Steinberg::Linux::IRunLoop* loop)
    {
        told.push_back ({ "unregister", loop, frame->count });
    }
};

TEST (FrameRunLoop, TheHandlerIsInTheFramesLoopFromJoinToLeaveOrTheEndWithTheLoopHeldMeanwhile)
{
    struct Case
    {
        const char* name;
        bool frameHasLoop, leaves;
    };
    const Case cases[] = {
        { "joined and left", true, true },
        { "joined, ended without leaving (a view let go of while attached)", true, false },
        { "a frame without a run loop", false, false },
    };
    for (const auto& c : cases)
    {
        FakeFrame frame { c.frameHasLoop };
        Handler handler { &frame, {} };
        // Taken even when the frame offers no run loop, so the expectations below choose between
        // this address and null by frameHasLoop.
        auto* const loop = static_cast<Steinberg::Linux::IRunLoop*> (&frame);
        {
            // Declared after the frame and handler and confined to this block, so its destructor
            // runs while both still exist; the cases that don't call leave depend on that
            // destructor to unregister.
            FrameRunLoop<Handler> runLoop { handler };
            EXPECT_EQ (runLoop.join (&frame), c.frameHasLoop) << c.name;
            if (c.frameHasLoop)
            {
                ASSERT_EQ (handler.told.size(), 1u) << c.name;
                EXPECT_EQ (handler.told[0].what, "register") << c.name;
                EXPECT_EQ (handler.told[0].loop, loop) << c.name;
                // One reference is the frame's own from the start and the second is the one taken
                // by join; the count must be back to 1 after the block.
                EXPECT_EQ (frame.count, 2) << c.name << ": the loop is held while joined";
            }
            else
            {
                EXPECT_TRUE (handler.told.empty()) << c.name;
                EXPECT_EQ (frame.count, 1) << c.name;
            }
            if (c.leaves)
                runLoop.leave();
        }
        // The handler is told it leaves, with the loop it joined (still held) or none; told again, it leaves none.
        const auto left = std::find_if (handler.told.begin(), handler.told.end(),
                                        [] (const Handler::Told& t) { return t.what == "unregister"; });
        // Stops the test before left is dereferenced or advanced past the end. Even the frame
        // without a run loop must produce an unregister entry, with a null loop.
        ASSERT_NE (left, handler.told.end()) << c.name;
        EXPECT_EQ (left->loop, c.frameHasLoop ? loop : nullptr) << c.name;
        if (c.frameHasLoop)
            EXPECT_EQ (left->frameCount, 2) << c.name << ": the loop was let go of before the handler left it";
        // After an explicit leave the destructor may unregister again; such a repeat must carry
        // null, since the loop's reference has been given back.
        for (auto later = left + 1; later != handler.told.end(); ++later)
            EXPECT_TRUE (later->what == "unregister" && later->loop == nullptr) << c.name;
        EXPECT_EQ (frame.count, 1) << c.name << ": the loop was not given back";
    }
}

TEST (FrameRunLoop, NoFrameIsRefused)
{
    FakeFrame frame { true };
    Handler handler { &frame, {} };
    FrameRunLoop<Handler> runLoop { handler };
    EXPECT_FALSE (runLoop.join (nullptr));
    EXPECT_TRUE (handler.told.empty());
}
} // namespace
} // namespace sorvane::boundary
