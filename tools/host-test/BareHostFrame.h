#pragma once

// The bare host's frame around the plug-in's editor: it answers resizeView and hands out the host's run loop.

#include "BareHostCalls.h"
#include "BareHostRunLoop.h"
#include "BareHostUnknown.h"
#include "BareHostWindow.h"

#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <functional>

namespace torvikhost
{
/** IPlugFrame, which also answers for the host's Linux IRunLoop (the plug-in asks the frame for it) unless it is made
    without one. resizeView goes through the host's calls (BareHostCalls), resizes the host's window and answers the
    view at once, from inside the call, in one of the ways hosts do (`Answer`). */
class BareHostFrame : public BareHostUnknown<Steinberg::IPlugFrame>
{
public:
    /** How resizeView answers the view, before it returns. */
    enum class Answer
    {
        /** The window resized, then the view told its new size (onSize). */
        onSize,
        /** As the VST3 SDK's own editor host: the view asked its size first (getSize); when it differs from the one
            asked for, the window resized, the size asked again and the view told the new one when it still differs. */
        getSize,
        /** The size asked for checked with the view first (checkSizeConstraint), then the window resized to the
            checked size and the view told it. */
        checkSizeConstraint,
    };

    BareHostFrame (BareHostCalls& callsToUse, BareHostRunLoop& loopToOffer, BareHostWindow& windowToResize,
                   Answer answerToGive = Answer::onSize, bool offerRunLoop = true);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    /** Called once, from inside the next resizeView once it has answered the view (a host that removes or lets go of
        the view there), then cleared. Set on the host's thread while no resizeView is under way. */
    std::function<void (Steinberg::IPlugView*)> insideNextResize;

    std::atomic<int> resizes { 0 };
    std::atomic<int> lastWidth { 0 }, lastHeight { 0 };

private:
    BareHostCalls& calls;
    BareHostRunLoop& loop;
    BareHostWindow& window;
    const Answer answer;
    const bool offersRunLoop;
};
} // namespace torvikhost
