#include "views/LayerCache.h"

#include "platform/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sorvane
{
juce::Point<float> devicePixelFraction (juce::Graphics& g, juce::Point<float> point, float scale)
{
    constexpr float fine = 1024.0f;
    juce::Rectangle<int> clip;
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (1.0f / (fine * scale)).translated (point));
        clip = g.getClipBounds();
    }
    if (clip.isEmpty())
        return {};

    auto fractionOf = [] (int units) { return (float) juce::negativeAwareModulo (-units, (int) fine) / fine; };
    return { fractionOf (clip.getX()), fractionOf (clip.getY()) };
}

juce::String bitsOf (float value)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return juce::String::toHexString ((int) bits);
}

void LayerCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key,
                       const std::function<void (juce::Graphics&)>& paintLayer)
{
    // Nothing to draw through an empty clip (and no place on the device to measure).
    if (area.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    // The picture's pixels are the device's own: at a scale other than 1 the area's corner may fall between
    // device pixels, and the picture is drawn with that fraction so that copying it is a straight blit that puts
    // every pixel where drawing in place would have put it.
    auto fraction = devicePixelFraction (g, area.getPosition().toFloat(), scale);
    // The measure may come out a unit apart through another clip: that is the same place, not a reason to draw
    // the picture again.
    auto near = [] (float a, float b) {
        const auto d = std::abs (a - b);
        return juce::jmin (d, 1.0f - d) < 4.0f / 1024.0f;
    };
    if (! image.isNull() && near (fraction.x, imageFraction.x) && near (fraction.y, imageFraction.y))
        fraction = imageFraction;

    const auto width = (int) std::ceil ((float) area.getWidth() * scale + fraction.x);
    const auto height = (int) std::ceil ((float) area.getHeight() * scale + fraction.y);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return;

    const auto fullKey = key + "/" + mirrow::skin::current().name + "/" + area.toString() + "/" + bitsOf (scale) + "/"
                         + bitsOf (fraction.x) + "," + bitsOf (fraction.y);
    if (image.isNull() || fullKey != imageKey)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                    .scaled (scale)
                                    .translated (fraction));
            paintLayer (layer);
        }
        splitIntoPieces();
        imageKey = fullKey;
        imageFraction = fraction;
        ++redraws;
    }

    // The pieces land on whole device pixels, so they are copied, not resampled; those outside the clip are left
    // (the clip's own rectangles, not only their bounds: a repaint of a few small places has bounds far larger).
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (const auto& piece : pieces)
    {
        const auto at = piece.at.toFloat() - fraction;
        const juce::Rectangle<float> place ((float) area.getX() + at.x / scale, (float) area.getY() + at.y / scale,
                                            (float) piece.pixels.getWidth() / scale,
                                            (float) piece.pixels.getHeight() / scale);
        if (g.clipRegionIntersects (place.getSmallestIntegerContainer()))
            g.drawImageTransformed (piece.pixels, juce::AffineTransform::translation (at)
                                                      .scaled (1.0f / scale)
                                                      .translated ((float) area.getX(), (float) area.getY()));
    }
}

void LayerCache::splitIntoPieces()
{
    pieces.clear();
    opaqueCopy = {};

    // Each tile is clear (alpha 0 throughout), opaque (alpha 255 throughout) or mixed.
    const auto columns = (image.getWidth() + tileSize - 1) / tileSize;
    const auto rows = (image.getHeight() + tileSize - 1) / tileSize;
    std::vector<int> kinds ((size_t) (columns * rows), 0);
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns; ++tx)
            {
                const auto tile = juce::Rectangle<int> (tx * tileSize, ty * tileSize, tileSize, tileSize)
                                      .getIntersection (image.getBounds());
                bool anyInk = false, allOpaque = true;
                for (int y = tile.getY(); y < tile.getBottom(); ++y)
                {
                    const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (tile.getX(), y));
                    for (int x = 0; x < tile.getWidth(); ++x)
                    {
                        const auto alpha = pixel[x].getAlpha();
                        anyInk = anyInk || alpha != 0;
                        allOpaque = allOpaque && alpha == 255;
                    }
                }
                kinds[(size_t) (ty * columns + tx)] = ! anyInk ? 0 : allOpaque ? 1 : 2;
            }
    }

    // Runs of opaque tiles are copied from an RGB copy of the picture (a copy costs less than a blend and gives
    // the same pixels where the alpha is 255); clear tiles are left out.
    if (std::find (kinds.begin(), kinds.end(), 1) != kinds.end())
        opaqueCopy = image.convertedToFormat (juce::Image::RGB);

    for (int ty = 0; ty < rows; ++ty)
    {
        int start = 0;
        for (int tx = 1; tx <= columns; ++tx)
        {
            const auto kind = kinds[(size_t) (ty * columns + start)];
            if (tx < columns && kinds[(size_t) (ty * columns + tx)] == kind)
                continue;
            if (kind != 0)
            {
                const auto run = juce::Rectangle<int> (start * tileSize, ty * tileSize, (tx - start) * tileSize,
                                                       tileSize)
                                     .getIntersection (image.getBounds());
                pieces.push_back ({ (kind == 1 ? opaqueCopy : image).getClippedImage (run), run.getPosition() });
            }
            start = tx;
        }
    }
}

void LayerCache::clear()
{
    image = {};
    opaqueCopy = {};
    pieces.clear();
    imageKey.clear();
}
} // namespace sorvane
