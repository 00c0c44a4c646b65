/*
 * Tests strokeWaveform, which draws a polyline straight into an image's pixel data. The helpers
 * build points, stroke them with it or with JUCE's own path renderer, and reduce the images to
 * numbers: total ink and the count of pixels that differ. The tests compare the two renderings,
 * then check the clip, both pixel formats, hiding beneath a second picture, and inputs that must
 * leave the image empty.
 */
#include "views/WaveStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Shared by both drawing helpers, so their images can be compared pixel by pixel.
constexpr int width = 240, height = 80;

// Samples y at evenly spaced x, both ends included: four points from 100 to 120 lie at 100,
// 106.67, 113.33 and 120. Count must be at least 2, since the spacing divides by count - 1.
std::vector<juce::Point<float>> line (int count, float x0, float x1, const std::function<float (float)>& y)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < count; ++i)
    {
        const auto x = x0 + (x1 - x0) * (float) i / (float) (count - 1);
        points.push_back ({ x, y (x) });
    }
    return points;
}

// The reference rendering. Needs at least one point, because the path starts at points.front().
juce::Image byRenderer (const std::vector<juce::Point<float>>& points, float thickness, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    juce::Path path;
    path.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    g.setColour (colour);
    // Butt ends add no length beyond the first and last points, which would otherwise count as
    // extra ink.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}

// Starts from a cleared image, so whatever ink is found afterwards was laid by the stroke. The
// default clip is the whole image.
juce::Image stroked (const std::vector<juce::Point<float>>& points, float thickness, juce::Colour colour,
                     juce::Rectangle<int> clip = { width, height }, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, width, height, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    sorvane::strokeWaveform (data, clip, points.data(), (int) points.size(), thickness, colour);
    return image;
}

double ink (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();
    return sum / 255.0;
}

/** How many pixels' alphas lie more than tolerance apart. */
int apart (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;
    // Reads b at a's coordinates, so both images must have the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (x, y).getAlpha()) > tolerance ? 1 : 0;
    return count;
}

TEST (WaveStroke, LinesMatchTheRenderersStrokeInInkAndPlace)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<float>> points;
        float thickness;
    };
    // Level at 40.5, a 1 px line fills row 40 exactly. Level at 40 and 1.5 px thick, it spans
    // 39.25 to 40.75, three quarters of rows 39 and 40. The steep line falls 3 px per px across,
    // so its 1.5 px thickness takes about 4.7 px of height in each column (1.5 times the root of
    // 10); measuring thickness straight down would lose most of the ink.
    const Case cases[] = {
        { "level on a pixel's middle", line (40, 20.0f, 220.0f, [] (float) { return 40.5f; }), 1.0f },
        { "level between two rows", line (40, 20.0f, 220.0f, [] (float) { return 40.0f; }), 1.5f },
        { "a gentle slope", line (40, 20.0f, 220.0f, [] (float x) { return 20.0f + 0.2f * x; }), 1.0f },
        { "a steep slope", line (4, 100.0f, 120.0f, [] (float x) { return 10.0f + 3.0f * (x - 100.0f); }), 1.5f },
        { "a waveform", line (120, 10.3f, 230.7f, [] (float x) { return 40.0f + 25.0f * std::sin (x / 9.0f); }), 1.5f },
        { "a quiet waveform", line (60, 10.0f, 230.0f, [] (float x) { return 40.2f + 2.5f * std::sin (x / 17.0f); }), 1.0f },
    };
    const auto colour = juce::Colour (0xffd08040);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto ours = stroked (c.points, c.thickness, colour);
        const auto theirs = byRenderer (c.points, c.thickness, colour);
        // The same ink, laid in the same place: a line half a pixel off or half as thick fails both. The ends are
        // cut square to x here and square to the line there, a few pixels apart.
        EXPECT_NEAR (ink (ours), ink (theirs), 0.05 * ink (theirs));
        // For the first case, with ink of 200, the totals may differ by 10 and fewer than 10
        // pixels may be more than 100 alpha levels apart.
        EXPECT_LT (apart (ours, theirs, 100), (int) (0.02 * ink (theirs)) + 6);
        // Full ink where the line is level and a pixel thick, in the line's own colour.
        if (c.points.front().y == 40.5f)
            EXPECT_EQ (ours.getPixelAt (100, 40), colour);
    }
}

