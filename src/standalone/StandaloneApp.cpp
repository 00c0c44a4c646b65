// The Standalone's application: the framework's own (juce_StandaloneFilterApp.cpp), with its settings file read and
// written here instead of by the framework's settings file, whose XML parser recurses and whose writer ignores a
// short write. The file is read through the same guards as every other file from outside, before the window's player
// is made, and one that cannot be read is moved aside (the user is told once the window is up); the framework's
// window and player are handed the values read, the device setup and the sound as the very strings that were
// checked. The settings are saved whole or not at all, a few seconds after they change and before the Standalone
// quits; a save that fails says so over the window, before it closes. A signal that asks the process to end (a
// logout's or a shutdown's SIGTERM, SIGINT, SIGHUP) quits it as its close button does, the settings and the sound
// saved; a save that fails then is written to the error output, as no one may be there to read a message. The
// signals are caught from the moment the program's own code first runs, before the libraries' initialisers and the
// framework's start-up: one that comes before the application can quit is kept, and acted on at the message loop's
// first turn; one that comes once the settings are written at the end ends the process at once, with exit code 0.
// Everything else is the framework's: the same window and player, options, title and settings file (its format too,
// so that every build reads it).

#include "StandaloneWindow.h"

#include "platform/QuitSignals.h"
#include "platform/StandaloneSettings.h"
#include "platform/StandaloneSettingsFile.h"
#include "plugin/LargestState.h"

#include <iostream>

namespace sorvane
{
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
        // The framework's message loop, made before this, put in a SIGINT handler of its own: ours is put back, and
        // what arrived since the start is let through to be acted on.
        : quitSignals (std::make_unique<platform::QuitSignals> ([this] { quitOnSignal(); }))
    {
        settingsOptions.applicationName = getApplicationName();
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        settingsOptions.folderName = "~/.config";
#else
        settingsOptions.folderName = "";
#endif
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto notice = loadSettings();

        mainWindow.reset (createWindow());
#if JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE
        juce::Desktop::getInstance().setKioskModeComponent (mainWindow.get(), false);
#endif
        mainWindow->setVisible (true);

        if (notice.isNotEmpty())
            showNotice (notice, nullptr);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        if (settings != nullptr)
            if (const auto failure = settings->saveIfNeeded(); failure.isNotEmpty())
                std::cerr << failure << std::endl;
        settings = nullptr;
        // Until the settings are written, a signal changes nothing; from here it ends the process at once, with exit
        // code 0, as nothing is left to write.
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (quitting)
            return;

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
            return;
        }

        // Saved while the window is still up, so that a save that fails is said where the user sees it.
        quitting = true;
        const auto failure = saveBeforeQuitting();
        if (failure.isNotEmpty() && ! quitBySignal)
        {
            showNotice (failure + "\n\nTORVIK quits when this message is closed.", [] { quit(); });
            return;
        }
        if (failure.isNotEmpty())
            std::cerr << failure << std::endl;
        quit();
    }

private:
    /** A signal asking the process to end: the close button's quit, which saves; a second one while a message about
        a failed save waits ends it at once. */
    void quitOnSignal()
    {
        quitBySignal = true;
        if (quitting)
            quit();
        else
            systemRequestedQuit();
    }

    /** The framework's window and player, made as the framework's application makes them, on the settings file unless
        it could not be moved aside. */
    StandaloneWindow* createWindow()
    {
#ifdef JucePlugin_PreferredChannelConfigurations
        juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
#endif
        const bool keptInMemory = settings == nullptr;
        auto* values = keptInMemory ? new juce::PropertySet() : settings.get();

        return new StandaloneWindow (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), values,
            keptInMemory, {}, nullptr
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

    /** Reads the settings file before the framework's player is made, and moves it aside when it cannot be read.
        Returns what the user is to be told, empty when the file was fine or missing. */
    juce::String loadSettings()
    {
        const auto file = settingsOptions.getDefaultFile();
        settings = std::make_unique<standalone::SettingsFile> (file, standaloneSettingsLimit);
        settings->onSaveFailed = [] (const juce::String& failure) { showNotice (failure, nullptr); };

        const auto problem = settings->load();
        if (problem.isEmpty())
            return {};

        const auto aside = standalone::moveAside (file);
        // A file that stays where it is must not be written over: this run keeps its settings in memory only.
        if (aside == juce::File())
            settings = nullptr;
        return standalone::refusedSettingsMessage (file, problem, aside);
    }

    /** Stores what the framework's window and player store as they close (the window's place, the devices; the
        sound is stored by the caller) and saves the settings. Returns the failure, empty when saved. */
    juce::String saveBeforeQuitting()
    {
        if (settings == nullptr)
            return {};
        if (mainWindow != nullptr)
        {
            settings->setValue ("windowX", mainWindow->getX());
            settings->setValue ("windowY", mainWindow->getY());
            mainWindow->pluginHolder->saveAudioDeviceState();
        }
        return settings->saveIfNeeded();
    }

    /** A message about the settings over the window; whenClosed (when given) is called once it is dismissed. */
    static void showNotice (const juce::String& message, std::function<void()> whenClosed)
    {
        StandaloneWindow::showMessage ("TORVIK settings", message, std::move (whenClosed));
    }

    /** Made first, so that a signal that came before the application was made is acted on. */
    std::unique_ptr<platform::QuitSignals> quitSignals;
    juce::PropertiesFile::Options settingsOptions;
    /** Null when the file could not be moved aside: the window then keeps its settings in memory only. */
    std::unique_ptr<standalone::SettingsFile> settings;
    bool quitting = false, quitBySignal = false;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace sorvane

JUCE_CREATE_APPLICATION_DEFINE (sorvane::StandaloneApp)

#if JUCE_LINUX || JUCE_BSD
namespace
{
void catchQuitSignalsFirst (int, char**, char**)
{
    sorvane::platform::QuitSignals::catchForTheWholeRun();
}
} // namespace

// The executable's pre-initialisers run before any other code of the process but the loader's: before the libraries'
// initialisers, the static objects' constructors, main and the framework's start-up (which makes the message loop, and
// puts in its own SIGINT handler, before the application object). From here on a signal is kept for the application.
[[gnu::used, gnu::section (".preinit_array")]] void (*torvikCatchQuitSignalsFirst) (int, char**, char**) =
    catchQuitSignalsFirst;
#endif
