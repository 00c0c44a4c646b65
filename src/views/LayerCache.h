#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sorvane
{
/** A float's exact bits as text, for keys that must change with the slightest change of the value: far cheaper to
    write than its digits. */
juce::String bitsOf (float value);

/** How far past a whole device pixel a point of the context's user space lands, in x and y, to 1/1024 of a pixel,
    for a context of that physical pixel scale. The context tells no transform, only its clip bounds in user space
    rounded out to whole units. Seen through a transform that makes a unit 1/1024 of a device pixel and puts the
    point at the origin, the clip's left and top edges, which lie on whole device pixels, are that many units from
    the point. Zero in both through an empty clip. */
juce::Point<float> devicePixelFraction (juce::Graphics& g, juce::Point<float> point, float scale);

/** A picture of the parts of a view that stay the same from frame to frame, drawn once at the pixel size of the
    graphics context it is shown in and copied from then on. It is drawn again whenever its key changes: the key
    names what the picture depends on, and the cache adds the current skin's name, the area and the context's pixel
    scale itself, so a skin change or a resize always redraws it. Message thread only. */
class LayerCache
{
public:
    /** Draws the layer of area (in the view's coordinates) into g, painting it first with paintLayer if the cached
        picture was drawn for another key, skin, area, scale or place on the device's pixel grid. paintLayer draws
        in the view's coordinates. The picture is drawn on the device's pixels, so copying it is a straight blit. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key,
               const std::function<void (juce::Graphics&)>& paintLayer);

    /** Forgets the picture. */
    void clear();

    bool isEmpty() const noexcept { return image.isNull(); }
    /** How many times the picture was drawn; for tests and diagnostics. */
    int redraws = 0;

private:
    /** Cuts the picture into runs of 16 by 16 tiles along each row: clear tiles are left out and runs of opaque
        tiles come from an RGB copy, so that copying the picture blends only where it has to. */
    void splitIntoPieces();

    static constexpr int tileSize = 16;
    struct Piece
    {
        juce::Image pixels; ///< a view into the picture or its opaque copy
        juce::Point<int> at; ///< its place in the picture
    };
    std::vector<Piece> pieces;
    juce::Image opaqueCopy;
    juce::Image image;
    juce::String imageKey;
    /** Where the picture's corner lies past a whole device pixel. */
    juce::Point<float> imageFraction;
};
} // namespace sorvane
