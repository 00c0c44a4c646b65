#include "editor/PlacesBrowser.h"

#include "platform/AppDataFolder.h"

namespace sorvane
{
PlacesBrowser::PlacesBrowser (int browserFlags, const juce::File& start, const juce::FileFilter* filter)
    : juce::FileBrowserComponent (browserFlags, start, filter, nullptr)
{
    userPlaces (placeNames, placePaths);
    // The framework's constructor filled the list with its own places: it is filled again with these.
    resetRecentPaths();

    // The file box and the list are the framework's own children; the box's change handler is kept and extended.
    for (auto* child : getChildren())
    {
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            fileBox = box;
        else if (auto* list = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child))
            fileList = list;
    }
    jassert (fileBox != nullptr && fileList != nullptr);
    if (fileBox != nullptr && fileList != nullptr && !fileBox->isReadOnly())
        fileBox->onTextChange = [this, changed = fileBox->onTextChange]
        {
            highlightNamedFile();
            if (changed)
                changed();
        };
}

void PlacesBrowser::highlightNamedFile()
{
    // A name as the list writes it (the file's own name) is highlighted. Any other text, a path included, clears the
    // highlight instead: highlighting would rewrite the box while it is typed in. Setting the list's file also
    // replaces the one it was waiting to highlight once its folder is read, so no earlier choice comes back later.
    const auto text = fileBox->getText();
    const auto named = getRoot().getChildFile (text);
    const auto listed = text.isNotEmpty() && named.getFileName() == text && named.getParentDirectory() == getRoot();
    if (listed && getHighlightedFile() == named)
        return;
    fileList->setSelectedFile (listed ? named : juce::File());
}

void PlacesBrowser::userPlaces (juce::StringArray& names, juce::StringArray& paths)
{
    names.addArray ({"/", TRANS ("Home folder"), TRANS ("Desktop")});
    paths.addArray ({"/", juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(),
                     platform::specialLocation (juce::File::userDesktopDirectory).getFullPathName()});
}

void PlacesBrowser::getRoots (juce::StringArray& names, juce::StringArray& paths)
{
    names.addArray (placeNames);
    paths.addArray (placePaths);
}
} // namespace sorvane
