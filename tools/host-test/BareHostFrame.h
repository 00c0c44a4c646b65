#pragma once

// The bare host's frame around the plug-in's editor: it answers resizeView and hands out the host's run loop.

#include "BareHostCalls.h"
#include "BareHostRunLoop.h"
#include "BareHostUnknown.h"
#include "BareHostWindow.h"

#include <pluginterfaces/gui/iplugview.h>

#include <atomic>

namespace torvikhost
{
/** IPlugFrame, which also answers for the host's Linux IRunLoop (the plug-in asks the frame for it). resizeView goes
    through the host's calls (BareHostCalls), resizes the host's window and tells the view its new size. */
class BareHostFrame : public BareHostUnknown<Steinberg::IPlugFrame>
{
public:
    BareHostFrame (BareHostCalls& callsToUse, BareHostRunLoop& loopToOffer, BareHostWindow& windowToResize);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    std::atomic<int> resizes { 0 };
    std::atomic<int> lastHeight { 0 };

private:
    BareHostCalls& calls;
    BareHostRunLoop& loop;
    BareHostWindow& window;
};
} // namespace torvikhost
