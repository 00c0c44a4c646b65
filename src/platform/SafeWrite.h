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
    With Durability::later nothing is synced to the disk: the caller writes many files into a folder that nothing
    lists yet and then pays for them all at once with syncFileSystem before the folder takes its place. Such a
    folder is the caller's own, so it is not swept of cut-off writes (as every other folder written to is) either.

    Message thread, the thread that constructs the processor, or the file worker (file access). */
enum class Durability
{
    now,  ///< the file and its folder reach the disk before the call returns
    later ///< the caller syncs (syncFileSystem, syncFolder)
};
juce::String writeFileSafely (const juce::File& target, const void* data, std::size_t size,
                              Durability durability = Durability::now);

/** writeFileSafely for text: UTF-8 without a byte-order mark, every line end written as CR LF. */
juce::String writeTextSafely (const juce::File& target, const juce::String& text,
                              Durability durability = Durability::now);

/** Writes everything the file system holding folder has not yet written to the disk, and waits for it (one sync for
    a whole folder of files written with Durability::later). Empty when it was written; otherwise a whole sentence
    saying why not (a full disk or a disk error found only now). */
juce::String syncFileSystem (const juce::File& folder);

/** Makes the names in folder (a file renamed into it) reach the disk. Empty when done, else a whole sentence. */
juce::String syncFolder (const juce::File& folder);

/** A whole sentence for a failed file operation's errno ("The disk is full."). */
juce::String writeFaultSentence (int error);

/** What was not written and why, as one sentence: "The patch could not be saved" and "The disk is full." give "The
    patch could not be saved: the disk is full.". */
juce::String notWrittenSentence (const juce::String& whatFailed, const juce::String& why);
} // namespace sorvane
