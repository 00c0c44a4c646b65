// A host that removes the editor's view, or lets go of it, from inside its own resizeView: in the one attached makes
// (the editor made there, or already made), and in the one a new content scale makes. The plug-in neither writes to
// what the host's call freed nor crashes; a view only removed is attached again and works, and the instrument goes on.
//
// The editor's cases need a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/host-test/torvik_bare_host_tests

#include "BareHostFixture.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;
using Answer = BareHostFrame::Answer;

enum class Inside
{
    attached,        // the view made with its editor at createView
    attachedAgain,   // attached, removed, then attached again: the editor made anew inside attached
    contentScale,    // setContentScaleFactor after attached
};

struct ViewGone
{
    const char* name;
    Inside inside;
    bool letGo; // removed, then the host's last reference let go of, inside the call
    Answer answer;
};

class BareHostViewGone : public BareHost, public ::testing::WithParamInterface<ViewGone>
{
};

TEST_P (BareHostViewGone, InsideTheHostsResizeViewLeavesNothingWrittenAfterItIsFreed)
{
    const auto c = GetParam();
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    ASSERT_TRUE (openWindow (c.answer));
    const auto x11 = Steinberg::kPlatformTypeX11EmbedWindowID;

    step ("createView");
    Steinberg::IPlugView* view = instance->controller->createView (vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    view->setFrame (frame.get());
    const auto resized = [this] (int before) { return pumpUntil ([&] { return frame->resizes.load() > before; }, 30); };

    if (c.inside != Inside::attached)
    {
        step ("attached, before the case");
        const auto before = frame->resizes.load();
        ASSERT_EQ (view->attached (window->parent(), x11), Steinberg::kResultTrue);
        ASSERT_TRUE (resized (before));
        settle (100);
    }
    if (c.inside == Inside::attachedAgain)
    {
        step ("removed, before the case");
        view->removed();
        settle (100);
    }

    const auto before = frame->resizes.load();
    frame->insideNextResize = [&view, letGo = c.letGo] (Steinberg::IPlugView* resizing)
    {
        resizing->removed();
        if (letGo)
            std::exchange (view, nullptr)->release(); // the host's last reference
    };
    if (c.inside == Inside::contentScale)
    {
        step ("setContentScaleFactor, the view removed inside");
        Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
        ASSERT_EQ (view->queryInterface (Steinberg::IPlugViewContentScaleSupport_iid, (void**) &scaling),
                   Steinberg::kResultOk);
        scaling->setContentScaleFactor (1.5f);
        // The host's reference through the interface it asked for, let go of last (the view counts it).
        scaling->release();
    }
    else
    {
        step ("attached, the view removed inside");
        view->attached (window->parent(), x11); // refused or not: the host removed it meanwhile
    }
    EXPECT_GT (frame->resizes.load(), before) << c.name << ": the host was never asked to resize";
    EXPECT_FALSE (frame->insideNextResize) << c.name;
    frame->insideNextResize = nullptr;
    settle (200);

    if (view != nullptr)
    {
        // Kept: attached again on the same frame, it works as before.
        step ("attached again after the case");
        const auto again = frame->resizes.load();
        EXPECT_EQ (view->attached (window->parent(), x11), Steinberg::kResultTrue) << c.name;
        EXPECT_TRUE (resized (again)) << c.name;
        settle (100);
        view->removed();
        view->setFrame (nullptr);
        std::exchange (view, nullptr)->release();
    }

    // The instrument goes on: a program chosen, then a new editor in the same instance.
    step ("a program chosen after the case");
    chooseProgram (2);
    settle (100);
    step ("a new editor after the case");
    EXPECT_TRUE (openEditor()) << c.name;
    instance->closeEditor();
    settle (50);
}

INSTANTIATE_TEST_SUITE_P (
    Resizes, BareHostViewGone,
    ::testing::Values (ViewGone { "AttachedRemoved", Inside::attached, false, Answer::onSize },
                       ViewGone { "AttachedLetGo", Inside::attached, true, Answer::onSize },
                       ViewGone { "AttachedAgainRemoved", Inside::attachedAgain, false, Answer::onSize },
                       ViewGone { "AttachedAgainLetGo", Inside::attachedAgain, true, Answer::onSize },
                       ViewGone { "AttachedAgainLetGoAskingTheSize", Inside::attachedAgain, true, Answer::getSize },
                       ViewGone { "ScaleRemoved", Inside::contentScale, false, Answer::onSize },
                       ViewGone { "ScaleLetGo", Inside::contentScale, true, Answer::onSize },
                       ViewGone { "ScaleLetGoCheckingTheSize", Inside::contentScale, true,
                                  Answer::checkSizeConstraint }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
