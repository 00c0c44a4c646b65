#pragma once

#include <cstddef>
#include <cstdint>

namespace sorvane::platform
{
/** The framework's VST3 wrapper keeps a private section after the plug-in's own state in the block a host saves: the
    plug-in's state, eight zero bytes, the private data, the private data's size in eight little-endian bytes, then
    the magic text. The block comes back from whoever made the host's project, so these read it bounded by the bytes
    present, never recursively; the wrapper (patched, cmake/patches/vst3-wrapper-bounded-state-trailer.patch) calls
    them, and so does a fuzz harness. Any thread. */

/** Where a block splits: its first pluginStateSize bytes are the plug-in's state; privateSize bytes at privateOffset
    are the private data (none when privateSize is 0). */
struct StateTrailer
{
    std::size_t pluginStateSize = 0;
    std::size_t privateOffset = 0;
    std::size_t privateSize = 0;
};

/** Splits a block at its private section, ended by magic (the wrapper's identifier). The section's declared size is
    checked against the bytes present before any arithmetic with it: a section that does not fit is no section, and
    the whole block is the plug-in's, as a block without one would be. The magic is compared as bytes. */
StateTrailer splitStateTrailer (const std::uint8_t* data, std::size_t size, const char* magic);

/** The bypass flag from the private data the wrapper writes: a value tree named identifier holding the one property
    "Bypass" (a bool or an int) and no children, in the framework's binary form. Only that shape is read, every length
    checked against the bytes present; any other shape gives false. (The framework's own tree reader trusts the
    lengths it reads and recurses once per nested child.) */
bool readPrivateBypassFlag (const std::uint8_t* data, std::size_t size, const char* identifier);
} // namespace sorvane::platform
