/*
 * Places the text of combo boxes and draws linear sliders as a thin track, a value line and a
 * round thumb, using the current skin. Both methods share their font and fill colour choices with
 * other controls through getComboBoxFont and fillColour.
 */
#include "look/HaverinLookAndFeel.h"

#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
void HaverinLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    auto bounds = juce::Rectangle<int> (1, 1, std::max (0, box.getWidth() - 30), std::max (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));

    // The inset is taken off both sides despite the property's name: a 120 px wide box starts with
    // a 90 px label at x 1, and an inset of 8 makes it 74 px at x 9.
    const auto inset = (int) box.getProperties().getWithDefault ("textInsetLeft", 0);
    if (inset >= 1)
        bounds = { bounds.getX() + inset, bounds.getY(), std::max (0, bounds.getWidth() - 2 * inset),
                   bounds.getHeight() };
    label.setBounds (bounds);
}

void HaverinLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                           float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (width <= 0 || height <= 0 || ! std::isfinite (position))
        return;
    const auto& s = mirrow::skin::current();
    const auto vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Line<float> track, value;
    juce::Point<float> thumb;
    if (vertical)
    {
        const auto cx = fx + fw / 2.0f;
        track = { cx, fy, cx, fy + fh };
        thumb = { cx, position };
        // The position is a pixel coordinate, not a fraction, and the vertical value line runs
        // from the thumb down to the bottom.
        value = { cx, position, cx, fy + fh };
    }
    else
    {
        const auto cy = fy + fh / 2.0f;
        track = { fx, cy, fx + fw, cy };
        thumb = { position, cy };
        value = { fx, cy, position, cy };
    }

    g.setColour (s.track);
    g.drawLine (track, s.lineWidth);
    const auto fill = fillColour (slider);
    g.setColour (fill);
    g.drawLine (value, s.trackWidth);

    const auto over = slider.isMouseOverOrDragging();
    // Filling the thumb with the base colour hides the lines beneath it, so it must follow them.
    g.setColour (s.base);
    g.fillEllipse (thumb.x - 4.0f, thumb.y - 4.0f, 8.0f, 8.0f);
    g.setColour (over ? s.text : fill);
    g.drawEllipse (thumb.x - 4.0f, thumb.y - 4.0f, 8.0f, 8.0f, 1.3f);
}
} // namespace sorvane
