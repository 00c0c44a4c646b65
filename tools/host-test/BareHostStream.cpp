/*
 * Keeps a byte vector and one position that reading, writing and seeking share. After a write the
 * position stands behind the bytes written, so reading them back needs a seek or `rewind` first.
 */
#include "BareHostStream.h"

#include <algorithm>
#include <cstring>

namespace torvikhost
{
BareHostStream::BareHostStream() : BareHostUnknown (Steinberg::IBStream_iid) {}

BareHostStream::BareHostStream (std::vector<char> bytesToRead)
    : BareHostUnknown (Steinberg::IBStream_iid), data (std::move (bytesToRead))
{
}

Steinberg::tresult PLUGIN_API BareHostStream::read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Steinberg::kInvalidArgument;
    // The inner min keeps the subtraction from wrapping when the position is past the end. With 10
    // bytes, reading 5 at position 8 gives 2, and at position 12 gives 0; both answer kResultOk.
    const auto n = std::min ((size_t) numBytes, data.size() - std::min (position, data.size()));
    if (n > 0)
        std::memcpy (buffer, data.data() + position, n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = (Steinberg::int32) n;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostStream::write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Steinberg::kInvalidArgument;
    // Grows only, so writing in the middle keeps the bytes after it. Writing 2 bytes at position 6
    // of a 4-byte stream makes 8, with zeros in the gap.
    if (data.size() < position + (size_t) numBytes)
        data.resize (position + (size_t) numBytes);
    if (numBytes > 0)
        std::memcpy (data.data() + position, buffer, (size_t) numBytes);
    position += (size_t) numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostStream::seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    Steinberg::int64 base = 0;
    if (mode == kIBSeekCur)
        base = (Steinberg::int64) position;
    else if (mode == kIBSeekEnd)
        base = (Steinberg::int64) data.size();
    else if (mode != kIBSeekSet)
        return Steinberg::kInvalidArgument;
    const auto target = base + pos;
    // A target past the end is allowed; one before the start is refused with the position
    // unchanged. With 10 bytes, -3 from the end gives 7.
    if (target < 0)
        return Steinberg::kInvalidArgument;
    position = (size_t) target;
    if (result != nullptr)
        *result = target;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostStream::tell (Steinberg::int64* pos)
{
    if (pos == nullptr)
        return Steinberg::kInvalidArgument;
    *pos = (Steinberg::int64) position;
    return Steinberg::kResultOk;
}
} // namespace torvikhost
