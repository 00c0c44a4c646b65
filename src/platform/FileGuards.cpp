#include "platform/FileGuards.h"

#include "platform/TextFromBytes.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
juce::String readFaultSentence (ReadFault fault)
{
    switch (fault)
    {
        case ReadFault::none:
            return {};
        case ReadFault::missing:
            return "The file could not be found.";
        case ReadFault::notAFile:
            return "It is not an ordinary file: it is a folder, a named pipe or a device.";
        case ReadFault::unreadable:
            return "The file could not be read.";
        case ReadFault::tooLarge:
            return "The file is too large.";
    }
    return "The file could not be read.";
}

ReadFault readSmallFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return ReadFault::missing;

    // Looked at before opening: opening a pipe waits for a writer, and opening a device may do anything.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadFault::missing : ReadFault::unreadable;
    if (! S_ISREG (info.st_mode))
        return ReadFault::notAFile;
    if (info.st_size > maxBytes)
        return ReadFault::tooLarge;

    // The path may be swapped for a pipe between the look and the open: open without waiting, then look again.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadFault::missing : ReadFault::unreadable;

    auto fault = ReadFault::none;
    if (::fstat (fd, &info) != 0)
        fault = ReadFault::unreadable;
    else if (! S_ISREG (info.st_mode))
        fault = ReadFault::notAFile;
    else if (info.st_size > maxBytes)
        fault = ReadFault::tooLarge;

    if (fault == ReadFault::none)
    {
        // The size is where the read starts, not where it ends: a file may grow while it is read, and some (those
        // of /proc, some network and FUSE file systems) say 0 yet hold text. Read to the end, never taking more
        // than one byte past the limit.
        const auto most = (size_t) maxBytes + 1;
        auto capacity = (size_t) std::min<juce::int64> (info.st_size, maxBytes) + 1;
        bytes.setSize (capacity, false);
        size_t got = 0;
        for (;;)
        {
            if (got == capacity)
            {
                if (capacity >= most)
                    break;
                capacity = std::min (most, capacity * 2);
                bytes.setSize (capacity, true);
            }
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, capacity - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                fault = ReadFault::unreadable;
                break;
            }
            if (n == 0)
                break;
            got += (size_t) n;
        }
        if (fault == ReadFault::none && (juce::int64) got > maxBytes)
            fault = ReadFault::tooLarge;
        bytes.setSize (fault == ReadFault::none ? got : 0, false);
    }

    ::close (fd);
    return fault;
}

ReadFault readSmallText (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    text = {};
    juce::MemoryBlock bytes;
    const auto fault = readSmallFile (file, maxBytes, bytes);
    if (fault == ReadFault::none)
        // Bytes that are not well-formed UTF-8 are read as Latin-1, never kept as they are.
        text = textFromBytes (bytes.getData(), bytes.getSize());
    return fault;
}

bool readSmallTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    return readSmallText (file, maxBytes, text) == ReadFault::none;
}

JsonRead readJsonFile (const juce::File& file, juce::int64 maxBytes, int maxDepth, const juce::String& kindOfFile)
{
    JsonRead result;

    juce::String text;
    if (const auto fault = readSmallText (file, maxBytes, text); fault != ReadFault::none)
    {
        result.error = fault == ReadFault::tooLarge ? "The file is too large to be " + kindOfFile + "."
                                                    : readFaultSentence (fault);
        return result;
    }

    result = readJson (text, maxDepth);
    if (result.error.isNotEmpty())
        result.error = "That file is not readable JSON. " + result.error;
    return result;
}
} // namespace sorvane
