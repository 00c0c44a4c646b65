/*
 * Decides whether a drag holds something the editor can take, and loads one file from a drop: a
 * Scala tuning through loadScala, audio through takeFileDropped to the processor. The drag test
 * goes by path and extension alone, so filesDropped checks for itself that the file exists.
 */
#include "editor/SorvaneContent.h"

#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"

namespace sorvane
{
bool SorvaneContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        // The File constructor expects an absolute path, so a relative one is replaced by an empty
        // File.
        const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        if (file.hasFileExtension ("scl") || take::hasAudioExtension (file))
            return true;
    }
    return false;
}

void SorvaneContent::filesDropped (const juce::StringArray& files, int, int)
{
    // The earliest usable file wins, whatever its kind; folders, missing files and other kinds are passed over.
    for (const auto& path : files)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (! file.existsAsFile())
            continue;
        if (file.hasFileExtension ("scl"))
        {
            loadScala (file);
            break;
        }
        if (take::hasAudioExtension (file))
        {
            takeFileDropped (file);
            break;
        }
    }
    repaint();
}

void SorvaneContent::takeFileDropped (const juce::File& file)
{
    processor.loadTakeFile (file);
}
} // namespace sorvane
