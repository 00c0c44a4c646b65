/*
 * Answers the editor's resize requests from inside the call, and its query for a run loop. A
 * request enters the host's calls, is settled into a size according to the chosen answer, resizes
 * the window and reaches the view through onSize. The recorded size and count let tests see what
 * happened, and a one-shot function can then act on the view.
 */
#include "BareHostFrame.h"

#include <cstring>
#include <utility>

namespace torvikhost
{
namespace
{
bool sameSize (const Steinberg::ViewRect& a, const Steinberg::ViewRect& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
}
} // namespace

BareHostFrame::BareHostFrame (BareHostCalls& callsToUse, BareHostRunLoop& loopToOffer, BareHostWindow& windowToResize,
                              Answer answerToGive, bool offerRunLoop)
    : BareHostUnknown (Steinberg::IPlugFrame_iid), calls (callsToUse), loop (loopToOffer), window (windowToResize),
      answer (answerToGive), offersRunLoop (offerRunLoop)
{
}

Steinberg::tresult PLUGIN_API BareHostFrame::queryInterface (const Steinberg::TUID iid, void** obj)
{
    if (std::memcmp (iid, Steinberg::Linux::IRunLoop_iid, sizeof (Steinberg::TUID)) == 0)
    {
        if (offersRunLoop)
            return loop.queryInterface (iid, obj);
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    return BareHostUnknown::queryInterface (iid, obj);
}

Steinberg::tresult PLUGIN_API BareHostFrame::resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    const auto held = calls.enter ("resizeView");
    if (view == nullptr || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    // A copy, because checkSizeConstraint may change it while the size asked for must stay
    // available.
    auto size = *newSize;
    switch (answer)
    {
        case Answer::onSize: break;
        case Answer::getSize:
        {
            Steinberg::ViewRect current {};
            if (view->getSize (&current) != Steinberg::kResultTrue)
                return Steinberg::kInternalError;
            // The view already has this size, so the request counts as answered without touching
            // the window or calling onSize.
            if (sameSize (current, size))
            {
                lastWidth = size.getWidth();
                lastHeight = size.getHeight();
                ++resizes;
                if (auto inside = std::exchange (insideNextResize, nullptr))
                    inside (view);
                return Steinberg::kResultTrue;
            }
            break;
        }
        case Answer::checkSizeConstraint:
            // A refused check may have altered the copy, so the size asked for is restored.
            if (view->checkSizeConstraint (&size) != Steinberg::kResultTrue)
                size = *newSize;
            break;
    }
    // Stored before onSize: should the view ask for another size from inside it, the newer size
    // stays recorded.
    lastWidth = size.getWidth();
    lastHeight = size.getHeight();
    window.resize (size.getWidth(), size.getHeight());
    if (answer == Answer::getSize)
    {
        // The SDK's host asks again once its window has the new size, and tells the view only when it differs.
        Steinberg::ViewRect now {};
        if (view->getSize (&now) == Steinberg::kResultTrue && ! sameSize (now, size))
            view->onSize (&size);
    }
    else
    {
        // As a host does once its window has the new size.
        view->onSize (&size);
    }
    // Counted only once the view has been answered, which is what openEditor waits for.
    ++resizes;
    // The view may be gone once this returns: nothing of it is touched after.
    if (auto inside = std::exchange (insideNextResize, nullptr))
        inside (view);
    return Steinberg::kResultTrue;
}
} // namespace torvikhost
