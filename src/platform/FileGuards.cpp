#include "platform/FileGuards.h"

#include "platform/TextFromBytes.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
int jsonNestingDepth (const juce::String& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                p.getAndAdvance();
            }
            else if (c == '"')
            {
                inString = false;
            }
            continue;
        }

        if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
        else if (c == '}' || c == ']')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }
    return deepest;
}

int xmlNestingDepth (const juce::String& text, int limit)
{
    if (xmlHasInstructionInsideElement (text))
        return limit + 1;

    int depth = 0;
    int deepest = 0;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (p.getAndAdvance() != '<')
            continue;

        const auto first = *p;
        if (first == '?' || first == '!')
        {
            // Declarations, comments, CDATA: nothing nests inside them; skip to their end.
            while (! p.isEmpty() && p.getAndAdvance() != '>')
            {
            }
            continue;
        }

        if (first == '/')
        {
            depth = juce::jmax (0, depth - 1);
            continue;
        }

        // An opening tag: walk its attributes (quotes may hold '>' or '/') to see whether it closes itself.
        juce::juce_wchar quote = 0;
        juce::juce_wchar previous = 0;
        bool selfClosing = false;
        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                selfClosing = previous == '/';
                break;
            }
            previous = c;
        }

        if (! selfClosing)
        {
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
    }
    return deepest;
}

bool xmlHasInstructionInsideElement (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (p.getAndAdvance() == '<' && *p != '?' && *p != '!')
            return p.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
    }
    return false;
}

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
        // The file may grow while it is read: never take more than one byte past the limit.
        const auto wanted = (size_t) juce::jmin ((juce::int64) info.st_size, maxBytes) + 1;
        bytes.setSize (wanted, false);
        size_t got = 0;
        while (got < wanted)
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, wanted - got);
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

JsonRead readJsonFile (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    JsonRead result;

    juce::String text;
    if (const auto fault = readSmallText (file, maxBytes, text); fault != ReadFault::none)
    {
        result.error = fault == ReadFault::tooLarge ? juce::String ("The file is too large to be a patch file.")
                                                    : readFaultSentence (fault);
        return result;
    }

    if (jsonNestingDepth (text, maxDepth) > maxDepth)
    {
        result.error = "The file is nested more deeply than any patch file.";
        return result;
    }

    if (const auto parsed = juce::JSON::parse (text, result.value); parsed.failed())
    {
        result.value = juce::var();
        result.error = "The file is not valid JSON.";
    }
    return result;
}
} // namespace sorvane
