#include "views/LayerCache.h"

#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
void LayerCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key,
                       const std::function<void (juce::Graphics&)>& paintLayer)
{
    if (area.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    const auto width = (int) std::ceil ((float) area.getWidth() * scale);
    const auto height = (int) std::ceil ((float) area.getHeight() * scale);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return;

    const auto fullKey = key + "/" + mirrow::skin::current().name + "/" + area.toString() + "/" + juce::String (scale);
    if (image.isNull() || fullKey != imageKey)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics layer (image);
        layer.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                .scaled (scale));
        paintLayer (layer);
        imageKey = fullKey;
        ++redraws;
    }

    // The picture has the context's own pixel size, so it lands at most half a pixel from where it was drawn:
    // the nearest pixel is as good as a blend of four and costs far less.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale)
                                       .translated ((float) area.getX(), (float) area.getY()));
}

void LayerCache::clear()
{
    image = {};
    imageKey.clear();
}
} // namespace sorvane
