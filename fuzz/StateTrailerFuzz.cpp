// The private section the framework's VST3 wrapper reads from the end of a host's state before the processor sees
// the rest: the split of the block and the reader of the bypass flag, the very code the patched wrapper calls.
#include "platform/StateTrailer.h"

#include "../tests/support/PrivateSection.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using sorvane::platform::readPrivateBypassFlag;
    using sorvane::platform::splitStateTrailer;
    const auto* magic = torvik::testing::privateSectionMagic;

    // The input as a host's block: the split stays inside it, and the private data is read from a copy of exactly
    // its bytes, so a read past them is caught.
    const auto split = splitStateTrailer (data, size, magic);
    if (split.pluginStateSize > size)
        std::abort();
    if (split.privateSize > 0)
    {
        if (split.privateOffset != split.pluginStateSize + 8 || split.privateOffset + split.privateSize > size)
            std::abort();
        const std::vector<std::uint8_t> privateData (data + split.privateOffset,
                                                     data + split.privateOffset + split.privateSize);
        readPrivateBypassFlag (privateData.data(), privateData.size(), magic);
    }

    // The input as private data on its own.
    const std::vector<std::uint8_t> whole (data, data + size);
    readPrivateBypassFlag (whole.data(), whole.size(), magic);

    // The input as the plug-in's state inside a block the wrapper wrote: the split gives it back whole, and the flag.
    const auto bypassed = size > 0 && (data[0] & 1) != 0;
    const auto block = torvik::testing::withPrivateSection (data, size, torvik::testing::privateTree (bypassed));
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const auto back = splitStateTrailer (bytes, block.getSize(), magic);
    if (back.pluginStateSize != size || std::memcmp (bytes, data, size) != 0 ||
        readPrivateBypassFlag (bytes + back.privateOffset, back.privateSize, magic) != bypassed)
        std::abort();
    return 0;
}
