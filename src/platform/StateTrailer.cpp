#include "platform/StateTrailer.h"

#include <cstring>

namespace sorvane::platform
{
StateTrailer splitStateTrailer (const std::uint8_t* data, std::size_t size, const char* magic)
{
    StateTrailer split;
    split.pluginStateSize = data != nullptr ? size : 0;
    if (data == nullptr || magic == nullptr)
        return split;

    const auto magicSize = std::strlen (magic);
    const auto framingSize = magicSize + 2 * sizeof (std::uint64_t);
    if (size < framingSize || std::memcmp (data + size - magicSize, magic, magicSize) != 0)
        return split;

    std::uint64_t privateSize = 0;
    const auto* sizeBytes = data + size - magicSize - sizeof (std::uint64_t);
    for (std::size_t i = 0; i < sizeof (std::uint64_t); ++i)
        privateSize |= (std::uint64_t)sizeBytes[i] << (8 * i);

    // The size is whatever the block's maker wrote: one that does not fit in the block is no section of ours.
    if (privateSize > size - framingSize)
        return split;

    split.pluginStateSize = size - framingSize - (std::size_t)privateSize;
    split.privateOffset = split.pluginStateSize + sizeof (std::uint64_t);
    split.privateSize = (std::size_t)privateSize;
    return split;
}

bool readPrivateBypassFlag (const std::uint8_t* data, std::size_t size, const char* identifier)
{
    if (data == nullptr || identifier == nullptr)
        return false;
    std::size_t pos = 0;

    // OutputStream::writeString: the text's bytes and a terminating zero.
    const auto readName = [&] (const char* expected)
    {
        const auto length = std::strlen (expected);
        if (size - pos <= length || std::memcmp (data + pos, expected, length) != 0 || data[pos + length] != 0)
            return false;
        pos += length + 1;
        return true;
    };

    // OutputStream::writeCompressedInt: a byte holding the sign and the count of little-endian bytes, then those.
    const auto readCount = [&] (int& count)
    {
        if (pos >= size)
            return false;
        const auto head = data[pos++];
        const auto numBytes = (std::size_t) (head & 0x7f);
        if ((head & 0x80) != 0 || numBytes > 4 || numBytes > size - pos)
            return false;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            value |= (std::uint32_t)data[pos + i] << (8 * i);
        pos += numBytes;
        if (value > 0x7fffffff)
            return false;
        count = (int)value;
        return true;
    };

    int numProperties = 0;
    if (!readName (identifier) || !readCount (numProperties))
        return false;

    bool bypassed = false;
    // Each property takes at least nine bytes, so the loop ends with the data whatever count was written.
    for (int i = 0; i < numProperties; ++i)
    {
        int valueSize = 0;
        if (!readName ("Bypass") || !readCount (valueSize) || valueSize < 1 || (std::size_t)valueSize > size - pos)
            return false;

        // var::writeToStream: a marker byte, then an int's four little-endian bytes; a bool is its marker alone.
        enum
        {
            markerInt = 1,
            markerTrue = 2,
            markerFalse = 3
        };
        const auto marker = data[pos];
        if (marker == markerTrue && valueSize == 1)
            bypassed = true;
        else if (marker == markerFalse && valueSize == 1)
            bypassed = false;
        else if (marker == markerInt && valueSize == 5)
            bypassed = ((std::uint32_t)data[pos + 1] | (std::uint32_t)data[pos + 2] << 8 |
                        (std::uint32_t)data[pos + 3] << 16 | (std::uint32_t)data[pos + 4] << 24) != 0;
        else
            return false;
        pos += (std::size_t)valueSize;
    }

    int numChildren = 0;
    if (!readCount (numChildren) || numChildren != 0 || pos != size)
        return false;
    return bypassed;
}
} // namespace sorvane::platform
