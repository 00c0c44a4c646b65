#include "editor/SorvaneEditor.h"

#include "editor/EditorGeometry.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
const juce::Identifier scaleProperty { "editorScaleDeck" };

/** The main display's work area, empty when there is no display (no X server). */
juce::Rectangle<int> mainWorkArea()
{
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.isMain)
            return display.userArea;

    return {};
}
} // namespace

SorvaneEditor::SorvaneEditor (SorvaneProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      content (owner)
{
    content.setComponentID ("content");
    content.staticLayersPaintedBelow = true;
    addAndMakeVisible (content);

    content.onDeckChanged = [this] { applySizeLimits(); };

    setResizable (true, true);
    applySizeLimits();
}

SorvaneEditor::~SorvaneEditor() = default;

void SorvaneEditor::resized()
{
    const auto scale = (float) getWidth() / (float) geometry::designWidth;
    content.setTransform (juce::AffineTransform::scale (scale));
    content.setBounds (0, 0, geometry::designWidth, content.designHeight());
    processor.parameters.state.setProperty (scaleProperty, (double) scale, nullptr);
}

void SorvaneEditor::paint (juce::Graphics& g)
{
    // The plate and screen cost several milliseconds to draw; they are drawn once per size, skin and deck state at
    // the pixel size of the window and copied from then on.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float) getWidth() * scale);
    const auto height = juce::roundToInt ((float) getHeight() * scale);
    if (width <= 0 || height <= 0)
        return;

    const auto key = content.staticLayersKey() + "/" + juce::String (width) + "x" + juce::String (height);
    if (background.isNull() || key != backgroundKey)
    {
        background = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics layers (background);
        layers.addTransform (juce::AffineTransform::scale ((float) width / (float) geometry::designWidth,
                                                           (float) height / (float) content.designHeight()));
        content.paintStaticLayers (layers);
        backgroundKey = key;
    }

    g.drawImage (background, getLocalBounds().toFloat());
}

void SorvaneEditor::applySizeLimits()
{
    const auto deck = content.isDeckShown();
    const auto aspect = geometry::aspect (deck);

    constrainer.setFixedAspectRatio (aspect);
    constrainer.setSizeLimits (geometry::smallestWidth, juce::roundToInt (geometry::smallestWidth / aspect),
                               geometry::largestWidth, juce::roundToInt (geometry::largestWidth / aspect));
    setConstrainer (&constrainer);

    const auto stored = (double) processor.parameters.state.getProperty (scaleProperty, 0.0);
    const auto width = geometry::openingWidth (stored, mainWorkArea(), deck);
    setSize (width, juce::roundToInt (width / aspect));
}
} // namespace sorvane
