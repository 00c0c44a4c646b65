#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane::placement
{
/** Where a chooser's parts go inside an area: the caption on top, "<" and ">" at the ends of the row below it and
    the list (or the menu button) between them, 5 pixels from "<". */
struct ChooserParts
{
    juce::Rectangle<int> caption, previous, next, middle;
};

ChooserParts chooserParts (juce::Rectangle<int> area) noexcept;

/** A knob of radius r at the top of a slot: the knob is 2r + 4 square, centred across the slot; the slot loses that
    height; the value label takes the next 26 pixels after a 2-pixel gap. Sets the knob's three radius properties. */
void slotKnob (juce::Component& knob, juce::Component& valueLabel, juce::Rectangle<int>& slot, int radius);

/** A knob the size of a reference knob centred on a point, with the reference's radii and a value label of the
    reference's width at the reference's label height. */
void centredTwin (juce::Component& knob, juce::Component& valueLabel, const juce::Component& reference,
                  const juce::Component& referenceLabel, juce::Point<int> centre);

/** A small knob under its caption at (x, y): the caption 76 by 13, the 34-pixel knob centred under it, the value
    label 18 high below the knob. Sets the knob's radii to the small knobs' 12, 13 and 17. */
void smallKnob (juce::Component& knob, juce::Component& caption, juce::Component& valueLabel, int x, int y);

/** A label's text width in its own font, rounded, plus a margin. The label's side borders become the two halves of
    the margin, so that a label given this width draws its text at full width rather than squeezed. */
int labelWidth (juce::Label& label, int margin);

/** The area to repaint when one line is drawn in place of another: the box around both lines (a line of no length
    adds nothing) grown by margin on every side; empty when neither line has a length. A vertical or horizontal
    line counts although its own box has no width or height. */
juce::Rectangle<int> linesArea (juce::Line<float> before, juce::Line<float> after, float margin) noexcept;

/** Copies the three knob radius properties. */
void setRadii (juce::Component& knob, int cap, int collar, int arc);
} // namespace sorvane::placement
