#include "plugin/AudioOnlyView.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sorvane::take
{
namespace
{
/** The most of a format chunk the view copies: the framework reads 40 bytes of one at most. */
constexpr juce::int64 formatChunkCopied = 64;

bool readAt (juce::InputStream& source, juce::int64 position, void* into, int bytes)
{
    return source.setPosition (position) && source.read (into, bytes) == bytes;
}

bool isTag (const unsigned char* bytes, const char* tag)
{
    return std::memcmp (bytes, tag, 4) == 0;
}

/** A view: a header made here followed by a stretch of the source. */
class AudioOnlyStream final : public juce::InputStream
{
public:
    AudioOnlyStream (juce::MemoryBlock headerToUse, std::unique_ptr<juce::InputStream> sourceToUse,
                     juce::int64 audioStartInSource, juce::int64 audioBytesInSource)
        : header (std::move (headerToUse)), source (std::move (sourceToUse)), audioStart (audioStartInSource),
          audioBytes (audioBytesInSource)
    {
    }

    juce::int64 getTotalLength() override { return (juce::int64) header.getSize() + audioBytes; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = std::clamp<juce::int64> (newPosition, 0, getTotalLength());
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        auto* dest = static_cast<char*> (destBuffer);
        int done = 0;
        const auto headerSize = (juce::int64) header.getSize();

        if (maxBytesToRead > 0 && position < headerSize)
        {
            const auto count = (int) std::min<juce::int64> (maxBytesToRead, headerSize - position);
            std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) count);
            position += count;
            done += count;
        }

        const auto left = std::min<juce::int64> (maxBytesToRead - done, getTotalLength() - position);
        if (left > 0)
        {
            const auto count = source->setPosition (audioStart + position - headerSize)
                                   ? source->read (dest + done, (int) left)
                                   : 0;
            if (count > 0)
            {
                position += count;
                done += count;
            }

            // A source that yields fewer bytes than it claimed (a file that shrinks while it is read) ends the view
            // where it ended: a caller that reads until the stream is exhausted would otherwise wait for ever.
            if (count < left)
                audioBytes = position - headerSize;
        }

        return done;
    }

private:
    juce::MemoryBlock header;
    std::unique_ptr<juce::InputStream> source;
    juce::int64 audioStart, audioBytes, position = 0;
};

/** Where a file's two chunks lie: the format chunk's body and length, and the audio's first byte and the bytes its
    chunk declares. */
struct Chunks
{
    juce::int64 formatAt = -1, formatLength = 0, audioAt = -1, audioDeclared = 0;
    /** An AIFF's sound chunk length as declared, from which the framework's reader takes its length. */
    juce::uint32 audioChunkLength = 0;
};

/** The most audio bytes the view declares: far beyond any file, and small enough that no sum of it with a position
    in a file overflows, here or in the framework's readers. A length declared beyond it (an RF64 size near the
    64-bit limit) is taken as this. */
constexpr juce::int64 mostDeclaredAudioBytes = (juce::int64) 1 << 60;

/** A 64-bit size as declared, unsigned, kept within mostDeclaredAudioBytes. */
juce::int64 declaredSize (juce::uint64 size)
{
    return (juce::int64) std::min (size, (juce::uint64) mostDeclaredAudioBytes);
}

/** The copy of the format chunk the view holds, with its header: as long as its body, which the source holds at
    least in part, at most formatChunkCopied bytes, padded to an even length as the readers step. */
