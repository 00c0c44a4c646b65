#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace sorvane
{
/** Replaces the whole of target with bytes, or leaves it exactly as it was. The bytes go to a new hidden file beside
    the target, every write is checked and the file's size read back from the disk before it takes the target's place
    by a rename, so a full disk, a quota, a file-size limit or a read-only folder never leaves a cut-off file behind.
    Missing folders above the target are created. A target that is a link is written through, at the file the link
    names; one that is a folder, a pipe or a device is refused. A new file gets the usual permissions, a replaced one
    keeps its own.

    Returns empty on success; otherwise a whole sentence that says why nothing was written, such as "The disk is full."
    Message thread, or the thread that constructs the processor (file access). */
juce::String writeFileSafely (const juce::File& target, const void* data, std::size_t size);

/** writeFileSafely for text: UTF-8 without a byte-order mark, every line end written as CR LF. */
juce::String writeTextSafely (const juce::File& target, const juce::String& text);

/** A whole sentence for a failed file operation's errno ("The disk is full."). */
juce::String writeFaultSentence (int error);

/** What was not written and why, as one sentence: "The patch could not be saved" and "The disk is full." give "The
    patch could not be saved: the disk is full.". */
juce::String notWrittenSentence (const juce::String& whatFailed, const juce::String& why);
} // namespace sorvane
