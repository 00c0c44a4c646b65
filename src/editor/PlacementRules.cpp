/*
 * Works out bounds for the editor's choosers, knobs and labels in whole pixels, and the area to
 * repaint for a moved line. The knob functions also store three radii as component properties
 * through setRadii, which centredTwin copies from a knob already laid out. slotKnob shortens the
 * slot it is given, so calls on one slot depend on their order.
 */
#include "editor/PlacementRules.h"

namespace sorvane::placement
{
ChooserParts chooserParts (juce::Rectangle<int> area) noexcept
{
    ChooserParts parts;
    auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto captionHeight = std::min (h, 14);
    parts.caption = { x, y, w, captionHeight };

    y += captionHeight + 2;
    w = std::max (w, 0);
    h = std::max (h - captionHeight - 4, 0);

    const auto previousWidth = std::min (w, 26);
    parts.previous = { x, y, previousWidth, h };

    // The previous button takes its width first: in an area 40 wide it gets 26, this one 14 and
    // the middle part 0.
    const auto nextWidth = std::min (w - previousWidth, 26);
    parts.next = { x + w - nextWidth, y, nextWidth, h };

    // An area 100 wide leaves 100 - 26 - 26 - 10 = 38, with 5 pixels free on either side.
    parts.middle = { x + previousWidth + 5, y, std::max (w - previousWidth - nextWidth - 10, 0), h };
    return parts;
}

juce::Rectangle<int> linesArea (juce::Line<float> before, juce::Line<float> after, float margin) noexcept
{
    // Grown before they are joined: a rectangle with no width counts as empty, and a union would drop it.
    juce::Rectangle<float> area;
    for (const auto& line : { before, after })
    {
        if (line.getLength() <= 0.0f)
            continue;
        const auto box = juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (margin);
        area = area.isEmpty() ? box : area.getUnion (box);
    }
    // Rounded outwards, so partly covered edge pixels are repainted too.
    return area.getSmallestIntegerContainer();
}

void setRadii (juce::Component& knob, int cap, int collar, int arc)
{
    knob.getProperties().set ("capRadius", cap);
    knob.getProperties().set ("collarRadius", collar);
    knob.getProperties().set ("arcRadius", arc);
}

void slotKnob (juce::Component& knob, juce::Component& valueLabel, juce::Rectangle<int>& slot, int radius)
{
    const auto size = 2 * radius + 4;
    const auto taken = std::min (slot.getHeight(), size);
    // In a slot lower than the knob, the knob keeps its size and overhangs top and bottom equally:
    // size 94 in a height of 80 starts 7 above the slot.
    knob.setBounds (slot.getX() + (slot.getWidth() - size) / 2, slot.getY() + (taken - size) / 2, size, size);
    slot.removeFromTop (taken);
    // The radii keep the proportions 27 : 31 : 45, so a radius of 30 gives 18, 21 and 30.
    setRadii (knob, juce::roundToInt (radius * 27.0 / 45.0), juce::roundToInt (radius * 31.0 / 45.0), radius);

    const auto gap = std::min (slot.getHeight(), 2);
    valueLabel.setBounds (slot.getX(), slot.getY() + gap, slot.getWidth(), std::min (slot.getHeight() - gap, 26));
}

void centredTwin (juce::Component& knob, juce::Component& valueLabel, const juce::Component& reference,
                  const juce::Component& referenceLabel, juce::Point<int> centre)
{
    // The reference and its label need their final bounds before this call.
    knob.setBounds (juce::Rectangle<int> (reference.getWidth(), reference.getHeight()).withCentre (centre));
    for (auto* name : { "capRadius", "collarRadius", "arcRadius" })
        knob.getProperties().set (name, reference.getProperties()[name]);

    const auto w = referenceLabel.getWidth();
    valueLabel.setBounds (centre.x - w / 2, referenceLabel.getY(), w, referenceLabel.getHeight());
}

void smallKnob (juce::Component& knob, juce::Component& caption, juce::Component& valueLabel, int x, int y)
{
    caption.setBounds (x, y, 76, 13);
    knob.setBounds (x + 21, y + 13, 34, 34);
    setRadii (knob, 12, 13, 17);
    valueLabel.setBounds (x, y + 47, 76, 18);
}

int labelWidth (juce::Label& label, int margin)
{
    const auto border = label.getBorderSize();
    // An odd margin puts its extra pixel on the right: 7 becomes 3 and 4.
    const juce::BorderSize<int> sides (border.getTop(), margin / 2, border.getBottom(), margin - margin / 2);
    if (border != sides)
        label.setBorderSize (sides);
    return juce::roundToInt (label.getFont().getStringWidthFloat (label.getText())) + margin;
}
} // namespace sorvane::placement
