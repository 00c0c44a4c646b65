#pragma once

// A state as the bare host keeps it: bytes in memory, read and written by the plug-in through IBStream.

#include "BareHostUnknown.h"

#include <pluginterfaces/base/ibstream.h>

#include <vector>

namespace torvikhost
{
class BareHostStream : public BareHostUnknown<Steinberg::IBStream>
{
public:
    BareHostStream();
    explicit BareHostStream (std::vector<char> bytesToRead);

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    const std::vector<char>& bytes() const { return data; }
    /** Back to the start, to be read. */
    void rewind() { position = 0; }

private:
    std::vector<char> data;
    size_t position = 0;
};
} // namespace torvikhost
