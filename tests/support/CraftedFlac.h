#pragma once

// FLAC files made byte by byte, in shapes no encoder writes: a header declaring any rate, channel count and length,
// frames of one constant value each (a few bytes for up to 65,535 samples of every channel), and padding. A few
// kilobytes of them decode into minutes of audio. Used by the unit tests, the benchmarks and the fuzz seeds alike.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace torvik::testing
{
struct CraftedFlac
{
    unsigned int sampleRate = 48000; ///< 1 .. 1,048,575
    int channels = 2;                ///< 1 .. 8
    std::uint64_t declaredSamples = 0; ///< what the header promises (36 bits); 0 for unknown
    std::int64_t framesWritten = 0;    ///< samples of every channel the frames hold
    std::int16_t value = 8192;         ///< every sample of every channel (16-bit)
    int paddingBytes = 0;              ///< a padding block after the header, as a tagger leaves room
};

namespace flacdetail
{
/** Bits written most significant first, as FLAC packs them. */
struct BitWriter
{
    std::vector<std::uint8_t> bytes;
    int used = 8;

    void put (std::uint64_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
        {
            if (used == 8)
            {
                bytes.push_back (0);
                used = 0;
            }
            bytes.back() |= (std::uint8_t) (((value >> i) & 1u) << (7 - used));
            ++used;
        }
    }
};

inline std::uint8_t crc8 (const std::vector<std::uint8_t>& bytes)
{
    std::uint8_t crc = 0;
    for (const auto byte : bytes)
    {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

inline std::uint16_t crc16 (const std::vector<std::uint8_t>& bytes)
{
    std::uint16_t crc = 0;
    for (const auto byte : bytes)
    {
        crc ^= (std::uint16_t) (byte << 8);
        for (int i = 0; i < 8; ++i)
            crc = (std::uint16_t) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

/** A frame number as FLAC codes it (UTF-8's scheme, up to 31 bits). */
inline void putFrameNumber (BitWriter& out, std::uint32_t number)
{
    if (number < 0x80)
    {
        out.put (number, 8);
        return;
    }
    int extra = number < 0x800 ? 1 : number < 0x10000 ? 2 : number < 0x200000 ? 3 : number < 0x4000000 ? 4 : 5;
    const std::uint32_t lead = (0xff00u >> (extra + 1)) & 0xffu;
    out.put (lead | (number >> (6 * extra)), 8);
    while (--extra >= 0)
        out.put (0x80u | ((number >> (6 * extra)) & 0x3fu), 8);
}
} // namespace flacdetail

/** The bytes of the FLAC file `shape` describes: its stream header (no checksum of the audio), the padding, then
    frames of 65,535 samples (the last shorter) until framesWritten samples are held. */
inline juce::MemoryBlock craftedFlac (const CraftedFlac& shape)
{
    using namespace flacdetail;
    constexpr std::int64_t blockSize = 65535;

    BitWriter out;
    out.put (0x664c6143, 32); // "fLaC"
    out.put (shape.paddingBytes > 0 ? 0 : 1, 1);
    out.put (0, 7); // the stream information
    out.put (34, 24);
    out.put (blockSize, 16);
    out.put (blockSize, 16);
    out.put (0, 24); // frame sizes unknown
    out.put (0, 24);
    out.put (shape.sampleRate, 20);
    out.put ((std::uint64_t) shape.channels - 1, 3);
    out.put (15, 5); // 16 bits a sample
    out.put (shape.declaredSamples, 36);
    out.put (0, 64); // no checksum of the audio
    out.put (0, 64);

    if (shape.paddingBytes > 0)
    {
        out.put (1, 1);
        out.put (1, 7); // padding
        out.put ((std::uint64_t) shape.paddingBytes, 24);
        out.bytes.insert (out.bytes.end(), (size_t) shape.paddingBytes, 0);
    }

    std::uint32_t number = 0;
    for (std::int64_t done = 0; done < shape.framesWritten; done += blockSize, ++number)
    {
        const auto samples = std::min (blockSize, shape.framesWritten - done);
        BitWriter frame;
        frame.put (0x3ffe, 14); // sync
        frame.put (0, 1);
        frame.put (0, 1); // fixed block size: the header counts frames
        frame.put (7, 4); // block size from the 16 bits after the frame number
        frame.put (0, 4); // the rate of the stream information
        frame.put ((std::uint64_t) shape.channels - 1, 4); // independent channels
        frame.put (0, 3); // the sample size of the stream information
        frame.put (0, 1);
        putFrameNumber (frame, number);
        frame.put ((std::uint64_t) samples - 1, 16);
        frame.put (crc8 (frame.bytes), 8);

        for (int c = 0; c < shape.channels; ++c)
        {
            frame.put (0, 8); // a constant subframe, no wasted bits
            frame.put ((std::uint16_t) shape.value, 16);
        }
        frame.put (crc16 (frame.bytes), 16);
        out.bytes.insert (out.bytes.end(), frame.bytes.begin(), frame.bytes.end());
    }

    return juce::MemoryBlock (out.bytes.data(), out.bytes.size());
}

/** The slowest shape a take reads: 40 seconds of stereo at the highest rate a take keeps, as constant frames (about
    three kilobytes): all of its first thirty seconds are decoded, sound and are analysed. */
inline CraftedFlac slowestTakeFlac()
{
    CraftedFlac shape;
    shape.sampleRate = 384000;
    shape.channels = 2;
    shape.declaredSamples = 40 * 384000;
    shape.framesWritten = 40 * 384000;
    return shape;
}
} // namespace torvik::testing
