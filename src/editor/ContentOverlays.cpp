// What the overlays the pointer opens share (the mixer or a source panel brought forward, the week ring's and the
// bend disc's second faces, the sky chooser): the keyboard focus that lets Escape reach them, Escape reaching the
// content while one is open, and the status line following them as they open and close.

#include "editor/SorvaneContent.h"

#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
void SorvaneContent::focusWhenShown (juce::Component& overlay, std::function<bool()> stillWanted)
{
    overlayToFocus = &overlay;
    overlayFocusWanted = std::move (stillWanted);
    takeOverlayFocus();
}

void SorvaneContent::takeOverlayFocus()
{
    if (overlayToFocus == nullptr)
        return;

    // The framework gives the keyboard focus only to a component on screen: an overlay that opens from rest is still
    // hidden when it is asked for, so it takes the focus on the tick that shows it. One that closed meanwhile does not.
    if (overlayFocusWanted != nullptr && ! overlayFocusWanted())
    {
        overlayToFocus = nullptr;
        return;
    }
    if (! overlayToFocus->isShowing())
        return;

    auto* overlay = overlayToFocus.getComponent();
    overlayToFocus = nullptr;
    overlay->grabKeyboardFocus();
}

void SorvaneContent::overlayTicked (const Tween& tween)
{
    takeOverlayFocus();
    if (! tween.isTimerRunning())
        refreshHint();
}

bool SorvaneContent::closeOverlayOnTop()
{
    // The About card lies over everything, the chrome included.
    if (aboutPanel.isVisible() && aboutPanel.onClose)
    {
        aboutPanel.onClose();
        return true;
    }

    if (currentPage == noSection && processor.skyChooserOpen.load())
    {
        setSkyChooserOpen (false);
        return true;
    }

    const auto open = (currentPage == midi && processor.discFlipped.load())
                      || (currentPage == sky && processor.ringFlipped.load()) || processor.quadFocus.load() > 0
                      || processor.mixerFocus.load();
    if (! open)
        return false;
    sendBack();
    return true;
}

bool SorvaneContent::retellRingButtonHint()
{
    // A ring button says what a click on it does now, which turns with the overlay behind it.
    if (radialMixer.ringButtonHover && radialMixer.isVisible() && radialMixer.onRingButtonHover)
    {
        radialMixer.onRingButtonHover (true);
        return true;
    }
    if (weekRing.hovering && weekRing.isVisible() && weekRing.onHover)
    {
        weekRing.onHover (true);
        return true;
    }
    if (bendDisc.buttonHover && bendDisc.isVisible() && bendDisc.onButtonHover)
    {
        bendDisc.onButtonHover (true);
        return true;
    }
    return false;
}

void SorvaneContent::refreshHint()
{
    if (retellRingButtonHint())
        return;

    // Elsewhere the text of what now lies under the pointer; a view that words its own hover is asked again.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.getComponentUnderMouse();
    if (under == nullptr || ! isParentOf (under))
        return;
    for (auto* c = under; c != nullptr && c != this; c = c->getParentComponent())
    {
        const auto found = hintMap.find (c);
        if (found != hintMap.end())
        {
            showHint (found->second);
            return;
        }
    }
    if (! source.isDragging())
        source.triggerFakeMove();
}
} // namespace sorvane
