// The editor's view through the bare host, in the orders and on the frames real hosts use: a content scale before and
// after `attached` with a frame whose resizeView answers at once from inside the call (getSize, as the VST3 SDK's own
// editor host; onSize; checkSizeConstraint), with and without a run loop on the frame; each view call made holding the
// host's own lock while the host's worker chooses programs under that lock (the plug-in tells the host their values
// at the end of the worker's calls, on the worker's thread, which then waits for the lock); and a frame that offers no
// run loop, on which `attached` refuses (the VST3 asks a frame on Linux for the host's run loop, where the plug-in's
// editor lives), after which `removed` and the view's release are safe.
//
// Every step is watched: a step that never returns ends the test with "DEADLOCK:" or "HANG:", every thread's stack and
// the step's name (StallWatch). These cases need a display: xvfb-run -a -s "-screen 0 1920x1080x24".

#include "BareHostFixture.h"
#include "BareHostWorker.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;
using Answer = BareHostFrame::Answer;

const char* nameOf (Answer answer)
{
    switch (answer)
    {
        case Answer::onSize: return "OnSize";
        case Answer::getSize: return "GetSize";
        case Answer::checkSizeConstraint: return "CheckSizeConstraint";
    }
    return "";
}

/** The fixture with a view of the host's own making, held through IPlugView, each of its calls one step. */
class BareHostView : public BareHost
{
protected:
    void TearDown() override
    {
        stopWorker();
        if (view != nullptr)
        {
            if (attached)
                view->removed();
            view->setFrame (nullptr);
            std::exchange (view, nullptr)->release();
        }
        BareHost::TearDown();
    }

