#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** The outcome of reading JSON from outside: the parsed value, or a whole-sentence error text. */
struct JsonRead
{
    juce::var value;
    juce::String error;
};

/** The most members one object of any JSON file the instrument reads may hold. Far more than any real feed, patch,
    bank or pack has; without a bound, an object of nothing but distinct names would cost time in the square of its
    length. */
inline constexpr int maximumJsonMembers = 1024;

/** The most different member names one JSON file the instrument reads may use. A real one uses a few hundred at most.
    Every name becomes one of the framework's pooled identifiers, kept in one sorted list for the life of the
    process: without a bound, a text of nothing but new names would cost time in the square of their number. */
inline constexpr int maximumJsonNames = 4096;

/** Reads a JSON text from outside (a week, a patch, a bank, a pack, a manifest) into the value the framework's own
    parser builds: objects as dynamic objects with their members in order (a repeated name keeps its first place and
    its last value), lists as arrays, whole numbers as int when they fit in 31 bits and int64 when int64 holds them,
    other numbers (whole numbers past int64 among them) as double read exactly as the framework reads them, true,
    false and null.

    The text is parsed by nlohmann::json's event parser, which keeps its open lists and objects on the heap, so no
    shape of text can exhaust the stack. The top level must be an object or a list. A text that is not well-formed
    JSON, that nests more than maxDepth lists and objects deep (the top level is 1), whose object has more than
    maximumJsonMembers members, that uses more than maximumJsonNames different names, or that holds an empty member name or a null character (neither of which the
    framework's values can carry) is refused with a sentence, and the value returned is void. Any thread. */
JsonRead readJson (const juce::String& text, int maxDepth);
} // namespace sorvane
