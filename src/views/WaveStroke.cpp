#include "views/WaveStroke.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace sorvane
{
namespace
{
/** The largest whole number not above v, and the smallest not below it (v within int's range). */
inline int floorOf (float v)
{
    const auto i = (int) v;
    return v < (float) i ? i - 1 : i;
}

inline int ceilOf (float v)
{
    const auto i = (int) v;
    return v > (float) i ? i + 1 : i;
}

/** How much of the pixel row [row, row + 1) the span [top, bottom) covers. */
inline float overlap (int row, float top, float bottom)
{
    return juce::jmax (0.0f, juce::jmin ((float) row + 1.0f, bottom) - juce::jmax ((float) row, top));
}

/** Half of the square of x's positive part: the integral of the ramp max(x, 0). */
inline float halfSquare (float x)
{
    return x > 0.0f ? 0.5f * x * x : 0.0f;
}

/** The ink: its premultiplied channels and alpha, each 0..255. */
struct Ink
{
    explicit Ink (juce::PixelARGB pixel)
        : red ((int) pixel.getRed()), green ((int) pixel.getGreen()), blue ((int) pixel.getBlue()),
          alpha ((int) pixel.getAlpha())
    {
    }
    int red, green, blue, alpha;
};

/** The pixel at (x, y) with the ink blended over it at a coverage of 0..1, less where the picture above (if any)
    is opaque. */
template <class Pixel>
struct Blender
{
    juce::Image::BitmapData& into;
    Ink ink;
    const juce::Image::BitmapData* above;
    juce::Rectangle<int> aboveArea;

    void operator() (int x, int y, float coverage) const
    {
        auto level = (int) (coverage * 256.0f + 0.5f);
        if (level <= 0)
            return;
        if (above != nullptr && aboveArea.contains (x, y))
        {
            const auto* over = reinterpret_cast<const juce::PixelARGB*> (
                above->getPixelPointer (x - aboveArea.getX(), y - aboveArea.getY()));
            level = level * (255 - (int) over->getAlpha()) / 255;
        }
        if (level <= 0)
            return;
        level = juce::jmin (level, 256);
        // dst = ink x level + dst x (1 - ink alpha x level), in 8-bit steps.
        auto* pixel = reinterpret_cast<Pixel*> (into.getPixelPointer (x, y));
        const auto keep = 256 - ((ink.alpha * level) >> 8);
        const auto mix = [level, keep] (juce::uint8 channel, int inked) {
            // The rounding of keep may carry it a step past 255.
            return (juce::uint8) juce::jmin (255, ((inked * level) + ((int) channel * keep)) >> 8);
        };
        auto red = pixel->getRed(), green = pixel->getGreen(), blue = pixel->getBlue();
        if constexpr (std::is_same_v<Pixel, juce::PixelARGB>)
        {
            const auto alpha = pixel->getAlpha();
            pixel->setARGB (mix (alpha, ink.alpha), mix (red, ink.red), mix (green, ink.green), mix (blue, ink.blue));
        }
        else
        {
            pixel->setARGB (255, mix (red, ink.red), mix (green, ink.green), mix (blue, ink.blue));
        }
    }
};

template <class Pixel>
void stroke (const Blender<Pixel>& blend, juce::Rectangle<int> clip, const juce::Point<float>* points, int count,
             float half)
{
    const auto first = points[0].x, last = points[count - 1].x;
    const auto left = juce::jmax (clip.getX(), floorOf (first));
    const auto right = juce::jmin (clip.getRight(), ceilOf (last));

    // The segment the columns have reached, its slope, and how far from the line, straight up and down, the
    // stroke's edges lie along it: half the thickness square to the line.
    int segment = 0;
    float slopeOfSegment = 0.0f, reachOfSegment = 0.0f;
    auto moveTo = [&] (int next) {
        segment = next;
        slopeOfSegment = (points[next + 1].y - points[next].y) / (points[next + 1].x - points[next].x);
        reachOfSegment = half * std::sqrt (1.0f + slopeOfSegment * slopeOfSegment);
    };
    moveTo (0);
    auto lineAt = [&] (float x) { return points[segment].y + (x - points[segment].x) * slopeOfSegment; };
    // Where the line left the last column: where it enters the next.
    auto carriedX = std::numeric_limits<float>::quiet_NaN(), carriedY = 0.0f;

    for (int x = left; x < right; ++x)
    {
        const auto from = juce::jmax ((float) x, first), to = juce::jmin ((float) x + 1.0f, last);
        const auto width = to - from;
        if (! (width > 0.0f))
            continue;

        // Where the line enters and leaves the column, and the highest and lowest it reaches between (a joint).
        while (segment + 2 < count && points[segment + 1].x <= from)
            moveTo (segment + 1);
        const auto enters = from == carriedX ? carriedY : lineAt (from);
        auto low = enters, high = enters;
        auto reach = reachOfSegment;
        while (segment + 2 < count && points[segment + 1].x < to)
        {
            moveTo (segment + 1);
            low = juce::jmin (low, points[segment].y);
            high = juce::jmax (high, points[segment].y);
            reach = juce::jmax (reach, reachOfSegment);
        }
        const auto leaves = lineAt (to);
        carriedX = to;
        carriedY = leaves;
        low = juce::jmin (low, leaves);
        high = juce::jmax (high, leaves);

        // The stroke covers, straight up and down from the line, reach either side of it (the steeper segment's
        // at a joint): its ink in the column is width x 2 reach. Across the column the line's centre sweeps
        // [low, high], so the ink lies along y as that sweep smeared by the stroke's height: a trapezoid,
        // integrated over each row.
        const auto top = juce::jmax (clip.getY(), floorOf (low - reach));
        const auto bottom = juce::jmin (clip.getBottom(), ceilOf (high + reach));
        const auto sweep = high - low;
        if (sweep < 0.25f)
        {
            // Nearly level: the stroke's height around the sweep's middle (the trapezoid's sloped sides are then
            // under a quarter of a pixel wide).
            const auto middle = 0.5f * (low + high);
            for (int row = top; row < bottom; ++row)
                blend (x, row, juce::jmin (width * overlap (row, middle - reach, middle + reach), 1.0f));
            continue;
        }

        const auto share = width / sweep;
        auto inkAbove = [&] (float y) {
            return share * (halfSquare (y - (low - reach)) - halfSquare (y - (high - reach))
                            - halfSquare (y - (low + reach)) + halfSquare (y - (high + reach)));
        };
        auto below = inkAbove ((float) top);
        for (int row = top; row < bottom; ++row)
        {
            const auto aboveRow = inkAbove ((float) row + 1.0f);
            blend (x, row, juce::jlimit (0.0f, 1.0f, aboveRow - below));
            below = aboveRow;
        }
    }
}
} // namespace

void strokeWaveform (juce::Image::BitmapData& into, juce::Rectangle<int> clip, const juce::Point<float>* points,
                     int count, float thickness, juce::Colour colour, const juce::Image::BitmapData* above,
                     juce::Point<int> aboveCorner)
{
    clip = clip.getIntersection ({ into.width, into.height });
    if (points == nullptr || count < 2 || clip.isEmpty() || ! (thickness > 0.0f) || ! std::isfinite (thickness)
        || colour.getAlpha() == 0)
        return;
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (points[i].x) || ! std::isfinite (points[i].y) || std::abs (points[i].x) > 1.0e6f
            || std::abs (points[i].y) > 1.0e6f || (i > 0 && ! (points[i].x > points[i - 1].x)))
            return;

    const Ink ink (colour.getPixelARGB());
    juce::Rectangle<int> aboveArea;
    if (above != nullptr && above->pixelFormat == juce::Image::ARGB)
        aboveArea = { aboveCorner.x, aboveCorner.y, above->width, above->height };
    else
        above = nullptr;

    if (into.pixelFormat == juce::Image::ARGB)
        stroke (Blender<juce::PixelARGB> { into, ink, above, aboveArea }, clip, points, count, 0.5f * thickness);
    else if (into.pixelFormat == juce::Image::RGB)
        stroke (Blender<juce::PixelRGB> { into, ink, above, aboveArea }, clip, points, count, 0.5f * thickness);
}
} // namespace sorvane
