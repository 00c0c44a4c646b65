// The Standalone's application: the framework's own (juce_StandaloneFilterApp.cpp), with one step added before its
// window is made. The framework reads the settings file with its recursive parser as the window's player is made,
// and then decodes the sound saved in it; a file it cannot read in bounded time and memory (nested without end, a
// named pipe, a huge or damaged saved sound) would end or stall the Standalone before its window opens. So the file
// is looked at first, through the same readers as every other file from outside, and one that fails is moved aside
// before the framework reads anything; the user is told once the window is up. Everything else is the framework's:
// the same window and player, options, title and settings file.

#include "editor/SkinnedAlert.h"
#include "platform/AppDataFolder.h"
#include "platform/StandaloneSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace sorvane
{
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        settingsOptions.applicationName = getApplicationName();
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        settingsOptions.folderName = "~/.config";
#else
        settingsOptions.folderName = "";
#endif
        appProperties.setStorageParameters (settingsOptions);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto notice = checkSettingsFile();

        mainWindow.reset (createWindow());
#if JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE
        juce::Desktop::getInstance().setKioskModeComponent (mainWindow.get(), false);
#endif
        mainWindow->setVisible (true);

        if (notice.isNotEmpty())
            showNotice (notice);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    /** The framework's window and player, made as the framework's application makes them, on the settings file unless
        it could not be moved aside. */
    juce::StandaloneFilterWindow* createWindow()
    {
#ifdef JucePlugin_PreferredChannelConfigurations
        juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
#endif
        auto* settings = settingsKeptInMemory ? new juce::PropertySet() : appProperties.getUserSettings();
        // The options menu's state dialogs start at the last state file, and without one at the documents folder,
        // which the framework finds by reading the list of the user's folders unguarded (a named pipe there would hold
        // the dialog for good): that folder is found through the guard instead.
        if (settings->getValue ("lastStateFile").isEmpty())
            settings->setValue ("lastStateFile",
                                platform::specialLocation (juce::File::userDocumentsDirectory).getFullPathName());

        return new juce::StandaloneFilterWindow (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), settings,
            settingsKeptInMemory, {}, nullptr
#ifdef JucePlugin_PreferredChannelConfigurations
            ,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts> (channels, juce::numElementsInArray (channels))
#else
            ,
            {}
#endif
#if JUCE_DONT_AUTO_OPEN_MIDI_DEVICES_ON_MOBILE
            ,
            false
#endif
        );
    }

    /** Looks at the settings file before the framework reads it, and moves it aside when it must not. Returns what
        the user is to be told, empty when the file was fine or missing. */
    juce::String checkSettingsFile()
    {
        const auto file = settingsOptions.getDefaultFile();
        const auto problem = standalone::settingsFileProblem (file);
        if (problem.isEmpty())
            return {};

        const auto aside = standalone::moveAside (file);
        // A file that stays where it is must not be read: this run keeps its settings in memory only.
        settingsKeptInMemory = aside == juce::File();
        return standalone::refusedSettingsMessage (file, problem, aside);
    }

    /** The message in the editor's look, over the window; it deletes itself when dismissed. */
    static void showNotice (const juce::String& message)
    {
        auto* alert = new SkinnedAlert ("TORVIK settings", message);
        alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey),
                          juce::KeyPress (juce::KeyPress::returnKey));
        alert->enterModalState (true, nullptr, true);
    }

    juce::PropertiesFile::Options settingsOptions;
    juce::ApplicationProperties appProperties;
    bool settingsKeptInMemory = false;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace sorvane

JUCE_CREATE_APPLICATION_DEFINE (sorvane::StandaloneApp)
