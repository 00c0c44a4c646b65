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
