#include "editor/PluginEntry.h"
#include "editor/SorvaneEditor.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
juce::AudioProcessorEditor* makeSorvaneEditor (SorvaneProcessor& processor)
{
    return new SorvaneEditor (processor);
}
} // namespace sorvane

// The plug-in client's entry: the processor, with the editor it opens.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    sorvane::SorvaneProcessor::editorFactory.store (sorvane::makeSorvaneEditor);
    return new sorvane::SorvaneProcessor();
}