    void createView()
    {
        ASSERT_EQ (view, nullptr);
        view = instance->controller->createView (vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr) << "the controller made no editor";
        ASSERT_EQ (view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    }

    void setFrame() { EXPECT_EQ (view->setFrame (frame.get()), Steinberg::kResultTrue); }

    /** Sizes the host's window as the view asks and attaches the view to it. With the frame's run loop the view must
        attach and join the loop (served here when `serveLoop`); without one it must refuse: the editor would live on
        the plug-in's own message thread, which never calls the host, and every view call would wait for that thread. */
    void attach (bool withRunLoop, bool serveLoop = true)
    {
        Steinberg::ViewRect size {};
        if (view->getSize (&size) == Steinberg::kResultTrue)
            window->resize (size.getWidth(), size.getHeight());
        const auto answer = view->attached (window->parent(), Steinberg::kPlatformTypeX11EmbedWindowID);
        if (withRunLoop)
        {
            EXPECT_EQ (answer, Steinberg::kResultTrue) << "the view did not attach to a frame with a run loop";
            if (serveLoop)
                EXPECT_TRUE (pumpUntil ([this] { return runLoop.registered() > 0; }, 30))
                    << "the attached view never joined the host's run loop";
        }
        else
        {
            EXPECT_EQ (answer, Steinberg::kResultFalse) << "attached answered " << answer
                                                        << " on a frame without a run loop, not kResultFalse";
        }
        attached = answer == Steinberg::kResultTrue;
        everAttached = everAttached || attached;
    }

    void remove()
    {
        // Also after a refused attached: a host that keeps no record of the answer calls removed all the same.
        const auto answer = view->removed();
        EXPECT_TRUE (answer == Steinberg::kResultTrue || answer == Steinberg::kResultFalse) << "removed answered " << answer;
        attached = false;
        EXPECT_EQ (runLoop.registered(), 0) << "the removed view left descriptors or timers in the host's run loop";
    }

    void scale (float factor)
    {
        Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
        ASSERT_EQ (view->queryInterface (Steinberg::IPlugViewContentScaleSupport_iid, (void**) &scaling),
                   Steinberg::kResultOk);
        EXPECT_EQ (scaling->setContentScaleFactor (factor), Steinberg::kResultTrue);
        scaling->release();
    }

    void releaseView()
    {
        view->setFrame (nullptr);
        std::exchange (view, nullptr)->release();
    }

    /** The view's size now; none when it gives none. */
    std::optional<std::pair<int, int>> viewSize()
    {
        Steinberg::ViewRect size {};
        if (view->getSize (&size) != Steinberg::kResultTrue)
            return std::nullopt;
        return std::make_pair (size.getWidth(), size.getHeight());
    }

    /** Starts the host's worker, choosing a program each round under the host's lock, some 50 a second (the plug-in
        tells the host the values of each at the end of the worker's calls into the controller), watched with the host's thread (a watch looks at counters that must
        keep moving: `stopWorker` watches the host's thread alone again). */
    void chooseProgramsOnTheWorker()
    {
        ASSERT_NE (instance->programParameter(), vst::kNoParamId);
        worker = std::make_unique<BareHostWorker> (calls, *instance, [this] (int round)
        {
            chooseProgram (round);
            calls.hostChoosesProgram();
        }, 20);
        watchThreads ({ &worker->rounds });
    }

    void stopWorker()
    {
        if (worker == nullptr)
            return;
        step ("stopping the worker");
        worker->stop();
        watch.reset();
        worker.reset();
        watchThreads();
    }

    std::unique_ptr<BareHostWorker> worker;
    Steinberg::IPlugView* view = nullptr;
    bool attached = false, everAttached = false;
};

//======================================================================================================================
// A content scale before or after `attached`, the frame answering resizeView at once from inside the call, with and
// without a run loop: every call returns, and an attached view ends at the size the host's window was last given, at
// the scale the host gave last. A frame without a run loop is refused (BareHostView::attach); the scales the view was
// given there are kept, and the same view attached after to a frame with one ends at the last of them.

struct ScaleCase
{
    bool afterAttached;
    Answer answer;
    bool runLoop;
};

std::string nameOf (const ScaleCase& c)
{
    return std::string (c.afterAttached ? "AfterAttached" : "BeforeAttached") + "_" + nameOf (c.answer) + "_"
           + (c.runLoop ? "WithRunLoop" : "WithoutRunLoop");
}

void PrintTo (const ScaleCase& c, std::ostream* out)
{
    *out << nameOf (c);
}

std::vector<ScaleCase> scaleCases()
{
    std::vector<ScaleCase> cases;
    for (const auto after : { false, true })
        for (const auto answer : { Answer::getSize, Answer::onSize, Answer::checkSizeConstraint })
            for (const auto loop : { true, false })
                cases.push_back ({ after, answer, loop });
    return cases;
}

class BareHostScale : public BareHostView, public ::testing::WithParamInterface<ScaleCase>
{
protected:
    static constexpr float lastScale = 1.25f;
    // The frame without a run loop, kept until the fixture ends once the view was given another.
    std::unique_ptr<BareHostFrame> withoutLoop;
};

TEST_P (BareHostScale, EveryCallReturnsAndTheViewEndsAtTheSizeTheHostGaveIt)
{
    if (! BareHostWindow::displayAvailable())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const auto& c = GetParam();
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    ASSERT_TRUE (openWindow (c.answer, c.runLoop));

    step ("createView");
    createView();
    if (HasFatalFailure())
        return;
    step ("setFrame");
    setFrame();
    const auto unscaled = viewSize();
    ASSERT_TRUE (unscaled.has_value()) << "the new view gave no size";

    const auto scales = [&]
    {
        // Two scales, one after the other; each may make the view ask the frame for a new size at once. The first, a
        // high-density display's, makes the editor larger than the test's screen (1920 by 1080), where it fits itself
        // to the display (SorvaneEditor) when opened; the last lets it stand at its scale on that screen.
        step (c.afterAttached ? "setContentScaleFactor (2.0) after attached" : "setContentScaleFactor (2.0) before attached");
        scale (2.0f);
        settle (100);
        step (c.afterAttached ? "setContentScaleFactor (1.25) after attached" : "setContentScaleFactor (1.25) before attached");
        scale (lastScale);
        settle (100);
    };
    if (! c.afterAttached)
        scales();
    step ("attached");
    attach (c.runLoop);
    settle (200);
    if (c.afterAttached)
        scales();
    settle (300);

    if (! c.runLoop)
    {
        // Refused: the view goes from the frame, and is given one that offers the host's run loop, as a host that
        // learnt the plug-in needs it. Its scales were kept: it attaches at the last.
        step ("removed after the refused attached");
        remove();
        step ("setFrame with a run loop");
        withoutLoop = std::exchange (frame, std::make_unique<BareHostFrame> (calls, runLoop, *window, c.answer, true));
        setFrame();
        step ("attached to the frame with a run loop");
        attach (true);
        settle (300);
    }

    ASSERT_TRUE (attached);
    {
        // The host's window has the size of the view's last resizeView (or, when it asked none, the view's first).
        step ("getSize at the end");
        const auto size = viewSize();
        ASSERT_TRUE (size.has_value()) << "the attached view gave no size";
        if (frame->resizes.load() > 0)
        {
            EXPECT_EQ (size->first, frame->lastWidth.load()) << "the view's width is not the one it asked the host for";
            EXPECT_EQ (size->second, frame->lastHeight.load()) << "the view's height is not the one it asked the host for";
        }
        // At the last scale, the view is that much larger than it was made (give or take rounding).
        EXPECT_NEAR (size->first, lastScale * (float) unscaled->first, 2) << "the view is not at the scale the host gave it last";
        EXPECT_NEAR (size->second, lastScale * (float) unscaled->second, 2) << "the view is not at the scale the host gave it last";
    }

    step ("removed");
    remove();
    step ("setFrame (nullptr) and release");
    releaseView();
    step ("after the view");
    settle (100);
}

INSTANTIATE_TEST_SUITE_P (Cases, BareHostScale, ::testing::ValuesIn (scaleCases()),
                          [] (const ::testing::TestParamInfo<ScaleCase>& info) { return nameOf (info.param); });

//======================================================================================================================
// Each view call made holding the host's own lock (the lock every callback of the host's takes) while the host's worker
// chooses programs holding it too, and hears their values at the end of its calls into the controller, so that the
// worker waits for that lock all along while the plug-in's own message thread applies the programs. A view call that
// waits for the plug-in's message thread (createView, a view's release) while the host holds its lock waits for ever
// should that thread ever call the host.

enum class ViewStep
{
    create,
    setFrame,
    attach,
    remove,
    scale,
    release,
};

struct LockedCall
{
    const char* name;
    bool runLoop;
    std::vector<std::pair<ViewStep, bool>> steps; // each step, and whether the host holds its lock around it
};

void PrintTo (const LockedCall& c, std::ostream* out)
{
    *out << c.name;
}

constexpr bool locked = true, unlocked = false;

const LockedCall lockedCalls[] = {
    { "CreateView", true, { { ViewStep::create, locked }, { ViewStep::release, unlocked } } },
    { "ReleaseOfANeverAttachedView", true,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::release, locked } } },
    { "Attached", true,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::attach, locked },
        { ViewStep::remove, unlocked }, { ViewStep::release, unlocked } } },
    { "Removed", true,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::attach, unlocked },
        { ViewStep::remove, locked }, { ViewStep::release, unlocked } } },
    { "RemovedWithoutRunLoop", false,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::attach, unlocked },
        { ViewStep::remove, locked }, { ViewStep::release, unlocked } } },
    { "AttachedAgainAfterRemoved", true,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::attach, unlocked },
        { ViewStep::remove, unlocked }, { ViewStep::attach, locked }, { ViewStep::remove, unlocked },
        { ViewStep::release, unlocked } } },
    { "AttachedAgainAfterRemovedWithoutRunLoop", false,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::attach, unlocked },
        { ViewStep::remove, unlocked }, { ViewStep::attach, locked }, { ViewStep::remove, unlocked },
        { ViewStep::release, unlocked } } },
    { "ContentScaleFactorBeforeAttached", true,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::scale, locked },
        { ViewStep::attach, unlocked }, { ViewStep::remove, unlocked }, { ViewStep::release, unlocked } } },
    { "ContentScaleFactorAfterAttached", true,
      { { ViewStep::create, unlocked }, { ViewStep::setFrame, unlocked }, { ViewStep::attach, unlocked },
        { ViewStep::scale, locked }, { ViewStep::remove, unlocked }, { ViewStep::release, unlocked } } },
};

