#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvane
{
/** Strokes a line through points whose x rises from each point to the next (a waveform: one y for each x) into an
    ARGB picture, anti-aliased, in the picture's own pixels. It gives what the renderer's stroke of the same line
    gives to within a little ink at the joints, for a small part of the cost: the renderer fills the stroke's
    outline, which for a long, nearly flat line is thousands of edges to sort on every frame.

    In each column of pixels the line is taken as straight from where it enters to where it leaves (a joint inside
    the column widens the span it sweeps). The stroke reaches half the thickness from the line measured square to
    it (the steeper segment's, at a joint), so a steep stretch is as thick as a flat one; its ink in the column is spread along the span the line's
    centre sweeps there, smeared by the stroke's height, and each pixel takes the ink that falls in its row. The
    ends are cut square to the x axis, as a butt end of a line that leaves sideways. Only pixels inside clip are touched; colour is blended over what is there. The picture is
    ARGB or RGB; points that are not finite, or that step back in x, draw nothing.

    above, when given, is an ARGB picture (premultiplied) with its corner at aboveCorner that will lie over the line:
    the line is drawn as if below it, its ink at each pixel scaled by what the picture leaves showing there. Blended
    over a copy that already holds the picture, that gives what drawing the line first would, to within the
    picture's own alpha times its difference from what lies below (nothing where it is clear or opaque). */
void strokeWaveform (juce::Image::BitmapData& into, juce::Rectangle<int> clip, const juce::Point<float>* points,
                     int count, float thickness, juce::Colour colour, const juce::Image::BitmapData* above = nullptr,
                     juce::Point<int> aboveCorner = {});
} // namespace sorvane
