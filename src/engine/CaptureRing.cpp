/*
 * Keeps a rolling record of the output and hands a time-ordered copy of it to another thread
 * without a lock. prepare sizes both buffers first; capture then appends each block and, when a
 * freeze was requested, unrolls the ring into the snapshot. The snapshot's plain fields rely on
 * snapshotState: a path must first move it to writing or reading before it touches them.
 */
#include "engine/CaptureRing.h"

#include "engine/Sanitise.h"

#include <algorithm>
#include <thread>

namespace sorvane::engine
{
void CaptureRing::prepare (double rate)
{
    sampleRate = safeRate (rate);
    const auto size = static_cast<int> (16.0 * sampleRate) + 1;

    // A reader on another thread finishes its copy before the snapshot may change size.
    for (;;)
    {
        auto state = snapshotState.load();
        if (state != snapshotReading && snapshotState.compare_exchange_weak (state, snapshotWriting))
            break;
        std::this_thread::yield();
    }

    // The state word guards only the snapshot, so capture must not run while the ring is being
    // resized.
    ring.setSize (2, size, false, false, true);
    snapshot.setSize (2, size, false, false, true);
    ring.clear();
    snapshot.clear();
    writeIndex = 0;
    wrapped = false;
    snapshotLength = 0;
    snapshotChannels = 1;
    snapshotRoot = -1;
    lowestNote = -1;
    lowestNoteWindow = 0;
    freezeRequest.exchange (false);
    snapshotState.exchange (snapshotIdle);
}

void CaptureRing::capture (const float* left, const float* right, int numSamples, int numChannels) noexcept
{
    const auto w = capacity();
    if (w <= 0 || numSamples < 0)
        return;

    if (left != nullptr)
    {
        auto* ringL = ring.getWritePointer (0);
        auto* ringR = ring.getWritePointer (1);
        // With 768001 samples and writeIndex at 768000, a 512-sample block splits into a run of 1
        // and, after the wrap to 0, a run of 511.
        for (int done = 0; done < numSamples;)
        {
            // Copy in runs up to the end of the ring rather than testing the index every sample.
            const auto run = std::min (numSamples - done, w - writeIndex);
            std::copy (left + done, left + done + run, ringL + writeIndex);
            if (right != nullptr)
                std::copy (right + done, right + done + run, ringR + writeIndex);
            else
                std::fill (ringR + writeIndex, ringR + writeIndex + run, 0.0f);
            done += run;
            writeIndex += run;
            if (writeIndex >= w)
            {
                writeIndex = 0;
                wrapped = true;
            }
        }
    }

    lowestNoteWindow = std::max (0, lowestNoteWindow - numSamples);

    // Reading and clearing in one step keeps a request raised just afterwards pending for the next
    // block.
    if (! freezeRequest.exchange (false))
        return;

    auto state = snapshotState.load();
    if (state == snapshotReading || ! snapshotState.compare_exchange_strong (state, snapshotWriting))
    {
        // The message thread is copying the last snapshot: serve this request at the next block instead.
        freezeRequest.store (true);
        return;
    }

    // Once wrapped, the oldest sample sits at writeIndex: with w = 10 and writeIndex = 3, the
    // first copy takes 3..9 and the second 0..2. Before that, the data starts at 0 and the second
    // copy is empty.
    const auto count = wrapped ? w : writeIndex;
    const auto start = wrapped ? writeIndex : 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* src = ring.getReadPointer (ch);
        auto* dst = snapshot.getWritePointer (ch);
        const auto firstRun = std::min (count, w - start);
        std::copy (src + start, src + start + firstRun, dst);
        std::copy (src, src + (count - firstRun), dst + firstRun);
        std::fill (dst + count, dst + w, 0.0f);
    }
    snapshotLength = count;
    snapshotChannels = std::clamp (numChannels, 1, 2);
    snapshotRoot = lowestNote;
    // Stored last, so a thread that sees ready also sees the samples and fields written above.
    snapshotState.store (snapshotReady);
}

void CaptureRing::noteStarted (int note) noexcept
{
    // An expired window does not clear lowestNote; it only lets the next start replace it, even
    // with a higher note.
    if (lowestNoteWindow <= 0 || lowestNote < 0 || note < lowestNote)
        lowestNote = note;
    lowestNoteWindow = static_cast<int> (16.0 * sampleRate);
}

bool CaptureRing::claimSnapshot() noexcept
{
    auto expected = static_cast<int> (snapshotReady);
    return snapshotState.compare_exchange_strong (expected, snapshotReading);
}

void CaptureRing::releaseSnapshot() noexcept
{
    snapshotState.store (snapshotIdle);
}

CaptureRing::Taken CaptureRing::takeSnapshot (juce::AudioBuffer<float>& dest)
{
    if (! claimSnapshot())
        return {};

    Taken taken;
    taken.length = std::clamp (snapshotLength, 0, snapshot.getNumSamples());
    taken.channels = std::clamp (snapshotChannels, 1, std::max (1, snapshot.getNumChannels()));
    taken.root = snapshotRoot;
    dest.setSize (taken.channels, taken.length, false, false, true);
    for (int ch = 0; ch < taken.channels; ++ch)
        dest.copyFrom (ch, 0, snapshot, ch, 0, taken.length);

    // Released only after the copy, since capture may overwrite the snapshot from here on.
    releaseSnapshot();
    return taken;
}
} // namespace sorvane::engine
