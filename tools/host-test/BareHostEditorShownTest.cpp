// A host out of order: the component and the controller terminated and let go of while the editor is still shown in
// its window, its view held; the view removed and let go of only later. The editor goes first, whatever the order, and
// nothing of it runs on what was let go of meanwhile.
//
// The editor's cases need a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/host-test/torvik_bare_host_tests

#include "BareHostFixture.h"
#include "BareHostPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace torvikhost;

struct EditorShown
{
    const char* name;
    bool controllerFirst;  // terminated and let go of before the component
    bool disconnectFirst;
    bool playing;          // the audio thread plays until the component is terminated
    bool letGoBeforeRemoved; // the view's last reference let go of without removed()
};

class BareHostEditorShown : public BareHost, public ::testing::WithParamInterface<EditorShown>
{
};

TEST_P (BareHostEditorShown, TerminatedAndLetGoOfUnderTheEditorNothingCrashes)
{
    const auto c = GetParam();
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    ASSERT_TRUE (openEditor());
    ASSERT_TRUE (instance->startProcessing (256));
    std::unique_ptr<BareHostPlayer> player;
    if (c.playing)
        player = std::make_unique<BareHostPlayer> (*instance, 256, [] (std::uint64_t block, BareHostParameterChanges&,
                                                                       BareHostEventList& events)
        {
            if (block % 20 == 0)
                events.noteOn ((Steinberg::int16) (48 + block % 24), 0.8f, 0);
            else if (block % 20 == 10)
                events.noteOff ((Steinberg::int16) (48 + (block - 10) % 24), 0);
        });
    settle (300); // the editor's timers run, the scene moves

    auto* view = instance->takeEditor();
    ASSERT_NE (view, nullptr);
    if (c.disconnectFirst)
        instance->disconnect();
    const auto terminateComponent = [&]
    {
        if (player != nullptr)
            player->stop();
        instance->terminateComponent();
    };
    step ("the plug-in terminated under its editor");
    if (c.controllerFirst)
    {
        instance->terminateController (calls);
        settle (100);
        terminateComponent();
    }
    else
    {
        terminateComponent();
        settle (100);
        instance->terminateController (calls);
    }
    settle (100);
    step ("the plug-in let go of under its editor");
    instance->release();
    settle (500); // the editor's timers would run on what was let go of

    step ("the view let go of");
    if (! c.letGoBeforeRemoved)
        view->removed();
    view->setFrame (nullptr);
    view->release();
    settle (100);
    player.reset();
}

INSTANTIATE_TEST_SUITE_P (
    Orders, BareHostEditorShown,
    ::testing::Values (EditorShown { "ComponentFirst", false, false, false, false },
                       EditorShown { "ControllerFirst", true, false, false, false },
                       EditorShown { "ComponentFirstAfterDisconnect", false, true, false, false },
                       EditorShown { "ControllerFirstAfterDisconnectPlaying", true, true, true, false },
                       EditorShown { "ComponentFirstPlayingViewNeverRemoved", false, false, true, true }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
