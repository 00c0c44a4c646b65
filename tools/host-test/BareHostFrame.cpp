#include "BareHostFrame.h"

#include <cstring>

namespace torvikhost
{
BareHostFrame::BareHostFrame (BareHostCalls& callsToUse, BareHostRunLoop& loopToOffer, BareHostWindow& windowToResize)
    : BareHostUnknown (Steinberg::IPlugFrame_iid), calls (callsToUse), loop (loopToOffer), window (windowToResize)
{
}

Steinberg::tresult PLUGIN_API BareHostFrame::queryInterface (const Steinberg::TUID iid, void** obj)
{
    if (std::memcmp (iid, Steinberg::Linux::IRunLoop_iid, sizeof (Steinberg::TUID)) == 0)
        return loop.queryInterface (iid, obj);
    return BareHostUnknown::queryInterface (iid, obj);
}

Steinberg::tresult PLUGIN_API BareHostFrame::resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    const auto held = calls.enter ("resizeView");
    if (view == nullptr || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    lastHeight = newSize->getHeight();
    window.resize (newSize->getWidth(), newSize->getHeight());
    // As a host does once its window has the new size.
    view->onSize (newSize);
    ++resizes;
    return Steinberg::kResultOk;
}
} // namespace torvikhost
