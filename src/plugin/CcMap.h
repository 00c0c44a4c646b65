#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

namespace sorvane
{
/** The MIDI CC map: which parameter each of the 128 controllers moves, named by its flat parameter index (-1 for
    none). A parameter is bound to at most one controller. The slots are read by the audio thread for every
    controller message and written one at a time, by atomic exchange, by the message thread (and by the audio thread
    when it learns a controller). `backup` and `profileIndex` belong to the message thread (and to the host's thread
    while it restores a project). */
struct CcMap
{
    /** The number of MIDI controllers. */
    static constexpr int numControllers = 128;

    /** Slot c holds the flat index of the parameter bound to controller c, or -1. */
    std::array<std::atomic<int>, numControllers> slots {};

    /** The slots as they were when a profile was chosen while none was active; meaningful only while a profile is
        active. */
    std::array<int, numControllers> backup {};

    /** The active controller profile row, 0 = "none". */
    int profileIndex = 0;

    /** Stores -1 into every slot. Any thread; lock-free. */
    void clear() noexcept;

    /** The parameter bound to controller cc, or -1 (also for cc outside 0..127). Any thread; lock-free. */
    int boundTo (int cc) const noexcept;

    /** Every slot that holds index becomes -1. Any thread; lock-free, allocates nothing. */
    void unbind (int index) noexcept;

    /** Binds controller cc to index after unbinding index from any other controller. Nothing when cc is outside
        0..127 or index is negative. Any thread; lock-free. */
    void bind (int cc, int index) noexcept;

    /** The lowest controller bound to index, or -1. Any thread. */
    int findController (int index) const noexcept;

    /** Chooses profile row `row` (clamped to 0..10). Leaving "none" keeps a copy of the slots in `backup`; leaving a
        profile first puts that copy back. Then the row's binds are made, each parameter looked up by `indexOf`
        (a flat index, or -1 to skip the bind). Nothing happens when the row is already active. Message thread. */
    void selectProfile (int row, const std::function<int (const juce::String&)>& indexOf);
};
} // namespace sorvane
