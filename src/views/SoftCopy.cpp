#include "views/SoftCopy.h"

namespace sorvane
{
void drawSoftCopy (juce::Graphics& g, juce::Point<float> origin, int imageWidth, int imageHeight, float opacity,
                   const juce::Path& clip, const std::function<void (juce::Graphics&)>& content)
{
    if (imageWidth <= 0 || imageHeight <= 0 || opacity <= 0.0f || content == nullptr)
        return;

    juce::Image small (juce::Image::ARGB, imageWidth, imageHeight, true);
    {
        juce::Graphics sg (small);
        sg.addTransform (juce::AffineTransform::scale (1.0f / 3.0f).translated (-origin.x / 3.0f, -origin.y / 3.0f));
        content (sg);
    }

    juce::Image blurred (juce::Image::ARGB, imageWidth, imageHeight, true);
    juce::ImageConvolutionKernel kernel (5);
    kernel.createGaussianBlur (1.4f);
    // The kernel's loop forms pixel addresses up to two columns left of the source; keeping its area two columns in
    // from either side keeps them inside the image. Those columns lie outside every clip this copy is drawn through.
    kernel.applyToImage (blurred, small, blurred.getBounds().reduced (2, 0));

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));
    g.drawImageTransformed (blurred, juce::AffineTransform::scale (3.0f).translated (origin.x, origin.y));
}
} // namespace sorvane
