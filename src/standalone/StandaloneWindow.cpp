/*
 * Puts the application's own steps between the framework's options menu and the instrument. A
 * click opens the menu, and the choice comes back later through menuChosen, which opens the audio
 * settings, saves or loads the state, or hands the item on to the framework. Saving and loading
 * share chooseStateFile, which keeps the dialog in stateFilePicker and remembers the file in the
 * settings when the function it was given returns true. The menu and the file dialog are
 * asynchronous, so the functions that open them return before the user has answered.
 */
#include "StandaloneWindow.h"

#include "editor/AudioSettingsDialog.h"
#include "editor/SkinnedAlert.h"
#include "platform/AppDataFolder.h"
#include "platform/FileGuards.h"
#include "platform/SafeWrite.h"
#include "plugin/LargestState.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** The title of the message that tells of a state loaded all but a part of it. */
constexpr const char* notWholeTitle = "Not all of the state was loaded";

/** The framework's numbers for the options menu's items. */
enum MenuItem
{
    // Counting starts at 1 because a menu reports 0 when it is closed without a choice.
    // resetToDefault, 4, goes to the framework's handleMenuResult as it is, so a new number here
    // would change what that call does.
    audioSettings = 1,
    saveCurrentState,
    loadSavedState,
    resetToDefault
};
} // namespace

void StandaloneWindow::closeButtonPressed()
{
    // The window stays open until the application acts on the request; with no application object
    // the click does nothing.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void StandaloneWindow::activeWindowStatusChanged()
{
    // The framework's version has to run first: it turns the buttons off for an inactive window,
    // and after the loop it would undo setEnabled (true).
    juce::StandaloneFilterWindow::activeWindowStatusChanged();
    const auto active = isActiveWindow();
    // A getter gives null for a button the title bar does not have.
    for (auto* button : { getCloseButton(), getMinimiseButton(), getMaximiseButton() })
        if (button != nullptr)
        {
            button->setEnabled (true);
            button->setAlpha (active ? 1.0f : 0.6f);
        }
}

void StandaloneWindow::showMessage (const juce::String& title, const juce::String& message,
                                    std::function<void()> whenClosed)
{
    SkinnedAlert::show (title, message, std::move (whenClosed));
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    // The framework's menu, item for item.
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveCurrentState, TRANS ("Save current state..."));
    menu.addItem (loadSavedState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetToDefault, TRANS ("Reset to default state"));
    menu.setLookAndFeel (&skin.look());

    // The call returns at once, and the local menu is gone by the time an item is picked.
    // forComponent watches the window and passes null if it was deleted meanwhile, hence the first
    // test; item 0 is a dismissed menu.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (+[] (int item, StandaloneWindow* window)
                                                                   {
                                                                       if (window != nullptr && item != 0)
                                                                           window->menuChosen (item);
                                                                   },
                                                                   this));
}

void StandaloneWindow::menuChosen (int item)
{
    // The first three items are kept from the framework, which would open its own dialogs for
    // them. The reset takes the last branch.
    if (item == audioSettings)
        showAudioSettings();
    else if (item == saveCurrentState)
        saveState();
    else if (item == loadSavedState)
        loadState();
    else
        handleMenuResult (item);
}

void StandaloneWindow::showAudioSettings()
{
    // The channels as the framework's own settings window works them out: the first preferred configuration, unless
    // the instrument's main buses say otherwise.
    int maxInputs = 0, maxOutputs = 0;
    if (pluginHolder->channelConfiguration.size() > 0)
    {
        const auto& preferred = pluginHolder->channelConfiguration.getReference (0);
        // A negative count in the configuration becomes 0.
        maxInputs = std::max (0, (int) preferred.numIns);
        maxOutputs = std::max (0, (int) preferred.numOuts);
    }
    auto& processor = *pluginHolder->processor;
    // A main bus that exists replaces the configuration's count with the size of its default
    // layout, not its current one. A preferred { 0, 2 } with no input bus and a stereo output bus
    // gives 0 inputs and 2 outputs.
    if (auto* bus = processor.getBus (true, 0))
        maxInputs = std::max (0, bus->getDefaultLayout().size());
    if (auto* bus = processor.getBus (false, 0))
        maxOutputs = std::max (0, bus->getDefaultLayout().size());

    AudioSettingsDialog::show (pluginHolder->deviceManager, maxInputs, maxOutputs, processor.producesMidi(),
                               pluginHolder->getProcessorHasPotentialFeedbackLoop()
                                   ? &pluginHolder->getMuteInputValue()
                                   : nullptr);
}

