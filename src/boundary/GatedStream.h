/*
 * Passes a host stream's reads, writes, seeks and size calls on through two HostObjects, one for
 * the stream and one for its optional size interface. wrap fills both before anyone else sees the
 * proxy. Each call then goes through forward, which answers kResultFalse when the host was not
 * called.
 */
#pragma once

#include "boundary/GatedHostObject.h"

#include <pluginterfaces/base/ibstream.h>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of a host's stream (see GatedHostObject), sizeable when the host's is (asked once, at
    wrap). A refused call reads, writes and moves nothing. Any thread. */
class GatedStream final : public GatedInterfaces<Steinberg::IBStream, Steinberg::ISizeableStream>
{
public:
    using Stream = Steinberg::IBStream;
    using Sizeable = Steinberg::ISizeableStream;

    /** A proxy of `hostStream`, which it counts once more; null for null. Called on a host's thread. */
    static Steinberg::IPtr<Stream> wrap (Stream* hostStream)
    {
        auto proxy = make (hostStream, &GatedStream::stream, HostCount::added);
        if (proxy == nullptr)
            return {};
        // Must follow make, since the query goes through the stream held there. The query's answer
        // is already counted, so that count is taken over; adding another would leak the host's
        // object.
        proxy->sizeable.hold (queryHost<Sizeable> (proxy->stream, Steinberg::ISizeableStream_iid),
                              HostCount::handedOver);
        // Kept apart from isHeld so that queryInterface gives the same answer after the host's
        // objects are let go.
        proxy->isSizeable = proxy->sizeable.isHeld();
        return proxy;
    }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // Cleared first because a refused call never reaches the host: asked for 512 bytes after
        // letGo, it answers kResultFalse with 0 read, not a stale count.
        zero (numBytesRead);
        return forward (stream, refused, [&] (Stream& s) { return s.read (buffer, numBytes, numBytesRead); });
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        zero (numBytesWritten);
        return forward (stream, refused, [&] (Stream& s) { return s.write (buffer, numBytes, numBytesWritten); });
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // When refused, `result` keeps whatever the caller had in it, so the return code must be
        // checked first.
        return forward (stream, refused, [&] (Stream& s) { return s.seek (pos, mode, result); });
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        return forward (stream, refused, [&] (Stream& s) { return s.tell (pos); });
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        return forward (sizeable, refused, [&] (Sizeable& s) { return s.getStreamSize (size); });
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override
    {
        return forward (sizeable, refused, [&] (Sizeable& s) { return s.setStreamSize (size); });
    }

private:
    friend GatedInterfaces;
    explicit GatedStream (Stream* hostStream) : GatedInterfaces (hostStream) {}

    template <typename Count>
    static void zero (Count* count)
    {
        if (count != nullptr)
            *count = 0;
    }

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        if (auto* found = as<Stream> (wanted, Steinberg::IBStream_iid))
            return found;
        // Null for a stream without a size, which queryInterface turns into kNoInterface.
        return as<Sizeable> (wanted, Steinberg::ISizeableStream_iid, isSizeable);
    }

    // Each member has its own count on the host's side, so both must go.
    void letGoOfHost() override
    {
        stream.letGo();
        sizeable.letGo();
    }

    bool holdsHost() const override { return stream.isHeld(); }

    HostObject<Stream> stream;
    HostObject<Sizeable> sizeable;
    bool isSizeable = false; // set at wrap, before the proxy is handed out
};
} // namespace sorvane::boundary
