#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace sorvane
{
/** Text from the bytes of a file or a saved state that came from outside: UTF-16 with its byte-order mark, or else
    UTF-8 (a UTF-8 byte-order mark is skipped). Bytes that are not well-formed UTF-8 (overlong forms, stray or missing
    continuation bytes, surrogates, values past U+10FFFF) are read one by one as Latin-1 characters, which is what
    older text files in Western encodings hold. In UTF-16 a surrogate pair is one character (an emoji), and a
    surrogate without its other half, which no encoding can give a meaning to, is the replacement character U+FFFD.
    The text ends at the first zero byte (in UTF-16, the first zero unit). Linear in the number of bytes.

    The framework copies a string's UTF-8 bytes as they stand but sizes the copy from the characters it decodes; a
    string holding ill-formed UTF-8 (an overlong form decodes to fewer bytes than it occupies) then overruns that copy
    when a part of it is taken. A string made here holds only well-formed UTF-8, so that cannot happen. */
juce::String textFromBytes (const void* data, std::size_t size);

/** The string of `size` bytes known to be well-formed UTF-8 holding no zero byte (what textFromBytes checked, what an
    XML parser gives), copied as they stand in one pass. The framework's own conversion decodes every character twice
    to size and to copy it, which a state's take of tens of megabytes makes a cost. Any thread. */
juce::String stringFromWellFormedUtf8 (const char* bytes, std::size_t size);
} // namespace sorvane
