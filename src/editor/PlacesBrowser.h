#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** The framework's file browser with the places of its drop-down list ("/", the home folder, the desktop) found
    without the framework's reading of the user's list of folders: the desktop comes from that list read through the
    guard for outside files (platform::specialLocation), so a list that is a named pipe, a link to a device or a huge
    file gives the usual folder at once. The framework's own default places read no such list (see
    cmake/patches/file-browser-default-places.patch), as its constructor calls them before this class's are reached.
    The file named in the file box is the one chosen: the list's highlight follows the name as it is typed, and is
    cleared while the name names no file of the list (the framework's browser puts the highlighted file's name back in
    the box when the box loses focus, so a click on the dialog's button would choose the highlighted file, not the one
    typed). Message thread. */
class PlacesBrowser : public juce::FileBrowserComponent
{
public:
    PlacesBrowser (int flags, const juce::File& start, const juce::FileFilter* filter);

    /** The places as the drop-down list names them, and their paths: "/", "Home folder", "Desktop". */
    static void userPlaces (juce::StringArray& names, juce::StringArray& paths);

    void getRoots (juce::StringArray& names, juce::StringArray& paths) override;

    /** The box the file's name is typed in (the framework's own). */
    juce::TextEditor* nameBox() const noexcept { return fileBox; }

private:
    /** Highlights the file the box names, or nothing when it names no file of the list shown. */
    void highlightNamedFile();

    juce::TextEditor* fileBox = nullptr;
    juce::DirectoryContentsDisplayComponent* fileList = nullptr;
    /** Looked up once, when the browser is made. */
    juce::StringArray placeNames, placePaths;
};
} // namespace sorvane
