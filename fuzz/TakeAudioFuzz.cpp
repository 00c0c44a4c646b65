// Audio files dropped as the take (every basic format by content), and the take's audio text saved in a project.
#include "FuzzSupport.h"

#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void checkTake (const std::shared_ptr<ostvel::VoiceSample>& take)
{
    if (take == nullptr)
        return;
    for (int channel = 0; channel < take->audio.getNumChannels(); ++channel)
    {
        const auto* samples = take->audio.getReadPointer (channel);
        for (int i = 0; i < take->audio.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                std::abort();
    }
}

/** The block's base-64 text with the byte count in front true (way 0), or untrue: a few bytes more (1) or fewer (2)
    than its characters hold, or a count of billions (3), as a damaged or crafted project writes it. */
juce::String countedText (const juce::MemoryBlock& block, int way, std::uint8_t amount)
{
    const auto text = block.toBase64Encoding();
    const auto characters = text.fromFirstOccurrenceOf (".", true, false);
    const auto count = (juce::int64) block.getSize();
    switch (way)
    {
        case 1: return juce::String (count + 1 + amount % 8) + characters;
        case 2: return juce::String (count - 1 - amount % 8) + characters;
        case 3: return juce::String ((juce::int64) amount << 24) + characters;
        default: return text;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();

    // The first byte picks the extension, so every format's reader sees the rest as its own kind of file; what is
    // left of it picks the saved take's rate (0: the file's own) and the byte count written in front of its text.
    if (size < 1)
        return 0;
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".bwf" };
    constexpr auto extensionCount = sizeof (extensions) / sizeof (extensions[0]);
    const auto extension = extensions[data[0] % extensionCount];
    const auto choice = data[0] / extensionCount;
    const auto file = torvik::fuzz::scratchFile (data + 1, size - 1, extension);
    checkTake (sorvane::take::readAudioFile (file, formats));

    // The saved take is base-64 text of a WAV file; the fuzzer's bytes stand for the decoded file.
    juce::MemoryBlock block (data + 1, size - 1);
    const auto rate = (double) (choice % 4) * 24000.0;
    checkTake (sorvane::take::decodeSavedTake (countedText (block, (int) (choice / 4) % 4, data[size - 1]), "fuzzed",
                                               rate, data[0] % 3 - 1, (int) size, data[0] % 5 - 1, (int) size / 2));
    return 0;
}
