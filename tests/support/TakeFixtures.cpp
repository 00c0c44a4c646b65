/*
 * Makes test audio in memory, puts it on disk and measures what comes back. The generators turn
 * seconds into samples by rounding and return buffers by value. Both frequency measurements run
 * the same path, a Hann window and then a Goertzel pass per frequency, so their energies compare
 * directly for equal sample counts. The scratch folder gives written files a place of their own.
 */
#include "support/TakeFixtures.h"
#include "support/ScratchFolder.h"

#include <cmath>
#include <vector>

namespace torvik::testing
{
juce::AudioBuffer<float> makeSine (double frequency, double seconds, double sampleRate, float amplitude, int channels)
{
    // Rounding keeps a product that lands a hair below a whole number from losing a sample.
    const int n = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (channels, n);

    for (int i = 0; i < n; ++i)
    {
        const auto v = amplitude * (float) std::cos (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, v);
    }

    return buffer;
}

juce::AudioBuffer<float> makeSaw (double frequency, double seconds, double sampleRate, float amplitude)
{
    const int n = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (1, n);
    // A new buffer's contents are undefined, and the loop below adds to what is there.
    buffer.clear();
    // At 48000 Hz a 440 Hz tone gets 12000 / 440 = 27 harmonics, the top one at 11880 Hz. The
    // fundamental stays even when it lies above a quarter of the rate.
    const int harmonics = std::max (1, (int) (0.25 * sampleRate / frequency));

    // The endless series of sin(hx) / h peaks at pi / 2, about 1.57, so 1.6 brings it just under
    // the amplitude. A finite sum overshoots beside the jump, up to about 1.16 times the
    // amplitude.
    for (int h = 1; h <= harmonics; ++h)
        for (int i = 0; i < n; ++i)
            buffer.addSample (0, i, amplitude * (float) (std::sin (juce::MathConstants<double>::twoPi * h * frequency
                                                                   * i / sampleRate)
                                                         / (h * 1.6)));

    return buffer;
}

juce::AudioBuffer<float> padWithSilence (const juce::AudioBuffer<float>& buffer, double before, double after,
                                         double sampleRate)
{
    const int head = (int) std::lround (before * sampleRate);
    const int tail = (int) std::lround (after * sampleRate);
    juce::AudioBuffer<float> out (buffer.getNumChannels(), head + buffer.getNumSamples() + tail);
    out.clear();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        out.copyFrom (c, head, buffer, c, 0, buffer.getNumSamples());

    return out;
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());

    if (format == nullptr)
        return false;

    // The output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    const int bits = format->getPossibleBitDepths().contains (16) ? 16 : format->getPossibleBitDepths()[0];
    const int quality = format->getQualityOptions().size() > 0 ? format->getQualityOptions().size() - 1 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, quality));

    // The stream still belongs to this function here, so returning closes it.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

namespace
{
// A sine of amplitude A under the Hann window gives about A * A * N / 16: 0.5 over 4800 samples
// gives 75. The value grows with the length, which must not be zero.
double goertzel (const std::vector<double>& windowed, double sampleRate, double frequency)
{
    const double coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / sampleRate);
    double s1 = 0.0;
    double s2 = 0.0;

    for (auto x : windowed)
    {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double) windowed.size();
}

/** The samples under a Hann window, which keeps neighbouring tones from leaking into each other. */
std::vector<double> hannWindowed (const float* samples, int count)
{
    std::vector<double> out ((size_t) count);

    // Dividing by count makes the window periodic: four samples get 0, 0.5, 1, 0.5.
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = samples[i] * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / count));

    return out;
}
} // namespace

double toneEnergy (const float* samples, int count, double sampleRate, double frequency)
{
    return goertzel (hannWindowed (samples, count), sampleRate, frequency);
}

double strongestFrequency (const float* samples, int count, double sampleRate, double low, double high)
{
    const auto windowed = hannWindowed (samples, count);
    double best = low;
    double bestEnergy = -1.0;

    // Steps are ratios, so low must be above zero or f never advances. An octave takes about 1200
    // passes over the samples.
    for (double f = low; f <= high; f *= std::pow (2.0, 1.0 / 1200.0))
    {
        const double e = goertzel (windowed, sampleRate, f);

        // Starting from -1 lets the first candidate win, and ties keep the lower frequency, so
        // silence returns low.
        if (e > bestEnergy)
        {
            bestEnergy = e;
            best = f;
        }
    }

    return best;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

juce::File makeScratchFolder (const juce::String& name)
{
    // Tests run in parallel processes: the time alone may repeat, and one would delete the other's files.
    const auto root = torvik::testing::removedWhenTheTestsEnd (
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("torvik-take-tests-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())));
    // Each call draws a new root, so the same name asked for twice gives two folders.
    auto folder = root.getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace torvik::testing
