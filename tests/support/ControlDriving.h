#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvik::testing
{
/** A mouse event for component at position, as the framework would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                                 juce::Point<float> downAt = { -1.0f, -1.0f }, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             downAt.x < 0.0f ? position : downAt, now, clicks, dragged);
}

/** A press, a drag through the points and a release, with the same modifiers for every point unless shiftFrom
    (an index into points) turns shift on from that point. */
inline void dragThrough (juce::Component& component, juce::Point<float> from,
                         std::initializer_list<juce::Point<float>> points, bool shift = false, int shiftFrom = -1)
{
    auto mods = [&] (bool withShift) {
        auto m = juce::ModifierKeys::leftButtonModifier;
        return juce::ModifierKeys (withShift ? m | juce::ModifierKeys::shiftModifier : m);
    };
    component.mouseDown (mouseAt (component, from, mods (shift)));
    int i = 0;
    juce::Point<float> last = from;
    for (const auto& p : points)
    {
        const auto withShift = shift || (shiftFrom >= 0 && i >= shiftFrom);
        component.mouseDrag (mouseAt (component, p, mods (withShift), 1, from, true));
        last = p;
        ++i;
    }
    component.mouseUp (mouseAt (component, last, mods (false), 1, from, true));
}

/** The component painted into an ARGB image at a scale, over a transparent background. */
inline juce::Image snapshot (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

/** Paints into a fresh ARGB image of that size (cleared to background) through a drawing function. */
inline juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                              juce::Colour background = juce::Colours::transparentBlack, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

/** Whether every pixel of the image is the same. */
inline bool isUniform (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

/** Largest channel difference between two colours, alpha included. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

/** How many pixels of two images of one size differ, leaving out those inside `except` when it is given. */
inline int differingPixels (const juce::Image& a, const juce::Image& b,
                            const juce::RectangleList<int>* except = nullptr)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && (except == nullptr || ! except->containsPoint ({ x, y })))
                ++count;
    return count;
}

/** Makes the named skin current for the scope and restores the previous skin after it. */
struct ScopedSkin
{
    explicit ScopedSkin (const juce::String& name);
    ~ScopedSkin();
    juce::String previous;
};
} // namespace torvik::testing
