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
