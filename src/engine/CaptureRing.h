#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace sorvane::engine
{
/** The FREEZE capture: a ring holding the last sixteen seconds of the output, unrolled into a snapshot, oldest sample
    first, when the message thread asks for one.

    The snapshot changes hands through one atomic state word. The audio thread claims it (idle or ready -> writing),
    fills it and publishes it (ready); the message thread claims a ready snapshot (ready -> reading) and gives it back
    (idle) when it has copied it. A request that arrives while the message thread is reading waits for the next block,
    so a snapshot is never rewritten under a reader. */
struct CaptureRing
{
    /** Who holds the snapshot. */
    enum SnapshotState : int
    {
        snapshotIdle = 0,
        snapshotWriting = 1,
        snapshotReady = 2,
        snapshotReading = 3
    };

    juce::AudioBuffer<float> ring;     ///< two channels of capacity() samples
    int writeIndex = 0;
    bool wrapped = false;              ///< the ring has been filled once
    std::atomic<bool> freezeRequest { false };

    juce::AudioBuffer<float> snapshot; ///< two channels of capacity() samples
    int snapshotLength = 0;
    int snapshotChannels = 1;
    int snapshotRoot = -1; ///< the lowest note when the snapshot was made (-1 none): it travels with the audio
    std::atomic<int> snapshotState { snapshotIdle };

    int lowestNote = -1;      ///< the lowest note started since the last 16-second gap between note starts; audio thread
    int lowestNoteWindow = 0; ///< samples left in that window
    double sampleRate = 48000.0;

    /** Sizes the ring and the snapshot for 16 s + 1 sample at the rate (reallocating only when that size changes),
        zeroes them, empties the capture and clears both flags. Waits for a message-thread reader to give the snapshot
        back first. Not the audio thread. */
    void prepare (double rate);

    /** The ring's size in samples. */
    int capacity() const noexcept { return ring.getNumSamples(); }

    /** Raises the FREEZE request. Message thread. */
    void requestFreeze() noexcept { freezeRequest.store (true); }

    /** True when a finished snapshot waits to be taken. Any thread. */
    bool isSnapshotReady() const noexcept { return snapshotState.load() == snapshotReady; }

    /** Appends the block to the ring (right may be null: the ring's right channel then gets silence), counts down the
        lowest-note window, and serves a pending FREEZE request. numChannels is the output's channel count. Audio
        thread. */
    void capture (const float* left, const float* right, int numSamples, int numChannels) noexcept;

    /** Notes a new note for the snapshot's root: it becomes the lowest note when the window has run out or it lies
        below the lowest one; the window then restarts at 16 s. Audio thread. */
    void noteStarted (int note) noexcept;

    /** What takeSnapshot copied. */
    struct Taken
    {
        int length = 0;   ///< samples copied (0: no snapshot was ready)
        int channels = 0; ///< 1 or 2
        int root = -1;    ///< the snapshot's lowest note, -1 none
    };

    /** Takes a ready snapshot: copies its channels and length into dest (resized to fit) and gives the snapshot back.
        Returns a zero length when none was ready. Message thread (allocates). */
    Taken takeSnapshot (juce::AudioBuffer<float>& dest);

    /** Claims a ready snapshot for reading in place; true on success, after which releaseSnapshot must follow.
        Message thread. */
    bool claimSnapshot() noexcept;

    /** Gives a claimed snapshot back. Message thread. */
    void releaseSnapshot() noexcept;
};
} // namespace sorvane::engine
