#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace sorvane::take
{
/** The stream the framework's audio readers are given for bytes from outside (a dropped file, a project's take).

    For an uncompressed audio file (RIFF or RF64 WAVE, AIFF or AIFC) it is a view holding nothing but a header made of
    the file's format chunk and its audio chunk's header, as the file declares them, followed by the audio bytes the
    file really holds (at most as many as it declares). The framework's readers would otherwise read every metadata
    chunk: some are allocated at the size they declare, some parsed by its recursive XML parser, and a list that
    claims more bytes than are there is walked without end. A reader of the view finds the same format, the same
    declared length and the same samples as one of the file.

    Bytes that begin as such a file but lack its format or audio chunk give an empty stream (none of the framework's
    readers reads such a file either). Anything else (FLAC, Ogg) is returned as it is. The chunk walk reads 8 bytes a
    chunk and allocates nothing by a declared size. `audioBytesHeld`, when given, is set to the audio bytes in the
    view, or -1 when the source is returned as it is. Any thread. */
std::unique_ptr<juce::InputStream> audioOnlyStream (std::unique_ptr<juce::InputStream> source,
                                                    juce::int64* audioBytesHeld = nullptr);
} // namespace sorvane::take
