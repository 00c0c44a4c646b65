#include "editor/SorvaneEditor.h"

#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
SorvaneEditor::SorvaneEditor (SorvaneProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      parameterList (owner)
{
    addAndMakeVisible (parameterList);
    setResizable (true, true);
    setResizeLimits (480, 320, 2800, 1956);
    setSize (700, 600);
}

SorvaneEditor::~SorvaneEditor() = default;

void SorvaneEditor::resized()
{
    parameterList.setBounds (getLocalBounds());
}
} // namespace sorvane
