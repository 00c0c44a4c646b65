#include "editor/SorvaneContent.h"

#include "editor/PlateInk.h"
#include "platform/Skin.h"

namespace sorvane
{
void SorvaneContent::scalaFileChosen (const juce::File& file)
{
    // A cancelled dialog gives an empty path; a folder or a vanished file is passed over silently.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        loadScala (file);
}

void SorvaneContent::showFileMessage (const juce::String& text, bool failure)
{
    // A file taken without a word to say still ends what was said about the file before it.
    if (text.isEmpty())
    {
        dropFileMessage();
        return;
    }

    fileMessage = text;
    fileMessageFailed = failure;
    showHint ({});
}

void SorvaneContent::showFileMessageAfterPress (const juce::String& text, bool failure)
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<SorvaneContent> (this), text, failure]
        {
            if (safe != nullptr)
                safe->showFileMessage (text, failure);
        });
}

void SorvaneContent::dropFileMessage()
{
    if (fileMessage.isEmpty())
        return;

    const auto showing = shownHint == fileMessage;
    fileMessage.clear();
    fileMessageFailed = false;
    if (showing)
        showHint ({});
}

juce::Colour SorvaneContent::fileMessageInk() const
{
    // A failure keeps the hazard's hue, drawn as dark or as light as the plate behind the line needs to read.
    const auto& skin = mirrow::skin::current();
    return fileMessageFailed ? plateInk (skin.hazard, statusLine.getBounds().toFloat(), 4.5f)
                             : skin.accent.withAlpha (0.9f);
}
} // namespace sorvane
