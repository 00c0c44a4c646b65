// The orbit view's pointer handling: the four parameter arcs, the rim that moves the week, the sky button, the hover
// hints and the MIDI-learn menu of an arc.

#include "views/OrbitView.h"

#include "look/Geometry.h"
#include "plugin/SorvaneProcessor.h"
#include "views/DeferredCall.h"

#include <cmath>

namespace sorvane
{
namespace
{
constexpr float toRadians (float degrees) noexcept
{
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}

/** The angle of a point about a centre in degrees, clockwise from +x (y grows downwards). */
float angleOf (juce::Point<float> p, juce::Point<float> c) noexcept
{
    return std::atan2 (p.y - c.y, p.x - c.x) * 180.0f / juce::MathConstants<float>::pi;
}

/** An angle brought into [start - 180, start + 180]. */
float near (float angle, float start) noexcept
{
    while (angle < start - 180.0f)
        angle += 360.0f;
    while (angle > start + 180.0f)
        angle -= 360.0f;
    return angle;
}

bool isArc (int part) noexcept
{
    return part >= 0 && part < 4;
}
} // namespace

juce::AudioProcessorParameter* OrbitView::arcParameter (int arc) const
{
    if (! isArc (arc))
        return nullptr;
    return processor.parameters.getParameter (arcs[(size_t) arc].id);
}

int OrbitView::arcAt (juce::Point<float> p) const
{
    const auto c = centre();
    const auto d = p.getDistanceFrom (c);
    const auto a = angleOf (p, c);
    const auto r = mirrow::skin::pointOnRing (c, arcRadius, toRadians (a)).getDistanceFrom (c);
    if (d < r - 22.0f || d > r + 22.0f)
        return -1;

    for (int i = 0; i < (int) arcs.size(); ++i)
    {
        const auto& arc = arcs[(size_t) i];
        const auto at = near (a, arc.start);
        if (arc.start - 8.0f <= at && at <= arc.end + 8.0f)
            return i;
    }
    return -1;
}

bool OrbitView::onRim (juce::Point<float> p) const
{
    if (arcAt (p) >= 0)
        return false;
    const auto c = centre();
    const auto d = p.getDistanceFrom (c);
    const auto r = mirrow::skin::pointOnRing (c, ringRadius, toRadians (angleOf (p, c))).getDistanceFrom (c);
    return r - 14.0f < d && d < r + 14.0f;
}

juce::Rectangle<float> OrbitView::labelBounds (int arc) const
{
    const auto& a = arcs[(size_t) arc];
    const auto at =
        mirrow::skin::pointOnRing (centre(), arcRadius + 26.0f * scale(), toRadians (0.5f * (a.start + a.end)));
    const auto left = a.labelLeft ? at.x - 81.0f - 75.0f : at.x + 81.0f - 75.0f;
    return { left, at.y + 3.0f - 14.0f, 150.0f, 28.0f };
}

bool OrbitView::hitsSkyButton (juce::Point<float> p) const
{
    return mirrow::skin::hitsRingButton (p, centre(), ringRadius);
}

int OrbitView::partAt (juce::Point<float> p) const
{
    if (const auto arc = arcAt (p); arc >= 0)
        return arc;
    for (int i = 0; i < (int) arcs.size(); ++i)
        if (labelBounds (i).contains (p))
            return i;
    if (hitsSkyButton (p))
        return skyButtonPart;
    if (onRim (p))
        return rimPart;
    return noPart;
}

juce::String OrbitView::hintFor (int part, juce::Point<float> p) const
{
    const auto chooserShown = skyFade > 0.5f;
    if (part == skyButtonPart)
        return chooserShown ? "Click to go back to the sky." : "Click to choose your sky.";
    if (part == rimPart)
        return chooserShown ? "Double-click the rim to go back to the sky. Drag along it to move the week."
                            : "Take hold of the week and move it. Drag back or forward along the rim; let go and it "
                              "carries on from there. Double-click it to choose your sky.";
    if (isArc (part))
        return arcs[(size_t) part].hint;

    const auto d = p.getDistanceFrom (centre());
    if (d < 96.0f * scale())
        return "The anchor the sky has chosen, how strongly, and the two it is next closest to.";
    if (d < ringRadius + 16.0f * scale())
        return "One dot per close approach, placed at its own moment in the week and sized by how near it comes.";
    return {};
}

void OrbitView::updateHover (juce::Point<float> p)
{
    const auto part = partAt (p);
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
    if (onHint)
        onHint (hintFor (part, p));
}

void OrbitView::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.position);
    setMouseCursor (hoverPart == skyButtonPart ? juce::MouseCursor::PointingHandCursor
                                               : juce::MouseCursor::NormalCursor);
}

void OrbitView::mouseExit (const juce::MouseEvent&)
{
    hoverPart = noPart;
    if (onHint)
        onHint ({});
    repaint();
}

