/*
 * Puts limits on files from outside before the framework's parsers see them. Reading JSON goes
 * through existence, size, a bounded read, a nesting check and then the parse, and the first step
 * that fails supplies the error text. The two depth counters are plain scans without recursion
 * that stop as soon as the limit is passed; they measure nesting and do not validate the text.
 */
#include "patches/FileGuards.h"

#include "platform/TextFromBytes.h"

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
                // The character after a backslash is skipped unseen, so an escaped quote does not
                // end the string and expose the brackets after it.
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
            // For "[[1]]" depth reaches 2; with a limit of 1 the scan ends at the second bracket
            // and returns 2.
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
        else if (c == '}' || c == ']')
        {
            // Held at zero so that stray closing brackets cannot cancel later opening ones: "]][["
            // still counts as 2.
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

        // Looked at without being consumed, so that the attribute walk below starts at the tag's
        // first character. At the end of the text this reads the terminating null.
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
            // The rest of a closing tag needs no skipping, as the outer loop passes over
            // everything up to the next '<'.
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
                // The slash must come directly before the '>': "<a/>" closes itself, while in "<a
                // b="/">" the previous character is the closing quote, so the element counts as
                // open.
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
        // The search starts at the first '<' that opens neither an instruction nor a declaration,
        // so the usual "<?xml ...?>" at the head of a file does not count.
        if (p.getAndAdvance() == '<' && *p != '?' && *p != '!')
            return p.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
    }
    return false;
}

bool readSmallTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    // Cleared first, so a false return leaves no earlier text with the caller.
    text = {};
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk() || stream.getTotalLength() > maxBytes)
        return false;

    // The file may grow between the size check and the read: never take more than one byte past the limit.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    // With maxBytes at 100, a block of 101 bytes shows that the file has outgrown the limit, while
    // exactly 100 is accepted.
    if ((juce::int64) bytes.getSize() > maxBytes)
        return false;

    // Bytes that are not well-formed UTF-8 are read as Latin-1, never kept as they are.
    text = textFromBytes (bytes.getData(), bytes.getSize());
    return true;
}

JsonRead readJsonFile (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    JsonRead result;

    if (! file.existsAsFile())
    {
        result.error = "The file could not be found.";
        return result;
    }

    // The read below checks the size again but reports only true or false; testing here gives this
    // case its own message.
    if (file.getSize() > maxBytes)
    {
        result.error = "The file is too large to be a patch file.";
        return result;
    }

    juce::String text;
    if (! readSmallTextFile (file, maxBytes, text))
    {
        result.error = "The file could not be read.";
        return result;
    }

    if (jsonNestingDepth (text, maxDepth) > maxDepth)
    {
        result.error = "The file is nested more deeply than any patch file.";
        return result;
    }

    if (const auto parsed = juce::JSON::parse (text, result.value); parsed.failed())
    {
        // Whatever the parser left is dropped, so a result with an error carries no value.
        result.value = juce::var();
        result.error = "The file is not valid JSON.";
    }
    return result;
}
} // namespace sorvane