TEST (WaveStroke, DrawsOnlyInsideTheClipAndIntoEitherFormat)
{
    // The wave swings between y = 20 and 60, so within the clip's columns it leaves through the
    // bottom near x = 86 and through the top near x = 121.
    const auto points = line (80, 10.0f, 230.0f, [] (float x) { return 40.0f + 20.0f * std::sin (x / 11.0f); });
    // Partly transparent, so the stroke has to blend with what lies beneath instead of replacing
    // it.
    const auto colour = juce::Colour (0xa0ffffff);
    const auto whole = stroked (points, 1.5f, colour);
    const juce::Rectangle<int> clip (60, 30, 70, 20);
    const auto clipped = stroked (points, 1.5f, colour, clip);
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto a = clipped.getPixelAt (x, y);
            if (clip.contains (x, y))
                inside += a.getAlpha() > 0 ? 1 : 0;
            else
                ASSERT_EQ (a.getAlpha(), 0) << x << ", " << y;
            // Clipping may only hide pixels; those inside must be exactly what the unclipped
            // stroke gives.
            if (clip.contains (x, y))
                ASSERT_EQ (a, whole.getPixelAt (x, y)) << x << ", " << y;
        }
    // Without this, two empty images would pass the comparison above.
    EXPECT_GT (inside, 20);

    // Into an opaque RGB picture: the line blended over what is there, as over an ARGB picture of that colour.
    juce::Image rgb (juce::Image::RGB, width, height, false), argb (juce::Image::ARGB, width, height, false);
    rgb.clear (rgb.getBounds(), juce::Colour (0xff203040));
    // An opaque background keeps the ARGB result at full alpha, so its pixels can equal the RGB
    // ones, which have no alpha of their own.
    argb.clear (argb.getBounds(), juce::Colour (0xff203040));
    for (auto* image : { &rgb, &argb })
    {
        juce::Image::BitmapData data (*image, juce::Image::BitmapData::readWrite);
        sorvane::strokeWaveform (data, image->getBounds(), points.data(), (int) points.size(), 1.5f, colour);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ (rgb.getPixelAt (x, y), argb.getPixelAt (x, y)) << x << ", " << y;
    // Shows that the line was really drawn. At x = 100 its height is about 46.55; less a half and
    // rounded, that gives row 46, which holds it.
    EXPECT_NE (rgb.getPixelAt (100, juce::roundToInt (40.0f + 20.0f * std::sin (100.0f / 11.0f) - 0.5f)),
               juce::Colour (0xff203040));
}

TEST (WaveStroke, APictureAboveHidesTheLineWhereItIsOpaque)
{
    const auto points = line (40, 20.0f, 220.0f, [] (float) { return 40.5f; });
    // Placed at (80, 30) below, it covers x 80 to 139 and y 30 to 49: the line is hidden from 80
    // to 109 and shows through from 110 to 139.
    juce::Image above (juce::Image::ARGB, 60, 20, true);
    above.clear ({ 0, 0, 30, 20 }, juce::Colours::black); // opaque left half, clear right half
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData over (above, juce::Image::BitmapData::readOnly);
        sorvane::strokeWaveform (data, image.getBounds(), points.data(), (int) points.size(), 1.0f,
                                 juce::Colours::white, &over, { 80, 30 });
    }
    EXPECT_EQ (image.getPixelAt (95, 40).getAlpha(), 0);   // below the opaque half
    EXPECT_EQ (image.getPixelAt (125, 40).getAlpha(), 255); // below the clear half
    EXPECT_EQ (image.getPixelAt (60, 40).getAlpha(), 255);  // beside the picture
}

TEST (WaveStroke, PointsItCannotDrawDrawNothing)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // One bad point rejects the whole polyline: in the second case the step from 10 to 50 could be
    // drawn by itself, yet no ink at all is expected.
    const std::vector<std::vector<juce::Point<float>>> cases {
        { { 10.0f, 10.0f }, { 50.0f, nan }, { 90.0f, 10.0f } },
        { { 10.0f, 10.0f }, { 50.0f, 20.0f }, { 40.0f, 10.0f } }, // x steps back
        { { 10.0f, 10.0f }, { 10.0f, 30.0f } },                   // a vertical line has no x to step along
        { { 10.0f, 10.0f }, { std::numeric_limits<float>::infinity(), 10.0f } },
        { { 10.0f, 10.0f } },
    };
    for (const auto& points : cases)
        EXPECT_EQ (ink (stroked (points, 1.5f, juce::Colours::white)), 0.0);
    EXPECT_EQ (ink (stroked (cases.front(), nan, juce::Colours::white)), 0.0);
}
} // namespace
