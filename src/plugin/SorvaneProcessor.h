#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "engine/CaptureRing.h"
#include "engine/Moonbounce.h"
#include "engine/NoiseCloud.h"
#include "engine/Retrograde.h"
#include "engine/RhythmGate.h"
#include "engine/Space.h"
#include "engine/StateVariableFilter.h"
#include "engine/ModSlots.h"
#include "engine/NoteSet.h"
#include "engine/Synth.h"
#include "engine/Temperature.h"
#include "engine/VoiceSample.h"
#include "engine/Voicing.h"
#include "engine/VoicingEdits.h"
#include "engine/WaveTable.h"
#include "engine/WeekPosition.h"
#include "patches/Library.h"
#include "patches/UserPatches.h"
#include "boundary/HandOverPoll.h"
#include "boundary/NextLoopTurn.h"
#include "plugin/BlockParameters.h"
#include "plugin/History.h"
#include "plugin/Readout.h"
#include "plugin/CcMap.h"
#include "plugin/Scala.h"
#include "plugin/AudioActivity.h"
#include "plugin/WeekWatch.h"
#include "sky/Dataset.h"
#include "sky/PublishedWeeks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvane
{
/** The plug-in's audio processor. It owns every object below the editor: the parameter tree, the engine state, the
    weeks, the take, the tunings, the MIDI map, the patch provenance and the requests that cross between the host's
    audio thread and the message thread. */
class SorvaneProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
{
public:
    /** The values the audio thread publishes for the views (plugin/Readout.h). */
    using Readout = ::sorvane::Readout;

    SorvaneProcessor();
    ~SorvaneProcessor() override;

    /** The deepest a project state's XML may nest: it nests three deep, and anything far deeper is not ours. */
    static constexpr int maximumStateDepth = 32;

    //==================================================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    /** The host's bypass: the block is silence, and the engine plays on unheard with only what ends notes (note-offs,
        the sustain pedal, all notes off and all sound off), so that a note released meanwhile fades as it would have
        and nothing is left sounding when the bypass ends. Notes begun in the bypass are not played. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** What a restore did. */
    struct StateRestore
    {
        /** Empty when the state was restored; otherwise a sentence saying why it was refused (it is not a state of
            this instrument, or it is damaged), the sound then left as it was. */
        juce::String refusal;
        /** For a state restored but not whole: a whole sentence saying what of it did not come back and why (the
            take saved in it, which then stays as it was, or came back cut); empty when it came back whole. */
        juce::String notWhole;
    };

    /** Restores a saved state as setStateInformation does, and says whether it did, and whether whole. A block of no
        bytes is refused too, though a host's empty restore is no fault and shows nothing. `savedIn` names where the
        state was saved in the sentences: "this project" for a host's, the file's path for a state the musician
        chose. Any other refusal or a state restored in part leaves its sentence for the editor's status line
        (takeRestoreMessage). The host's thread or the message thread, as setStateInformation. */
    StateRestore restoreState (const void* data, int sizeInBytes, const juce::String& savedIn = "this project");

    /** The sentence of the last restore that refused the state or restored it in part, for the editor to show once in
        its status line; empty when there is none, or it was taken already. A restore replaces it (one restored whole
        empties it). Message thread. */
    juce::String takeRestoreMessage();
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** Makes the processor's editor. The editor sits in a layer above the processor and supplies it where the plug-in
        is created (editor/PluginEntry.cpp); until then the processor has no editor. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (SorvaneProcessor&);
    static inline std::atomic<EditorFactory> editorFactory { nullptr };

    //==================================================================================================================
    /** Serves the requests queued for the message thread. Message thread. */
    void handleAsyncUpdate() override;

    /** Asks the message thread to serve the requests queued for it (handleAsyncUpdate) at its next poll, within a
        frame. The audio thread's only way to hand work over: raising it takes no lock, allocates nothing and posts
        no message. Any thread; lock-free. */
    void requestHandOver() noexcept { handOvers.raise(); }

    /** What the message thread's poll does, now: serves the requests when a hand-over was asked for. True when it
        served them. Message thread. */
    bool serveHandOvers() { return handOvers.serve(); }

    /** A copy of the user patch name. Message thread. */
    juce::String getUserPatchName() const { return userPatchName; }
    bool getSkyReverse() const noexcept { return skyReverse.load(); }
    bool getSkyRandom() const noexcept { return skyRandom.load(); }

    //==================================================================================================================
    // Programs and patch provenance (ProcessorPatches.cpp)

    /** The provenance under the keys "program", "user", "file", "init", "pack"; the history's provider. Takes no
        lock: the history asks for it from inside a parameter's gesture callback, where the parameter holds its
        listener lock, and the lock-holding program change sets parameters (the other order). The message thread,
        or a holder of stateLock. */
    juce::NamedValueSet provenance() const;

    /** Sets the five provenance members from a snapshot's extra, under stateLock; the history's restore callback.
        Calls nothing else, so it may be called with or without the lock held. Message thread. */
    void restoreProvenance (const juce::NamedValueSet& values);

    /** Marks the sound as INIT (the init flag of the provenance), under stateLock. Message thread. */
    void markInitPatch();

    /** Gives 28 sound parameters new random values inside fixed spans, as one undo step; nothing else changes and
        no patch-change follow-up happens. Message thread (ProcessorRandomise.cpp). */
    void randomisePatch();

    //==================================================================================================================
    // User patches and the library (ProcessorLibrary.cpp)

    /** Saves the current patch as a user preset and makes the file written the current user patch. On a blank name
        or a failed write the outcome says why and the provenance is unchanged. No undo step. Message thread. */
    UserPatches::Written saveUserPatch (const juce::String& name);

    /** Loads a preset file as the current patch inside one undo step; its pack's label becomes packLabel. False
        (provenance unchanged) when the file is not a readable preset. Message thread. */
    bool loadUserPatch (const juce::File& file);

    /** Rescans the presets folder and its packs into library and userPatchFiles. Message thread, or the host's
        thread during construction (a restore on another thread leaves it to the asynchronous update). */
    void refreshLibrary();

    /** Whether name is a factory patch's name, ignoring case. Any thread. */
    static bool isFactoryPatchName (const juce::String& name);

    //==================================================================================================================
    // Long file work on the file worker (ProcessorFileWork.cpp). Message thread.

    /** What a job on the file worker ended with (FileWorker::Outcome). */
    using FileWorkOutcome = FileWorker::Outcome;

    /** Looks at a file on the file worker before it is installed: an outcome without an error lets the install go
        on; one with an error is the refusal, and nothing is written. Must touch nothing of the editor. */
    using PackCheck = std::function<FileWorkOutcome (const juce::File&)>;

    /** Told the outcome on the message thread once the job's work is done and the library updated; never called
        after the processor is gone. */
    using FileWorkDone = std::function<void (const FileWorkOutcome&)>;

    /** Writes every readable user preset into one pack file on the file worker (UserPatches::exportPack); the
        musician may stop it until the file is written. Returns empty when it started; otherwise a whole sentence
        saying why not (another job runs). */
    juce::String exportPackInBackground (const juce::File& file, const mirrow::presets::Manifest& manifest,
                                         FileWorkDone done);

    /** Installs a pack or bank file as a new pack folder on the file worker (UserPatches::installPack), after check
        (when given) let it, then rescans the library; the musician may stop it until the pack's folder takes its
        place. Returns as exportPackInBackground. */
    juce::String installPackInBackground (const juce::File& file, FileWorkDone done, PackCheck check = {});

    /** The one worker for long file work; the editor reads its status for the progress line. */
    FileWorker fileWork { JucePlugin_Name };

    /** Counts the library scans, so that the editor sees a scan made while it was not looking. Message thread. */
    int librarySerial = 0;

    //==================================================================================================================
    // The sky: building, publishing and choosing the played week (ProcessorSky.cpp). Message thread unless noted.

    /** The newest published week, null before the first one. */
    std::shared_ptr<ostvel::Week> currentWeek();
    /** Builds a week from approaches sorted by time, applies the week order and publishes it. */
    void installWeek (std::vector<ostvel::Approach> approaches);
    /** Publishes the current week again from its approaches as read, after a change of the week order. */
    void rebuildWeek();
    /** Sets the week order (re-seeding when the shuffle is newly switched on) and rebuilds the week. */
    void setWeekOrder (bool reverse, bool random);
    /** Plays built-in week index (clamped to 0..29) and leaves any live week; a week that does not parse changes nothing. */
    void loadBuiltInWeek (int index);
    /** Plays a checked week file as the live week; json is the text that was checked and is saved with the project. */
    void installLiveWeek (const ostvel::DatasetCheck& check, const juce::File& file, const juce::String& json);
    /** Plays a checked week file as the live week, keeping the very text that was checked. */
    void installLiveWeek (const ostvel::DatasetCheck& check, const juce::File& file);
    /** Checks a week file and plays it; false, with the reason in the status line, when the check failed. */
    bool playWeekFile (const juce::File& file);
    /** Leaves the live week and asks for the built-in week of the "week" parameter; does nothing while none is live. */
    void useBuiltInWeek();
    juce::String weekTitle();
    juce::String weekDateLabel();
    juce::String liveWeekFile();
    juce::String weekStatus();
    bool isLiveWeek();
    /** Moves the play position to position (a fraction of the week) from the next block on. */
    void setWeekOffset (float position);

    //==================================================================================================================
    // Requests between the threads (ProcessorRequests.cpp)

    /** After a patch was applied: lets the reverb size follow the new voicing and either asks the audio thread for a
        kill fade around the change (Auto Kill on) or for a slow glide to the new level. Message thread. */
    void patchChanged();

    /** Takes the kill that raised killRequest (or controller 120): empties the pressed and latched notes and the
        envelope modulator's notes and arms the kill fade, stamped so that only the voices started before it are
        silenced. Returns true when the fade may release an engaged airlock at its end, which is the case only for a
        kill that no patch change caused. Audio thread; lock-free. */
    bool takeKillRequest() noexcept;

    /** Arms the kill fade as takeKillRequest does, with the given verdict on the airlock; leaves killByPatch alone.
        Audio thread; lock-free. */
    void startKill (bool releasesAirlock) noexcept;

    /** True when a live week plays and a built-in week request no longer names the "week" parameter's value (`current`):
        a request raised before a restore brought the live week back. Message thread, or the audio thread offline. */
    bool isStaleForLiveWeek (int requestedWeek, float current);

    /** Reads the performance switches ("airlock", "bendRange", "mpe", "mpeBend", "hold") from the block's parameters at
        the start of a block. Audio thread. */
    void applyPerformanceSwitches() noexcept;

    //==================================================================================================================
    // The host's view of the parameters (ProcessorHostValues.cpp)

    /** Asks the asynchronous update to tell the host every patch parameter's value again. For changes of many
        parameters that may run on the host's own thread or inside one of its calls, where the plug-in wrapper keeps
        the notifications from the host. Any thread. */
    void requestHostValues();

    /** Sends every patch parameter's present value to the parameter's listeners without changing it, then tells the
        host that the display changed. Message thread: only there does the wrapper pass the values on to the host. */
    void sendHostValues();

    //==================================================================================================================
    // MIDI CC map and controller profiles (ProcessorControllers.cpp)

    /** Binds controller cc (0..127) to the parameter of flat index `index`, first removing the parameter's other
        bind. Nothing for a controller out of range or a negative index. Message thread. */
    void bindController (int cc, int index);

    /** Removes every bind of the parameter of flat index `index`. Any thread; lock-free. */
    void unbindParameter (int index) noexcept;

    /** The lowest controller bound to the parameter of flat index `index`, or -1. */
    int findController (int index) const noexcept;

    /** Chooses controller profile row `row` (clamped to 0..10; 0 = "none"); see CcMap::selectProfile. Message
        thread. */
    void selectControllerProfile (int row);

    /** With no profile active, chooses the profile named in "controller.txt", if it names one. Message thread, or
        the host's thread during construction and restore. */
    void applyDefaultControllerProfile();

    /** The active profile row, 0 = "none". Message thread. */
    int getControllerProfile() const noexcept { return ccMap.profileIndex; }

    /** The flat index of the parameter with this ID, or -1. */
    int parameterIndexOf (const juce::String& id) const noexcept;

    //==================================================================================================================
    // Scala scales (ProcessorScales.cpp)

    /** Parses a Scala file's text and, when it is a usable scale, makes it the tuning: name (empty gives
        "scale.scl") becomes scaleName. Returns false with error set, leaving the tuning as it was, otherwise.
        Message thread, or the host's thread during a restore. */
    bool loadScale (const juce::String& text, const juce::String& name, juce::String& error);

    /** Drops the loaded scale, if any. Message thread, or the host's thread during a restore. */
    void clearScale();

    /** The audio thread's side of the tuning hand-over: when the table changed since seenVersion and the lock is
        free at this moment, copies it into copy, updates seenVersion and returns true. Never waits unless asked to
        (`wait`, rendering offline, where a new table must not land a block late by chance: the lock's holders copy a
        table and wait for nothing): a busy lock leaves copy as it was until the next call. Audio thread; lock-free
        unless waiting, allocates nothing. */
    bool pullScaleTable (scala::TuningTable& copy, int& seenVersion, bool wait = false) noexcept;

    //==================================================================================================================
    /** The tempo the host last reported; 120 until one does. Written by the audio thread. */
    std::atomic<double> hostBpm { 120.0 };

    /** The 116 parameters, state type "SORVANE". */
    juce::AudioProcessorValueTreeState parameters;

    /** Undo and redo of the 109 patch parameters, with the patch provenance. Message thread. */
    History history;

    std::atomic<bool> scopeOn { true };
    std::atomic<bool> mixerFocus { false };
    std::atomic<int> quadFocus { 0 };

    /** Editor flags that outlive the editor window but not the session: the sky chooser is open, the SKY page shows
        the sky order in place of the week ring, the MIDI page shows the temperament picker in place of the bend
        disc. The editor reads them with plain loads and writes them by exchange. Not saved. */
    std::atomic<bool> skyChooserOpen { false };
    std::atomic<bool> ringFlipped { false };
    std::atomic<bool> discFlipped { false };

    /** The patch browser's category filter (a factory category code; empty for all categories). Not saved. Message
        thread. */
    juce::String browserCategory;

    /** Pages that have shown their hint glows in this instance: bit p for page p, bit 7 for no page. Not saved.
        Message thread. */
    std::uint8_t touredPages = 0;

    /** The newest MIDI program change, queued by the audio thread for the message thread; -1 when none. Program
        changes arriving faster than the message thread applies them replace one another here: only the newest is
        applied (applyQueuedProgram), and a program change the host makes meanwhile drops the one queued before it. */
    std::atomic<int> pendingProgram { -1 };

    /** Applies the program queued in pendingProgram, unless a program change was applied from the queue in this turn
        of the message loop: the next turn then applies the newest. However fast program changes come, the loop (with
        an editor open on Linux, the host's own loop) gets back to its other events after each one. Message thread:
        the asynchronous update calls it, and the next turn after a program change. */
    void applyQueuedProgram();

    /** The asynchronous update's steps that serve what blocks asked for, in its order: the airlock's release switched
        off, the learnt controllers' values set (no undo step), and the requested week loaded, the last with stateLock
        held (`inBlock`: served for a block offline, the "week" value read being the block's). The message thread,
        or the audio thread offline inside serveBlockRequests. */
    void releaseAirlockSwitch();
    void applyQueuedValues();
    void serveWeekRequest (bool inBlock);

    /** Whether a block's request waits: an airlock release, a controller's value, a program change or a week. Any
        thread; lock-free. */
    bool blockRequestsWait() const noexcept;

    /** Rendering offline, applies what blocks asked of the message thread (the airlock's release, the learnt
        controllers' values, the newest MIDI program change, the requested week) now, holding the message gate, and
        leaves the rest of the update (telling the host every value, the library, releases) to the message thread's
        poll. Does nothing when no request waits. Audio thread, offline only: it may wait for the gate. */
    void serveBlockRequests();

    /** The on-screen keyboard's state, merged into the MIDI of every block. */
    juce::MidiKeyboardState keyboardState;
    /** The short messages of a block that also holds long ones, for the keyboard to read; room reserved in
        prepareToPlay. Audio thread. */
    juce::MidiBuffer keyboardMidi;
    /** The messages of a bypassed block that end notes; room reserved in prepareToPlay. Audio thread. */
    juce::MidiBuffer bypassMidi;

    std::atomic<bool> skyReverse { false };
    std::atomic<bool> skyRandom { false };
    std::atomic<std::uint32_t> skySeed { 1 };

    /** Guards sourceApproaches: the current week's approaches as read, before the week order. */
    juce::CriticalSection sourceLock;
    std::vector<ostvel::Approach> sourceApproaches;

    /** The loaded Scala file's whole text, its name (empty: no scale) and its description line. Message thread. */
    juce::String scaleText, scaleName, scaleDescription;

    /** The loaded tuning table (all zero without a scale). Message thread. */
    scala::TuningTable scaleTable;

    /** Guards the copy of the tuning table handed to the audio thread: the message thread spins for it, the audio
        thread only ever tries it (pullScaleTable). */
    juce::SpinLock scaleLock;

    /** Whether hover hints are shown, read from "hints.txt" at construction. Message thread. */
    bool hintsOn = true;

    PublishedWeeks publishedWeeks;

    /** Guards the live week's fields and the week status line. */
    juce::CriticalSection liveWeekLock;
    juce::String statusLine, liveTitle, liveMonth, liveStart, liveJson, liveFile;
    /** Under liveWeekLock: the sentence of the last restore for the editor's status line (takeRestoreMessage). */
    juce::String restoreMessage;
    bool liveWeek = false;

    /** Approaches in the current week, for the views. */
    std::atomic<int> approachCount { 0 };
    /** The week loop's phase without the offset, 0..1; advanced by the audio thread. */
    std::atomic<double> orbitPhase { 0.0 };
    /** Fraction of the week added to orbitPhase to give the play position; set by setWeekOffset. */
    std::atomic<float> weekOffset { 0.0f };

    /** The current program. Written under the state lock; read without it, by the host's getCurrentProgram on any
        thread and by the history's snapshot on the message thread while a restore may be under way on the host's. */
    std::atomic<int> program { 0 };
    bool initPatch = false;
    juce::String userPatchName;
    juce::File patchFile;
    juce::String packLabel;

    /** The last library scan, and a copy of its loose presets for the editor. Message thread. */
    mirrow::presets::Contents library;
    std::vector<juce::File> userPatchFiles;

    std::atomic<bool> killRequest { false };
    std::atomic<bool> killByPatch { false };
    std::atomic<bool> airlockReleased { false };
    std::atomic<bool> levelGlide { false };

    /** Held by the state functions and the asynchronous update, so that a host may save or restore on any thread
        without waiting for the message thread. Never taken by the audio thread. A save holds it throughout (it calls
        no one); everywhere else, a restore included, it is held around the processor's own members only, never while
        a parameter is set or the host, a listener or the disk is called: a host may take a parameter's change or a
        display update under a lock of its own, and ask for the state on another thread while it holds that lock. */
    juce::CriticalSection stateLock;
    /** Message-thread work that a restore on another thread leaves to the asynchronous update. */
    std::atomic<bool> refreshLibraryAfterRestore { false }, clearHistoryAfterRestore { false };
    /** The patch provenance of a project restored on another thread, until the asynchronous update applies it.
        Guarded by stateLock. */
    std::optional<juce::NamedValueSet> provenanceAfterRestore;

    /** What a save takes while a patch or a project arrives, since their parameters are set without stateLock: the
        values a program change is setting (a save lays them over the parameters it copies), or the whole state a
        restore is bringing in (a save takes it as it is). Each carries the serial of the change that published it,
        so that only that change withdraws it. Guarded by stateLock. */
    struct ArrivingPatch
    {
        std::uint64_t serial = 0;
        std::vector<UserPatches::PatchValue> values;
    };
    struct ArrivingState
    {
        std::uint64_t serial = 0;
        juce::ValueTree tree;
    };
    std::optional<ArrivingPatch> arrivingPatch;
    std::optional<ArrivingState> arrivingState;
    std::uint64_t arrivalSerial = 0;

    /** Raised when a new patch or voicing starts; the render path takes it and lets the reverb size follow the
        voicing for half a second. */
    std::atomic<bool> reverbSizeFollow { true };

    /** Raised by requestHostValues; the asynchronous update takes it and calls sendHostValues. */
    std::atomic<bool> hostValuesPending { false };

    /** The MIDI CC map, its backup and the active controller profile. */
    CcMap ccMap;

    /** Values from mapped controllers waiting for the message thread, one per flat parameter index; -1 when none. */
    std::vector<std::atomic<float>> pendingValues;

    std::atomic<int> learnTarget { -1 };
    std::atomic<int> pendingWeekIndex { -1 };
    /** The built-in week last loaded, -1 to force a reload; read by the audio thread. */
    std::atomic<int> loadedWeekIndex { 0 };

    /** When the audio thread last started a block. While none runs, the message thread serves the week the "week"
        parameter names itself and shows the views what a block would have (see askForWeek). */
    AudioActivity audioActivity;

    /** Asks the asynchronous update for built-in week (int) weekValue when that week is neither loaded nor asked for
        already; true when it asked (the caller then triggers the update). What the audio thread does with the
        "week" parameter at the start of every block, and the message thread while no block runs. Any thread;
        lock-free. */
    bool askForWeek (float weekValue) noexcept;

    //== The take (ProcessorTake.cpp) =================================================================================
    /** Guards the take slot; the audio thread holds it only to copy the pointer once a block. */
    mutable std::mutex takeMutex;

    /** A copy of the take slot taken under the mutex; null when there is no take. Any thread. */
    std::shared_ptr<const ostvel::VoiceSample> currentTake() const;

    /** Makes the first 30 seconds of an audio file the take and, when its pitch is clear, sets "sampleRoot". Returns
        false and keeps the current take when the file cannot be read or holds nothing audible. Message thread. */
    bool loadTakeFile (const juce::File& file);

    /** Runs the automatic trim again over the whole audio of the current take. Message thread. */
    void retrimTake();

    /** Makes [start, start + length) both the trim and the steady stretch of the current take (at least 128 samples,
        kept inside the audio). Message thread. */
    void setTakeRange (int start, int length);

    /** Drops the take. Message thread. */
    void clearTake();

    /** The current take as WAV base-64 text for the project state; empty without a usable take. The text is made
        once for each take's audio, when the take changes: this copies it. Any thread but the audio thread. */
    juce::String takeAsWav() const;

    /** Restores a take saved in the project state; damaged or missing audio keeps the current take. A take that did
        not come back whole (damaged, or cut at the longest take) puts a sentence saying so on the week's status line
        and returns it (take::notWholeSentence, naming the take as saved in `savedIn`); else returns empty. Message
        thread. */
    juce::String restoreTake (const juce::String& encodedAudio, const juce::String& name, double rate, int trimStart,
                              int trimLength, int steadyStart, int steadyLength,
                              const juce::String& savedIn = "this project");

    /** Turns a FREEZE snapshot (its first `length` samples of `channels` channels, recorded at the processor's
        rate) into the take and, when `lowestNote` >= 0, sets "sampleRoot" to it. False when the snapshot is too
        short or silent. Message thread. */
    bool takeFromSnapshot (const juce::AudioBuffer<float>& snapshot, int length, int channels, int lowestNote);

    /** Turns a finished FREEZE snapshot into the take; false when none is ready or it is too short or silent. Called
        by the editor's timer. Message thread. */
    bool freezeTake();

    /** Swaps a finished take (null for none) into the slot under the mutex and releases the take the audio thread
        retired, after the lock is dropped. Beforehand, under stateLock, makes `savedText` the take's saved text
        (takeAsWav), or the text encoded here, before any lock, when none is given. Message thread (or the host's,
        restoring). */
    void publishTake (std::shared_ptr<const ostvel::VoiceSample> newTake,
                      std::shared_ptr<const juce::String> savedText = nullptr);

    /** The saved text published with the take, or null when it was not made for this take (none, or another
        published since). Takes stateLock around the pointers only. Any thread but the audio thread. */
    std::shared_ptr<const juce::String> savedTextOf (const std::shared_ptr<const ostvel::VoiceSample>& ofTake) const;

    /** The take's WAV base-64 text: its saved text, or encoded now when it has none (published a moment ago). */
    juce::String takeAsWav (const std::shared_ptr<const ostvel::VoiceSample>& ofTake) const;

    /** Releases the take the audio thread let go of, if any, outside the lock. Message thread (the asynchronous
        update and publishTake call it). */
    void releaseRetiredTake();

    //==================================================================================================================
    // Render path (ProcessorRender.cpp, ProcessorVoiceSettings.cpp)

    /** The host play head's values for one block; tempo-following stages read them. */
    struct BlockTiming
    {
        int numSamples = 0;       ///< the samples of the part of the block being played (offline, a block may be cut)
        int blockSamples = 0;     ///< the samples of the whole block
        bool endsBlock = true;    ///< whether the part ends the block
        double bpm = 120.0;       ///< the host's tempo, or 120 when it reports none (or a useless one)
        double beatsPerBar = 4.0; ///< 4 x numerator / denominator, or 4
        double ppq = 0.0;         ///< song position in quarter notes when ppqValid
        bool ppqValid = false;
        bool isPlaying = false;
        double orbitBars = 8.0;   ///< week loop length in bars

        /** The transport counts as running when the host reports both a position and its playing flag. */
        bool transportRunning() const noexcept { return ppqValid && isPlaying; }
    };

    /** Values the voice settings read for the later steps of a block. */
    struct BlockVoiceSettings
    {
        int interval = 1;         ///< "interval" index, 0..4
        float pairLevel = 1.0f;   ///< 0 when muted, else modulated "pair"
        float waveLevel = 1.0f;   ///< 0 when muted, else modulated "waveLevel"
        float noiseLevel = 0.0f;  ///< 0 when muted, else modulated "crackle"
        float noiseTone = 0.55f, noiseRelease = 0.35f, noiseDensity = 0.4f;
        float absorb = 0.35f, level = 0.0f;
        engine::VoicingEdits edits;
    };

    /** The nine waves, built once for the module and shared read-only. */
    const std::array<engine::WaveTable, engine::numWaves>& wavetables;

    /** The voice engine and the voicing its voices ramp toward. Audio thread after prepare. */
    engine::Synth synth;
    engine::Voicing liveVoicing;

    /** This block's parameter values (raw and modulated) and play-head values. Audio thread. */
    BlockParameters blockParameters;
    BlockTiming timing;
    BlockVoiceSettings voiceSettings;

    /** The audio thread's own reference to the take, held from one block to the next and read by every step of a
        block. It is only ever replaced under takeMutex, where the reference it held moves to retiredTake: the audio
        thread never drops the last reference to a take. */
    std::shared_ptr<const ostvel::VoiceSample> takeForAudio;

    /** The rate prepare was given, or 48000 when it was not usable. */
    double renderRate = 48000.0;

    /** Transit: steps run, the wave it started from (-1 when not running), whether it ran in the last block and the
        song time it started at. */
    double transitPhase = 0.0;
    int transitStartWave = -1;
    bool transitRunning = false;
    double transitStartSeconds = 0.0;

    /** The take's place in its bar loop while take sync runs (0..1). */
    double takeLoopPhase = 0.0;

    /** The audio thread's copy of the Scala table and the version it was taken at. */
    scala::TuningTable scalaAudioCopy;
    int scalaSeenVersion = 0;

    //==================================================================================================================
    // The output chain after the voices (ProcessorOutputChain.cpp). Audio thread after prepare.

    engine::NoiseCloud noiseCloud;
    engine::StateVariableFilter lowCutA, lowCutB;
    engine::CaptureRing capture; ///< FREEZE: the editor raises capture.freezeRequest, freezeTake takes the snapshot
    engine::RetrogradeBuffers retrograde;
    engine::RhythmGate rhythmGate;
    engine::Moonbounce moonbounce;
    engine::Space space;
    engine::TemperatureFilters temperatureFilters;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> temperatureRamp, tempLfoRamp;
    double tempLfoPhase = 0.0;
    bool tempWasRunning = false;
    float heldReverbSize = 0.0f;
    int reverbSizeBlocks = 0;
    int spaceChunk = 16;

    /** The Moonbounce settings at the tempo, the feedback and mix modulated or raw. Audio thread for the render,
        any thread for the raw settings. */
    engine::MoonbounceSettings moonbounceSettings (double bpm, bool modulated) const noexcept;

    /** The output tremolo: its phase (0..1) and the depth of the previous block. */
    double tremoloPhase = 0.0;
    float tremoloDepth = 0.0f;

    /** The kill fade: stage (0 none, 1 fading out over 8 ms, 2 fading in over 30 ms), its gain, the synth's age
        counter when the kill began, and whether its end silences the voices started before it and releases an
        engaged airlock. Armed by takeKillRequest (the KILL button, a patch change, controller 120). */
    int killStage = 0;
    float killGain = 1.0f;
    std::uint64_t killStamp = 0;
    bool killSilencesOlder = false;
    bool killReleasesAirlock = false;

    /** The output level in dB: reached, at the start of the block, and its step per sample (12 dB a second while a
        level glide runs, 1200 otherwise); levelReset (raised by prepare) makes the next block jump to the level.
        outputPeak is the largest absolute output sample of the last block, before the level. */
    float levelNow = 0.0f, levelStart = 0.0f, levelStep = 0.0f;
    bool levelReset = true;
    bool wasGliding = false;
    float outputPeak = 0.0f;

    /** What the views show, published every block. */
    Readout readout;

    //==================================================================================================================
    // MIDI, the modulation slots and the sky's steering of the voicing (ProcessorMidi.cpp, ProcessorModulation.cpp,
    // ProcessorWeekPosition.cpp). Audio thread after prepare unless noted.

    /** The raw value of the parameter with this ID plus the offsets of the modulation slots on it, clamped to the
        range of the last matching slot; the raw value when no slot matches, 0 for an unknown ID. Any thread: the
        views call it for their displays (they may see a slot in the middle of its rebuild). */
    float modulatedValue (const juce::String& id) const noexcept;
    /** The same for the parameter at this flat index (`params::parameterIndex`), for callers that look the index up
        once; 0 for an index out of range. */
    float modulatedValue (int index) const noexcept;

    /** Keys down (or held back by the sustain pedal), notes latched by "hold", notes released under the pedal. */
    engine::NoteSet notesDown, heldNotes, sustainedNotes;

    /** Notes released under the pedal on each MPE member channel (1..16; entry 0 unused: channel 1, and every channel
        without MPE or in mono, use sustainedNotes). A repeated note on a new channel must not take the pedal's hold
        off the voice the old channel left sounding. */
    std::array<engine::NoteSet, 17> memberSustained {};
    /** The MIDI channel (1..16) each voice's note came on, whether MPE was on or not: a note started before MPE was
        switched on is released by its own channel's note-off after it. */
    std::array<int, engine::numVoices> voiceMidiChannels {};
    bool holdOn = false;
    bool sustainPedal = false;

    /** The eight modulation slots (LFO 1..4, pressure, mod wheel, envelope, MPE slide) and their modulators. */
    engine::ModSlots modSlots;
    engine::Modulators modulators;

    /** The week the audio thread plays (null before the first adoption); kept alive by publishedWeeks. */
    const ostvel::Week* playedWeek = nullptr;

    /** The week's rhythm profile over the loop, one value per sixteenth step, and what it was built for. Its
        capacity is reserved for the longest loop in prepare. */
    std::vector<float> orbitProfile;
    const ostvel::Week* profileWeek = nullptr;
    double profileBars = 0.0;

    /** The play position in the week and the sky meters the views show (weekPosition, passingIndex, shownPull,
        shownSpeed, shownMass, shownCorona). */
    engine::WeekPosition skyPosition;

    /** A copy of the shown pull for the LFO and temperature sky sync. */
    float skyNearness = 0.0f;

    /** The smoothed sky features that steer the anchors, the noise cloud and the sky sync. */
    engine::SkyFeatures skyFeatures;

private:
    /** Applies a program: names it, sets its values, tells the host (see setCurrentProgram). The thread the program
        change came on. */
    void applyProgram (int index);

    /** Whether a program change from the queue was applied in this turn of the message loop; cleared at the next
        turn. Message thread. */
    bool queuedProgramThisTurn = false;
    boundary::NextLoopTurn programTurn { [this]
    {
        queuedProgramThisTurn = false;
        applyQueuedProgram();
    } };

    /** Starts copying an older product's presets on the file worker when there are any to copy; the library is
        rescanned when it ends (ProcessorFileWork.cpp). Message thread, during construction. */
    void startMigration();

    /** Sets "sampleRoot" to a note as one host-notified change gesture. */
    void setSampleRoot (int note);

    std::shared_ptr<const ostvel::VoiceSample> take;
    /** The take the audio thread stopped playing, waiting for the message thread to release it. Guarded by
        takeMutex. */
    std::shared_ptr<const ostvel::VoiceSample> retiredTake;
    /** The current take's saved text and the take it was made for, watched without keeping it alive; a save copies
        the text. Guarded by stateLock, held only to copy or swap the pointers; replaced by publishTake. */
    std::weak_ptr<const ostvel::VoiceSample> savedTextTake;
    std::shared_ptr<const juce::String> savedTakeText;
    scala::TuningTable sharedScale;
    std::atomic<int> scaleVersion { 0 };

    void shareScaleTable();

    // The parts of a restore kept apart from the rest (ProcessorState.cpp): the controller profile and its backup
    // after the project's own binds, and the week, live or built-in (true when a live week came back).
    // restoreControllers takes stateLock itself around the map; restoreLiveWeek is called with it held.
    void restoreControllers (const juce::ValueTree& tree);
    bool restoreLiveWeek (const juce::ValueTree& tree);

    // The other parts of a restore, in the order it takes them: the view choices, the scale and the sky's order; the
    // parameter values (with the defaults older projects lack), the tree then carrying exactly the values held; the
    // project's own controller binds; the program and the provenance of its sound.
    void restoreViewState (const juce::ValueTree& tree);
    void restoreParameterValues (juce::ValueTree& tree);
    void restoreMidiMap (const juce::ValueTree& savedMap, bool messageThread);
    void restoreProgram (const juce::ValueTree& tree, bool messageThread);

    // The parts of a save, each setting its keys on the tree it writes; called with stateLock held.
    void writeViewState (juce::ValueTree& tree) const;
    void writeLiveWeek (juce::ValueTree& tree) const;
    void writeTake (juce::ValueTree& tree) const;

    // The steps of one block (ProcessorRender.cpp, ProcessorVoiceSettings.cpp).
    void requestWeek();
    /** Reads the play head for a part of numSamples samples that starts `offset` samples into the block. */
    void readPlayHead (int offset, int numSamples) noexcept;
    /** One part of a block: the block's steps, then the voices between the part's MIDI events and the output chain
        over samples start to end of the block; `next` moves past the events the part handled. Offline, the part
        first handles the events at its start up to the last that hands work over, and serves what they asked. */
    void renderPart (juce::AudioBuffer<float>& block, int start, int end, juce::MidiBufferIterator& next,
                     juce::MidiBufferIterator last, bool offline);
    void renderVoices (juce::AudioBuffer<float>& part, int start, int blockSamples, juce::MidiBufferIterator& next,
                       juce::MidiBufferIterator last) noexcept;
    /** Where the part from `start` ends offline: at the first later event inside the block that hands work over to
        the message thread (handsOver), or at the block's end. */
    int partEnd (juce::MidiBufferIterator from, juce::MidiBufferIterator last, int start, int numSamples) const noexcept;
    /** Whether this MIDI event hands work over to the message thread when handled: a program change, or a value
        for a parameter a controller is bound to. */
    bool handsOver (const juce::uint8* data, int numBytes) const noexcept;
    /** Makes the published take the block's take (takeForAudio) and the synth's, under takeMutex, retiring the one
        it replaces. Audio thread, once a block. */
    void adoptTake() noexcept;
    /** Lets the on-screen keyboard read the block's notes and adds the notes played on it to the block, without
        copying a long message to the heap. Audio thread. */
    void updateKeyboard (juce::MidiBuffer& midi, int numSamples) noexcept;
    void applyVoiceSettings() noexcept;
    void updateTransit() noexcept;
    void updateTuning() noexcept;
    void updateTakeSync() noexcept;
    engine::Voicing blendedTarget() noexcept;
    void updateLiveVoicing (engine::Voicing target) noexcept;
    void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void prepareOutputChain (double rate, int largestBlock);
    void runOutputChain (juce::AudioBuffer<float>& buffer) noexcept;

    // The stages of the output chain that live in the render block (ProcessorOutputLevel.cpp, ProcessorReadout.cpp).
    void setLevelTarget() noexcept;
    void applyTremolo (juce::AudioBuffer<float>& buffer) noexcept;
    void runKillFade (juce::AudioBuffer<float>& buffer) noexcept;
    void resetAfterKill() noexcept;
    void applyOutputLevel (juce::AudioBuffer<float>& buffer) noexcept;
    void tapScope (const juce::AudioBuffer<float>& buffer) noexcept;
    void measureFundamental() noexcept;
    void readMeters (int numSamples) noexcept;
    void publishEndOfBlock() noexcept;

    // MIDI (ProcessorMidi.cpp), modulation (ProcessorModulation.cpp) and the week position (ProcessorWeekPosition.cpp).
    void clearNoteSets() noexcept;
    void publishHeldNotes() noexcept;
    void releaseLatchedNotes() noexcept;
    void handleNoteOn (int note, int velocity, int member, int channel) noexcept;
    void handleNoteOff (int note, int member) noexcept;
    /** Releases note n: every voice of it on channel 1, without MPE or in mono; on an MPE member channel only that
        channel's voices, and the voices of the note that channel started while MPE was off. */
    void releaseNote (int note, int member) noexcept;
    /** The set a note released under the pedal on this member channel waits in. */
    engine::NoteSet& sustainedSet (int member) noexcept;
    void handleController (int controller, int value, int member) noexcept;
    void killFromController() noexcept;
    void rebuildModulation() noexcept;
    void prepareWeekPosition() noexcept;
    void updateWeekPosition() noexcept;

    // Where the asynchronous update hands a week request to the week loader and lets go of the weeks the audio
    // thread no longer plays (ProcessorSky.cpp).
    void loadRequestedWeek (int index);
    void releaseUnusedWeeks();

    // While no audio block runs, the message thread asks for the week itself and derives the passing approach and
    // the sky meters of the week it published (ProcessorSky.cpp).
    void askForWeekWhileQuiet();
    void showWeekWhileQuiet();
    /** Polls for the hand-overs of the audio thread (requestHandOver) about 60 times a second; built before the week's
        watch, which raises it, and gone after it. */
    boundary::HandOverPoll handOvers { [this] { handleAsyncUpdate(); } };
    WeekWatch weekWatch { parameters, *this, handOvers };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneProcessor)
};
} // namespace sorvane
