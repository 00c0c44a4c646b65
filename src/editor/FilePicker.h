#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{
class PlacesBrowser;
class SkinnedAlert;

/** A file dialog of the instrument's own, used by every dialog the editor opens, in place of juce::FileChooser: the
    framework's dialog box around a browser whose places are found through the guard for outside files
    (PlacesBrowser). It asks nothing of the desktop's own dialog programs, so it opens at once whatever the user's list
    of folders is, and looks as the framework's dialog does. Used as a FileChooser is: made with a title, a start file
    or folder and wildcard patterns, started with launchAsync, its results read in the completion. The dialog is
    modal, with no parent; destroying the picker closes it without a completion.

    The questions the framework's dialog box would ask in its own alerts (whether to replace a file that is there, the
    name of a new folder) are asked in the instrument's skin (SkinnedAlert), and the window manager's close acts as
    the Cancel button. Message thread. */
class FilePicker
{
public:
    FilePicker (const juce::String& title, const juce::File& start, const juce::String& patterns);
    ~FilePicker();

    /** Shows the dialog (FileBrowserComponent flags) and returns at once; onDone is called once, when it is closed,
        with the picker, whose results are then the chosen files (none when cancelled). In save mode the dialog
        lists the files of the patterns (a click on one puts its name in the name's box) and opens with the keyboard
        in the name's box, the name before its extension selected. With warnAboutOverwriting in save mode, a file
        chosen that is already there is chosen only once the user answered "Replace". A name typed in a dialog that
        saves without the extension of its kind (the first pattern's, ".json" for "*.json") is given it before that
        question is asked. Escape closes the dialog as Cancel does wherever the keyboard is in it. */
    void launchAsync (int flags, std::function<void (const FilePicker&)> onDone);

    /** The files chosen, in order; empty when the dialog was cancelled or is still open. */
    const juce::Array<juce::File>& getResults() const noexcept { return results; }
    /** The first file chosen, or an empty file. */
    juce::File getResult() const { return results.isEmpty() ? juce::File() : results.getFirst(); }

    /** While the dialog is open: its window and its browser; otherwise null. */
    juce::FileChooserDialogBox* dialogBox() const noexcept;
    PlacesBrowser* browser() const noexcept;
    /** The question the dialog is asking over itself (replace a file, name a new folder), or null. */
    SkinnedAlert* question() const noexcept;

    /** The question asked before a file that is there is written over: its title, its sentence naming the file, and
        its two buttons. */
    static juce::String replaceTitle();
    static juce::String replaceQuestion (const juce::File& file);
    static juce::String replaceButton();
    static juce::String cancelButton();

private:
    class Dialog;

    void finished (juce::Array<juce::File> chosen);

    const juce::String title, patterns;
    const juce::File start;
    std::function<void (const FilePicker&)> onDone;
    juce::Array<juce::File> results;
    std::shared_ptr<Dialog> dialog;

    JUCE_DECLARE_NON_COPYABLE (FilePicker)
};
} // namespace sorvane
