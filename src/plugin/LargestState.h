#pragma once

#include "platform/Base64Block.h"
#include "platform/StandaloneSettings.h"
#include "platform/TakeLimits.h"
#include "sky/Dataset.h"

#include <algorithm>

namespace sorvane
{
/** The largest WAV a take is saved as (platform/TakeLimits.h). */
inline constexpr juce::int64 largestTakeWavBytes = (juce::int64) take::longestSavedWavBytes;

/** The most bytes one byte of a text kept in the state (the week's feed) takes in the state's XML: a quote is
    written as "&quot;". */
inline constexpr juce::int64 mostStateBytesPerTextByte = 6;

/** Room in the state for all but the take and the week: the parameters, the MIDI maps, the names and paths of the
    patch and the files, and a Scala scale (a file of at most 256 KiB, every byte escaped). */
inline constexpr juce::int64 stateBytesBesideTakeAndWeek = juce::int64 (16) << 20;

/** The largest state the processor writes: the framework's binary XML header and the state's XML, which holds the
    take's WAV as base-64 text and the week it plays (a week file's bytes, or a saved week no longer than one, each
    written as at most mostStateBytesPerTextByte). */
inline constexpr juce::int64 largestStateBytes = 8 + base64BlockChars (largestTakeWavBytes)
                                                 + ostvel::maximumDatasetBytes * mostStateBytesPerTextByte
                                                 + stateBytesBesideTakeAndWeek;

/** The largest settings file the Standalone reads: one holding the largest state it writes, and never less than
    every earlier build read. What the Standalone writes it always reads back. */
inline constexpr juce::int64 standaloneSettingsLimit =
    std::max (standalone::settingsLimitFloor, standalone::settingsBytesHolding (largestStateBytes));
} // namespace sorvane
