#include "support/ControlDriving.h"
#include "views/LayerCache.h"

#include <gtest/gtest.h>

using namespace torvik::testing;

namespace
{
/** An opaque plate, a ring and a dot, the kind of thing the views keep as layers: the picture has clear, opaque
    and mixed tiles. */
void drawShapes (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff203040));
    g.fillRect (juce::Rectangle<float> (80.3f, 20.6f, 75.0f, 120.0f));
    g.setColour (juce::Colour (0xffd0e0f0));
    g.drawEllipse (12.3f, 9.6f, 61.0f, 61.0f, 1.0f);
    g.setColour (juce::Colour (0xc0f08040));
    g.fillEllipse (37.2f, 31.7f, 7.5f, 7.5f);
}

/** The shapes drawn into a 160 by 160 image through a context scaled and moved by a fraction of a pixel, through a
    cache (drawn twice, the second time copied) or directly. */
juce::Image drawThrough (sorvane::LayerCache* cache, float scale, juce::Point<float> offset)
{
    auto draw = [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (scale).translated (offset));
        if (cache == nullptr)
            drawShapes (g);
        else
            cache->draw (g, { 4, 3, 156, 156 }, "shapes", drawShapes);
    };
    if (cache != nullptr)
        paintInto (160, 160, draw, juce::Colour (0xff708090)); // draws the picture; the second time copies it
    return paintInto (160, 160, draw, juce::Colour (0xff708090));
}
} // namespace

TEST (LayerCache, ACopyAtAFractionOfAPixelMatchesDrawingInPlace)
{
    struct Case
    {
        float scale;
        juce::Point<float> offset;
    };
    const Case cases[] = { { 1.0f, { 0.0f, 0.0f } },   { 0.9f, { 0.0f, 0.0f } },  { 0.9f, { 3.3f, 7.8f } },
                           { 1.25f, { -2.5f, 1.1f } }, { 0.75f, { 0.5f, 0.25f } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at " + c.offset.toString());
        sorvane::LayerCache cache;
        const auto direct = drawThrough (nullptr, c.scale, c.offset);
        const auto cached = drawThrough (&cache, c.scale, c.offset);
        EXPECT_EQ (cache.redraws, 1);
        EXPECT_FALSE (isUniform (direct));
        // The same pixels but for the last bits of the positions' arithmetic, done in another order: within two
        // levels, but where an edge runs almost along a pixel row (the dot's bottom) and moves a few pixels' ink.
        int off = 0;
        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
                off += colourDistance (direct.getPixelAt (x, y), cached.getPixelAt (x, y)) > 2 ? 1 : 0;
        EXPECT_LE (off, 4);
    }
}

TEST (LayerCache, RepaintsThroughOtherClipsCopyThePicture)
{
    sorvane::LayerCache cache;
    for (int step = 0; step < 40; ++step)
    {
        paintInto (80, 80, [&] (juce::Graphics& g) {
            g.reduceClipRegion (step % 37, (step * 7) % 29, 13 + step, 11 + (step * 3) % 40);
            g.addTransform (juce::AffineTransform::scale (0.9f).translated (3.3f, 7.8f));
            cache.draw (g, { 4, 3, 76, 76 }, "shapes", drawShapes);
        });
    }
    EXPECT_EQ (cache.redraws, 1);
}