class BareHostLockedViewCall : public BareHostView, public ::testing::WithParamInterface<LockedCall>
{
};

const char* nameOf (ViewStep s, bool isLocked)
{
    switch (s)
    {
        case ViewStep::create: return isLocked ? "createView under the host's lock" : "createView";
        case ViewStep::setFrame: return isLocked ? "setFrame under the host's lock" : "setFrame";
        case ViewStep::attach: return isLocked ? "attached under the host's lock" : "attached";
        case ViewStep::remove: return isLocked ? "removed under the host's lock" : "removed";
        case ViewStep::scale: return isLocked ? "setContentScaleFactor under the host's lock" : "setContentScaleFactor";
        case ViewStep::release: return isLocked ? "the view's release under the host's lock" : "the view's release";
    }
    return "";
}

TEST_P (BareHostLockedViewCall, ReturnsWhileTheHostsWorkerChoosesProgramsUnderTheSameLock)
{
    if (! BareHostWindow::displayAvailable())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const auto& c = GetParam();
    make();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE (openWindow (Answer::onSize, c.runLoop));
    chooseProgramsOnTheWorker();
    if (HasFatalFailure())
        return;

    // Several rounds, each begun once the worker chose another program under the host's lock. The plug-in tells the
    // host its values on this thread alone (BareHostCalls fails a callback on the worker): from the host's run loop
    // while the view is attached, otherwise at the end of this thread's calls that change the plug-in.
    constexpr int rounds = 6;
    for (int round = 0; round < rounds; ++round)
    {
        const auto roundsBefore = worker->rounds.count.load();
        step ("waiting for the worker to choose another program");
        ASSERT_TRUE (pumpUntil ([&] { return worker->rounds.count.load() > roundsBefore + 1; }, 30))
            << "the host's worker chose no program";
        for (const auto& [s, isLocked] : c.steps)
        {
            step (nameOf (s, isLocked));
            std::unique_lock<std::recursive_mutex> held (calls.lock, std::defer_lock);
            if (isLocked)
                held.lock();
            switch (s)
            {
                case ViewStep::create: createView(); break;
                case ViewStep::setFrame: setFrame(); break;
                case ViewStep::attach: attach (c.runLoop, ! isLocked); break;
                case ViewStep::remove: remove(); break;
                case ViewStep::scale: scale (round % 2 == 0 ? 2.0f : 1.5f); break;
                case ViewStep::release: releaseView(); break;
            }
            if (held.owns_lock())
                held.unlock();
            if (HasFatalFailure())
                return;
            // Under the lock the view's loop could not be served: its turn comes now.
            if (s == ViewStep::attach && isLocked && c.runLoop)
                EXPECT_TRUE (pumpUntil ([this] { return runLoop.registered() > 0; }, 30))
                    << "the view attached under the host's lock never joined the host's run loop";
            settle (20);
        }
    }
    stopWorker();
    // What the worker's programs changed reaches the host on this thread: from its run loop while attached, and
    // otherwise once this thread changes a value of its own.
    step ("writing a value back");
    EXPECT_TRUE (pumpUntil ([&] { writeBackAValue(); return calls.valuesTold() > 0; }, 30))
        << "the plug-in told the host no value of the programs the worker chose";
    step ("after the rounds");
    settle (100);
}

