#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <ctime>
#include <optional>

#include <sys/types.h>

namespace sorvane::platform
{
/** The hidden name a safe write gives the file it fills before that file takes its target's place (writeFileSafely):
    ".saving-", then the writing process's id (8 hex digits), "-", the time that process started (16 hex digits, in
    the system's clock ticks since it booted), "-" and a random tag (8 hex digits). A write cut off halfway (the
    process killed, the machine off) leaves such a file; the name says whose it was, so a later sweep can tell one
    that nobody writes any more from one another running instrument is still writing. Any thread. */
juce::String hiddenWriteName (juce::Random& random);

/** When a running process started, in the system's clock ticks since it booted (as hiddenWriteName writes it); none
    when no process of that id runs or its start cannot be read. */
std::optional<std::uint64_t> processStartTime (pid_t id);

/** What a folder entry's name and kind make it, for a sweep. */
enum class Leftover
{
    notOurs, ///< not a name a safe write gives, or not an ordinary file (a link, a folder, a pipe): never touched
    live,    ///< written by a process that still runs, or too recently to tell: kept
    stale    ///< ours, and its writer is gone: removed
};

/** Judges one entry. name: its name; info: its own status (lstat, a link is not followed); now: the present time.
    A name of hiddenWriteName's pattern is stale when no process of its id runs, or the one that does started at
    another time (its id was given again); the process that asks keeps its own. A start of 0 says the writer could not
    read its own, and is kept while a process of its id runs. The older name (".saving-" and 12 hex digits, which said
    nothing of its writer) is stale once unchanged for an hour: no write takes that long. */
Leftover judgeLeftover (const juce::String& name, bool ordinaryFile, std::time_t modified, std::time_t now);

/** Removes the stale leftovers of safe writes directly in folder (not in its subfolders) and returns how many. Only
    ordinary files whose name is exactly of the safe write's pattern are looked at; everything else, a link above
    all, stays as it is and no link is followed. A folder that cannot be listed is passed over. Any thread. */
int sweepLeftoverWrites (const juce::File& folder);
} // namespace sorvane::platform
