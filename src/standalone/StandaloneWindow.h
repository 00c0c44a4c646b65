#pragma once

#include "editor/AudioDeviceWatch.h"
#include "editor/FilePicker.h"
#include "editor/WindowSkin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <functional>
#include <memory>

namespace sorvane
{
/** The framework's Standalone window, with four changes. Its close button asks the application to quit, as the system
    does, so that the settings are saved, and a save that fails is said, while the window is still there. Its title
    bar's buttons answer a click while the window is not the active one. The title bar, the options menu and the
    "Audio/MIDI Settings" window are drawn in the current skin and follow its changes. And the
    options menu's "Save current state..." and "Load a saved state..." write and read the state file through the
    guards of every file from outside (the framework's would open a named pipe and wait on it for ever, read a file of
    any size whole, and replace a link with a file of its own); a state the instrument cannot read is refused with a
    message saying why, the sound left as it was. The menu's items are otherwise the framework's. An audio device that
    stops by itself is said over the window (AudioDeviceWatch). Message thread. */
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override;

    /** A message over the window in the editor's look, with an OK button; whenClosed (when given) is called once it is
        dismissed. It deletes itself. */
    static void showMessage (const juce::String& title, const juce::String& message,
                             std::function<void()> whenClosed = nullptr);

private:
    void buttonClicked (juce::Button*) override;

    /** The framework turns the title bar's buttons off while the window is not the active one. A window manager makes
        it active once it has seen the pointer come in or the click, and the click may reach the window first (one
        whose focus follows the pointer, on a busy machine): the button was off, and the click did nothing. They stay
        on, as every desktop's title bar buttons do, and are drawn dim while the window is not active, as the framework
        draws them. */
    void activeWindowStatusChanged() override;

    void menuChosen (int item);
    /** The framework's settings window, with the channels the framework offers, in the skin. */
    void showAudioSettings();
    void saveState();
    void loadState();

    /** The instrument's file dialog for a state file, in the mode given (FileBrowserComponent flags), starting at the
        last state file or else the documents folder, found through the guard of the user's list of folders (the
        framework's start folder reads that list unguarded, and a named pipe there would hold the dialog for good).
        chosen is given the file and says whether it was used: only a state file written or loaded is remembered as
        the last one. */
    void chooseStateFile (const juce::String& title, int flags, std::function<bool (const juce::File&)> chosen);

    std::unique_ptr<FilePicker> stateFilePicker;
    /** Made once the framework's window stands, and gone before it. */
    WindowSkin skin { *this };
    /** A device that stops by itself (a JACK server that quits) is closed and said over the window, so that the user
        knows why the sound went and that choosing a device plays again. */
    AudioDeviceWatch deviceWatch { pluginHolder->deviceManager, [] (const juce::String& sentence)
                                   { showMessage (AudioDeviceWatch::stoppedTitle(), sentence); } };
};
} // namespace sorvane
