/*
 * Turns mouse events on small overlay components into callbacks set by their owner; a callback
 * left empty is skipped. The bead overlay also reads its frame's fields afresh on each paint.
 * Nothing in these methods requests a repaint, so whoever changes those fields must do so.
 */
#include "views/ClickTargets.h"

#include "look/Painters.h"
#include "platform/Skin.h"
#include "views/Frames.h"

namespace sorvane
{
TitleTarget::TitleTarget()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TitleTarget::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (onDoubleClick)
        onDoubleClick (event);
}

//======================================================================================================================
BeadTarget::BeadTarget()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BeadTarget::mouseDown (const juce::MouseEvent& event)
{
    // On macOS this also covers a click with Ctrl held.
    if (event.mods.isPopupMenu())
        return;
    if (onClick)
        onClick (event);
}

void BeadTarget::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (true);
}

void BeadTarget::mouseExit (const juce::MouseEvent&)
{
    if (onHover)
        onHover (false);
}

void BeadTarget::paint (juce::Graphics& g)
{
    // While the group is being brought forward the target is transformed with it, and the frame draws nothing.
    if (frame == nullptr || ! frame->beadShown || isTransformed())
        return;

    // Shifts the bead 6 px off centre, against its direction: in a 20 px wide target it sits at x
    // 4 when captionRight is set, otherwise at 16.
    const auto direction = frame->captionRight ? 1.0f : -1.0f;
    mirrow::skin::drawBead (g, (float) getWidth() * 0.5f - 6.0f * direction, direction, (float) getHeight() * 0.5f,
                            mirrow::skin::current().screenLine.brighter (0.28f), frame->beadLit);
}
} // namespace sorvane