void OrbitView::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;
    const auto rightClick = event.mods.isPopupMenu();

    auto toggleChooser = [this]
    {
        ++clickSerial;
        pressedPart = noPart;
        if (onSkyButton)
            onSkyButton();
    };

    if (! rightClick && hitsSkyButton (p))
    {
        toggleChooser();
        return;
    }

    // While the chooser shows, a press outside the ring takes the sky back.
    if (! rightClick && skyFade > 0.5f && arcAt (p) < 0 && ! onRim (p) && p.getDistanceFrom (centre()) > ringRadius)
    {
        toggleChooser();
        return;
    }

    pressedPart = arcAt (p);
    if (pressedPart == noPart && onRim (p))
        pressedPart = rimPart;

    if (rightClick)
    {
        if (isArc (pressedPart) && arcParameter (pressedPart) != nullptr)
        {
            const auto arc = pressedPart;
            // At the pointer, in the look and at the scale of the editor around the view.
            auto menu = learnMenu (arc);
            menu.setLookAndFeel (&getLookAndFeel());
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                [safe = juce::Component::SafePointer<OrbitView> (this), arc] (int result)
                                {
                                    if (safe != nullptr)
                                        safe->learnMenuResult (arc, result);
                                });
        }
        pressedPart = noPart;
        return;
    }

    if (pressedPart == rimPart)
    {
        ++clickSerial;
        if (event.getNumberOfClicks() < 2)
        {
            rimClickPending = true;
        }
        else
        {
            rimClickPending = false;
            pressedPart = noPart;
            if (onSkyButton)
                onSkyButton();
        }
    }
    else if (auto* parameter = arcParameter (pressedPart))
    {
        parameter->beginChangeGesture();
        setArcValue (p);
        repaint();
    }
}

void OrbitView::mouseDrag (const juce::MouseEvent& event)
{
    if (pressedPart == rimPart)
    {
        if (! rimClickPending || juce::roundToInt (event.position.getDistanceFrom (event.mouseDownPosition)) > 2)
        {
            rimClickPending = false;
            moveWeekTo (event.position);
        }
    }
    else if (isArc (pressedPart))
    {
        setArcValue (event.position);
    }
}

void OrbitView::mouseUp (const juce::MouseEvent& event)
{
    if (pressedPart == rimPart && rimClickPending)
    {
        rimClickPending = false;
        ++clickSerial;
        postRimClick (event.position);
    }
    else if (auto* parameter = arcParameter (pressedPart))
    {
        parameter->endChangeGesture();
    }
    pressedPart = noPart;
}

void OrbitView::postRimClick (juce::Point<float> at)
{
    // A single click waits to see whether it becomes a double click; any later press, or the view's end, cancels it.
    callAfterAtLeast (rimClickDelayMs,
                                 [safe = juce::Component::SafePointer<OrbitView> (this), serial = clickSerial, at]
                                 {
                                     if (safe == nullptr || safe->clickSerial != serial)
                                         return;
                                     safe->moveWeekTo (at);
                                 });
}

void OrbitView::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (auto* parameter = arcParameter (arcAt (event.position)))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
        repaint();
    }
}

void OrbitView::setArcValue (juce::Point<float> p)
{
    auto* parameter = arcParameter (pressedPart);
    if (parameter == nullptr)
        return;

    const auto& arc = arcs[(size_t) pressedPart];
    const auto a = near (angleOf (p, centre()), arc.start);
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (a - arc.start) / (arc.end - arc.start)));
    repaint();
}

void OrbitView::moveWeekTo (juce::Point<float> p)
{
    auto f = (angleOf (p, centre()) + 90.0f) / 360.0f;
    f -= std::floor (f);
    if (! (f >= 0.0f && f < 1.0f))
        f = 0.0f;
    processor.setWeekOffset (f);
    repaint();
}

juce::PopupMenu OrbitView::learnMenu (int arc) const
{
    const auto index = processor.parameterIndexOf (arcs[(size_t) arc].id);
    const auto cc = index >= 0 ? processor.findController (index) : -1;

    juce::PopupMenu menu;
    menu.addSectionHeader (arcs[(size_t) arc].label);
    menu.addItem (1, cc >= 0 ? "Learn a different controller" : "Learn MIDI controller");
    menu.addItem (2, cc >= 0 ? "Forget CC" + juce::String (cc) : juce::String ("Not assigned"), cc >= 0);
    menu.addSeparator();
    menu.addItem (3, "Assign mod wheel (CC1)");
    menu.addItem (4, "Assign expression (CC11)");
    return menu;
}

void OrbitView::learnMenuResult (int arc, int result)
{
    const auto index = processor.parameterIndexOf (arcs[(size_t) arc].id);
    if (index < 0)
        return;

    switch (result)
    {
    case 1:
        processor.learnTarget.exchange (index);
        break;
    case 2:
        processor.unbindParameter (index);
        break;
    case 3:
        processor.bindController (1, index);
        break;
    case 4:
        processor.bindController (11, index);
        break;
    default:
        break;
    }
    repaint();
}
} // namespace sorvane
