#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace sorvane
{
/** Undo and redo of whole-patch snapshots. Watches the 109 patch parameters and records the state before every
    completed user gesture that changed something; programmatic changes of many parameters are one step through a
    Transaction. Keeps at most 64 steps. Message thread only: calls from any other thread are ignored. */
class History : public juce::AudioProcessorParameter::Listener
{
public:
    /** How many steps the undo and redo stacks hold together. */
    static constexpr size_t maxSteps = 64;

    /** The watched parameters' normalised values in watch order, plus whatever the provider adds. */
    struct Snapshot
    {
        std::vector<float> values;
        juce::NamedValueSet extra;
    };

    /** Records the state before a programmatic change as one undo step and makes the history ignore the gestures
        fired until it ends. A change of the whole patch (INIT, a patch loaded) is also told to the host as one
        gesture: every watched parameter's gesture begins here and ends with the transaction, the values inside, so
        that a host recording automation by touch or latch takes the patch whole (undo and redo do the same). A
        program change is one gesture of its own, on the host's program parameter, and randomise one of the
        parameters it draws: they ask for none. Message thread. */
    class Transaction
    {
    public:
        enum class Gesture
        {
            wholePatch, ///< the watched parameters' gestures around the change
            none        ///< no gestures: the change is told as a gesture of its own
        };

        explicit Transaction (History& historyToUse, Gesture gesture = Gesture::wholePatch);
        ~Transaction();

    private:
        History& history;
        const bool gestured;
        JUCE_DECLARE_NON_COPYABLE (Transaction)
    };

    History() = default;
    ~History() override;

    /** Watches the tree's patch parameters (patch-list order; IDs the tree lacks are skipped). Call once. */
    void attach (juce::AudioProcessorValueTreeState& tree);

    /** The present state: every watched value, plus provider() when set. */
    Snapshot snapshot() const;

    /** Records the present state as an undo step unless it equals the newest one. Message thread. */
    void checkpoint();

    /** Appends an undo step, drops the oldest past 64, empties the redo stack. */
    void push (Snapshot&& snapshot);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** Moves the newest snapshot of from to the present and the present onto to: step (undoStack, redoStack) is
        undo, step (redoStack, undoStack) redo. Message thread. */
    void step (std::vector<Snapshot>& from, std::vector<Snapshot>& to);

    /** undo() and redo() are the two uses of step. */
    void undo() { step (undoStack, redoStack); }
    void redo() { step (redoStack, undoStack); }

    /** Empties both stacks. */
    void clear();

    std::function<juce::NamedValueSet()> provider;
    std::function<void (const juce::NamedValueSet&)> restore;
    std::function<void()> onChange;

    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::vector<juce::RangedAudioParameter*> watched;
    std::vector<Snapshot> undoStack;
    std::vector<Snapshot> redoStack;
    Snapshot pendingBefore;
    int gestureDepth = 0;
    int suspendCount = 0;
    bool restoring = false;

private:
    /** Begins or ends the change gesture of every watched parameter, on the message thread only (elsewhere the host
        hears of no gesture). */
    void wholePatchGesture (bool starting);

    static bool onMessageThread();
    static bool sameValues (const Snapshot& a, const Snapshot& b);

    JUCE_DECLARE_NON_COPYABLE (History)
};
} // namespace sorvane