INSTANTIATE_TEST_SUITE_P (Calls, BareHostLockedViewCall, ::testing::ValuesIn (lockedCalls),
                          [] (const ::testing::TestParamInfo<LockedCall>& info) { return std::string (info.param.name); });

//======================================================================================================================
// A frame that offers no run loop. The plug-in's editor on Linux lives in the host's run loop, so `attached` refuses
// (BareHostView::attach); it must answer, with the frame answering resizeView at once from inside the call, and
// `removed` and the view's release must be safe after it, again and again, while the host's worker chooses programs
// (so that the plug-in's own message thread, which no run loop of the host's replaces here, is busy applying them).

struct FrameAnswer
{
    Answer answer;
};

void PrintTo (const FrameAnswer& a, std::ostream* out)
{
    *out << nameOf (a.answer);
}

class BareHostWithoutRunLoop : public BareHostView, public ::testing::WithParamInterface<FrameAnswer>
{
};

TEST_P (BareHostWithoutRunLoop, AttachedAnswersAndTheViewGoesSafely)
{
    if (! BareHostWindow::displayAvailable())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    make();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE (openWindow (GetParam().answer, false));
    chooseProgramsOnTheWorker();
    if (HasFatalFailure())
        return;

    constexpr int rounds = 16;
    int refused = 0;
    for (int round = 0; round < rounds; ++round)
    {
        step ("createView");
        createView();
        if (HasFatalFailure())
            return;
        step ("setFrame");
        setFrame();
        step ("attached");
        attach (false);
        refused += attached ? 0 : 1;
        step ("waiting after attached");
        settle (100);
        step ("removed");
        remove();
        step ("setFrame (nullptr) and release");
        releaseView();
        settle (20);
    }
    stopWorker();
    std::printf ("bare host without a run loop: attached refused %d of %d times\n", refused, rounds);
}

INSTANTIATE_TEST_SUITE_P (Answers, BareHostWithoutRunLoop,
                          ::testing::Values (FrameAnswer { Answer::getSize }, FrameAnswer { Answer::onSize },
                                             FrameAnswer { Answer::checkSizeConstraint }),
                          [] (const ::testing::TestParamInfo<FrameAnswer>& info)
                          { return std::string (nameOf (info.param.answer)); });
} // namespace