juce::MemoryBlock copiedFormatChunk (juce::InputStream& source, const Chunks& chunks, const char* tag, bool bigEndian)
{
    juce::MemoryBlock body ((size_t) std::min (chunks.formatLength, formatChunkCopied), true);
    if (! source.setPosition (chunks.formatAt))
        return {};
    const auto got = source.read (body.getData(), (int) body.getSize());
    body.setSize ((size_t) std::max (got, 0));

    juce::MemoryOutputStream out;
    out.write (tag, 4);
    bigEndian ? out.writeIntBigEndian ((int) body.getSize()) : out.writeInt ((int) body.getSize());
    out.write (body.getData(), body.getSize());
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

/** The format and data chunks of a RIFF or RF64 WAVE file, found as the framework's WAV reader steps through it: the
    last format chunk before the first data chunk, whose declared length an RF64 file gives in its "ds64" chunk. */
Chunks findWaveChunks (juce::InputStream& source, bool rf64, juce::uint32 riffLength)
{
    Chunks chunks;
    const auto total = source.getTotalLength();
    juce::int64 end = 8 + (juce::int64) riffLength, position = 12, rf64DataLength = 0;
    unsigned char head[8];

    if (rf64)
    {
        unsigned char sizes[16];
        if (! readAt (source, 12, head, 8) || ! isTag (head, "ds64"))
            return {};
        const auto length = juce::ByteOrder::littleEndianInt (head + 4);
        if (length < 28 || ! readAt (source, 20, sizes, 16))
            return {};
        end = declaredSize (juce::ByteOrder::littleEndianInt64 (sizes)) + 8;
        // A data size past the signed 64-bit range reads as negative, no audio, as the framework's reader takes it.
        rf64DataLength =
            std::min ((juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8), mostDeclaredAudioBytes);
        position = 20 + (juce::int64) length + (length & 1);
    }

    while (position < end && position + 8 <= total && readAt (source, position, head, 8))
    {
        const auto length = juce::ByteOrder::littleEndianInt (head + 4);
        const auto body = position + 8;

        if (isTag (head, "fmt "))
        {
            chunks.formatAt = body;
            chunks.formatLength = length;
        }
        else if (isTag (head, "data"))
        {
            chunks.audioAt = body;
            chunks.audioDeclared = rf64 ? rf64DataLength : (juce::int64) length;
            break;
        }

        position = body + (juce::int64) length + (length & 1);
    }

    return chunks;
}

/** The common and sound data chunks of an AIFF or AIFC file, as the framework's AIFF reader steps through it: the
    last "COMM" before the first "SSND", whose audio begins after its offset and block size, 8 bytes and the offset
    into its body. */
Chunks findAiffChunks (juce::InputStream& source, juce::int64 formLength)
{
    Chunks chunks;
    const auto total = source.getTotalLength();
    const auto end = 8 + formLength;
    juce::int64 position = 12;
    unsigned char head[8];

    while (position < end && position + 8 <= total && readAt (source, position, head, 8))
    {
        const auto length = juce::ByteOrder::bigEndianInt (head + 4);
        const auto body = position + 8;

        if (isTag (head, "COMM"))
        {
            chunks.formatAt = body;
            chunks.formatLength = length;
        }
        else if (isTag (head, "SSND"))
        {
            unsigned char offset[4];
            if (! readAt (source, body, offset, 4))
                return {};
            // The chunk's length counts its offset and block size (8 bytes) and the offset's bytes before the audio:
            // the audio ends where the chunk ends, and whatever follows is another chunk. The offset is unsigned:
            // one past the 31-bit range points beyond the file, never back into the chunk.
            chunks.audioAt = body + 8 + (juce::int64) juce::ByteOrder::bigEndianInt (offset);
            chunks.audioDeclared = std::max<juce::int64> (body + (juce::int64) length - chunks.audioAt, 0);
            chunks.audioChunkLength = length;
            break;
        }

        const auto chunkEnd = body + (juce::int64) length;
        position = chunkEnd + (chunkEnd & 1);
    }

    return chunks;
}
} // namespace

std::unique_ptr<juce::InputStream> audioOnlyStream (std::unique_ptr<juce::InputStream> source,
                                                    juce::int64* audioBytesHeld)
{
    if (audioBytesHeld != nullptr)
        *audioBytesHeld = -1;
    if (source == nullptr)
        return source;

    unsigned char start[12] {};
    const auto begun = source->setPosition (0) ? source->read (start, 12) : 0;
    const bool wave = begun >= 4 && (isTag (start, "RIFF") || isTag (start, "RF64"));
    const bool aiff = begun >= 4 && isTag (start, "FORM");
    if (! wave && ! aiff)
    {
        source->setPosition (0);
        return source;
    }

    auto none = [audioBytesHeld]
    {
        if (audioBytesHeld != nullptr)
            *audioBytesHeld = 0;
        return std::make_unique<juce::MemoryInputStream> (nullptr, 0, false);
    };

    if (begun < 12)
        return none();

    Chunks chunks;
    if (wave && isTag (start + 8, "WAVE"))
        chunks = findWaveChunks (*source, isTag (start, "RF64"), juce::ByteOrder::littleEndianInt (start + 4));
    else if (aiff && (isTag (start + 8, "AIFF") || isTag (start + 8, "AIFC")))
        chunks = findAiffChunks (*source, (juce::int32) juce::ByteOrder::bigEndianInt (start + 4));

    const auto total = source->getTotalLength();
    if (chunks.formatAt < 0 || chunks.audioAt < 0 || chunks.audioAt > total)
        return none();

    const auto declared = std::max<juce::int64> (chunks.audioDeclared, 0);
    const auto held = std::min (declared, total - chunks.audioAt);

    juce::MemoryOutputStream header;
    if (wave)
    {
        // Always RF64, whose "ds64" chunk carries a 64-bit audio length: the reader takes any file's length from it.
        const auto format = copiedFormatChunk (*source, chunks, "fmt ", false);
        const auto headerSize = (juce::int64) (12 + 36 + format.getSize() + 8);
        header.write ("RF64", 4);
        header.writeInt (-1);
        header.write ("WAVE", 4);
        header.write ("ds64", 4);
        header.writeInt (28);
        header.writeInt64 (headerSize - 8 + declared);
        header.writeInt64 (declared);
        header.writeInt64 (0);
        header.writeInt (0);
        header << format;
        header.write ("data", 4);
        header.writeInt (-1);
    }
    else
    {
        // The sound chunk keeps its declared length, so the reader's length is the file's; its audio follows at
        // once.
        const auto format = copiedFormatChunk (*source, chunks, "COMM", true);
        const auto headerSize = (juce::int64) (12 + format.getSize() + 16);
        header.write ("FORM", 4);
        header.writeIntBigEndian ((int) std::min<juce::int64> (headerSize - 8 + declared,
                                                                 std::numeric_limits<int>::max()));
        header.write (start + 8, 4);
        header << format;
        header.write ("SSND", 4);
        header.writeIntBigEndian ((int) chunks.audioChunkLength);
        header.writeIntBigEndian (0);
        header.writeIntBigEndian (0);
    }

    if (audioBytesHeld != nullptr)
        *audioBytesHeld = held;
    return std::make_unique<AudioOnlyStream> (header.getMemoryBlock(), std::move (source), chunks.audioAt, held);
}
} // namespace sorvane::take
