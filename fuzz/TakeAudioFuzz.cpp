// Audio files dropped as the take (every basic format by content), and the take's audio text saved in a project.
#include "FuzzSupport.h"

#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"

#include <cmath>
#include <cstdlib>

namespace
{
void checkTake (const std::shared_ptr<ostvel::VoiceSample>& take)
{
    if (take == nullptr)
        return;
    for (int channel = 0; channel < take->audio.getNumChannels(); ++channel)
        for (int i = 0; i < take->audio.getNumSamples(); ++i)
            if (! std::isfinite (take->audio.getSample (channel, i)))
                std::abort();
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

    // The first byte picks the extension, so every format's reader sees the rest as its own kind of file.
    if (size < 1)
        return 0;
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".bwf" };
    const auto extension = extensions[data[0] % (sizeof (extensions) / sizeof (extensions[0]))];
    const auto file = torvik::fuzz::scratchFile (data + 1, size - 1, extension);
    checkTake (sorvane::take::readAudioFile (file, formats));

    // The saved take is base-64 text of a WAV file; the fuzzer's bytes stand for the decoded file.
    juce::MemoryBlock block (data + 1, size - 1);
    const auto rate = (double) (data[0] % 4) * 24000.0;
    checkTake (sorvane::take::decodeSavedTake (block.toBase64Encoding(), "fuzzed", rate, data[0] % 3 - 1,
                                               (int) size, data[0] % 5 - 1, (int) size / 2));
    return 0;
}
