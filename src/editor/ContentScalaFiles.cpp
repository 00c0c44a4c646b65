#include "editor/SorvaneContent.h"

namespace sorvane
{
void SorvaneContent::scalaFileChosen (const juce::File& file)
{
    // A cancelled dialog gives an empty path; a folder or a vanished file is passed over silently.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        loadScala (file);
}

void SorvaneContent::showFileMessage (const juce::String& text)
{
    // A file taken without a word to say still ends what was said about the file before it.
    if (text.isEmpty())
    {
        if (keepFileMessage)
        {
            keepFileMessage = false;
            showHint ({});
        }
        return;
    }

    showHint (text);
    keepFileMessage = true;
}
} // namespace sorvane
