#pragma once

#include <cstdint>

namespace sorvane::take
{
/** The longest stretch of audio a take keeps, in seconds: a dropped file's first thirty seconds, and a project's
    saved take no more. */
inline constexpr double longestSeconds = 30.0;

/** The highest sample rate a take keeps, in Hz: the highest rate of the recording formats a musician records at (DXD
    and the interfaces' 384 kHz), and the highest the framework's FLAC writer offers. A source at a higher rate is
    refused: 768 kHz would double the largest take's memory, its decoding and its text in every saved project. */
inline constexpr double highestSampleRate = 384000.0;

/** The channels a take keeps: two for a stereo source, else one, the mean of the source's channels. */
inline constexpr int keptChannels = 2;

/** The most samples a second a take's source may hold over all its channels, which is what its decoding costs:
    stereo at the highest rate. More channels are read at lower rates (8 at 96 kHz, 16 at 48 kHz); a source beyond
    it is refused, so no header can make a small file decode into more work than the largest real take. */
inline constexpr double mostSourceSamplesPerSecond = keptChannels * highestSampleRate;

/** The frames of the longest take at `rate` (whole frames of longestSeconds). */
constexpr std::int64_t longestFrames (double rate) noexcept
{
    return (std::int64_t) (longestSeconds * rate);
}

/** The bits of each sample of the WAV a take is saved as. */
inline constexpr int savedSampleBits = 16;

/** The bytes a saved take's WAV file holds beside its samples: room for the writer's header (about 100 bytes). */
inline constexpr std::uint64_t wavHeaderRoom = 4096;

/** The most bytes a saved take's WAV file holds: savedSampleBits samples of keptChannels channels over the longest
    take at the highest rate, and wavHeaderRoom. */
inline constexpr std::uint64_t longestSavedWavBytes =
    (std::uint64_t) longestFrames (highestSampleRate) * keptChannels * (savedSampleBits / 8) + wavHeaderRoom;

/** The most characters of a saved take's text (the framework's memory-block base-64: the byte count, a dot, then a
    character for every six bits): what a project's state or the Standalone's settings file holds for its sound. */
inline constexpr std::uint64_t longestSavedTakeTextBytes = 20 + 1 + (longestSavedWavBytes * 8 + 5) / 6;
} // namespace sorvane::take