void StandaloneWindow::chooseStateFile (const juce::String& title, int browserFlags,
                                        std::function<bool (const juce::File&)> chosen)
{
    auto* settings = pluginHolder->settings.get();
    // Without settings, or with no path stored yet, start equals juce::File() and the documents
    // folder is used.
    auto start = settings != nullptr ? juce::File (settings->getValue ("lastStateFile")) : juce::File();
    if (start == juce::File())
        start = platform::specialLocation (juce::File::userDocumentsDirectory);

    // The picker is a member because it must outlive this function, which returns while the dialog
    // is still open. Assigning a new one destroys the one before.
    stateFilePicker = std::make_unique<FilePicker> (title, start, juce::StandalonePluginHolder::getFilePatterns ({}));
    stateFilePicker->launchAsync (browserFlags,
                                  [safe = juce::Component::SafePointer<StandaloneWindow> (this),
                                   chosen] (const FilePicker& picker)
                                  {
                                      const auto file = picker.getResult();
                                      // The order of the tests matters: chosen captures the window
                                      // as a bare this, so it may be called only after safe has
                                      // shown that the window still exists. A cancelled dialog
                                      // gives juce::File() and also stops before chosen.
                                      if (safe == nullptr || file == juce::File() || ! chosen (file))
                                          return;
                                      if (auto* values = safe->pluginHolder->settings.get())
                                          values->setValue ("lastStateFile", file.getFullPathName());
                                  });
}

void StandaloneWindow::saveState()
{
    chooseStateFile (TRANS ("Save current state"),
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting,
                     [this] (const juce::File& file)
                     {
                         juce::MemoryBlock data;
                         pluginHolder->processor->getStateInformation (data);
                         // An empty text means the file was written; otherwise it holds the
                         // reason, which goes into the message and makes the function return
                         // false, so the last state file stays what it was.
                         const auto why = writeFileSafely (file, data.getData(), data.getSize());
                         if (why.isNotEmpty())
                             showMessage (
                                 TRANS ("Error whilst saving"),
                                 notWrittenSentence ("The state could not be saved to " + file.getFullPathName(), why));
                         return why.isEmpty();
                     });
}

void StandaloneWindow::loadState()
{
    chooseStateFile (TRANS ("Load a saved state"),
                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                     [this] (const juce::File& file)
                     {
                         // No state the instrument writes is larger; the processor's restore reads the rest, and
                         // refuses a state it cannot read whole, keeping the sound as it was.
                         juce::MemoryBlock data;
                         SorvaneProcessor::StateRestore restored;
                         // There are three ways on: a read fault becomes the refusal and the
                         // processor is not touched; a SorvaneProcessor restores the data and
                         // reports in both texts; another kind of processor gets the plain
                         // framework call, which returns nothing to report.
                         if (const auto fault = readSmallFile (file, largestStateBytes, data); fault != ReadFault::none)
                             restored.refusal = readFaultSentence (fault);
                         else if (auto* processor = dynamic_cast<SorvaneProcessor*> (pluginHolder->processor.get()))
                             restored = processor->restoreState (data.getData(), (int) data.getSize(),
                                                                 file.getFullPathName());
                         else
                             pluginHolder->processor->setStateInformation (data.getData(), (int) data.getSize());
                         // A refusal is tested first, so a restore that filled in both texts would
                         // show one message, the refusal.
                         if (restored.refusal.isNotEmpty())
                             showMessage (TRANS ("Error whilst loading"), "The state could not be loaded from "
                                                                              + file.getFullPathName() + ". "
                                                                              + restored.refusal);
                         // Loaded in part is no success: it is said, and the file is not remembered as the last
                         // state.
                         else if (restored.notWhole.isNotEmpty())
                             showMessage (notWholeTitle, restored.notWhole + " The rest of the state was loaded.");
                         // Both texts must be empty for chooseStateFile to store the path.
                         return restored.refusal.isEmpty() && restored.notWhole.isEmpty();
                     });
}
} // namespace sorvane
