/*
 * Turns a recorded buffer into a take: finds where the sound begins and ends, picks the stretch
 * with the evenest level, and works out the gain for it. Creation runs these steps in a fixed
 * order, because the steady search needs the audio, rate and trim, and the level is measured over
 * the steady range. Restoring skips both searches, clamps the given bounds and measures only the
 * level. Trimming removes no samples: a take keeps its whole length, and the ranges are indices
 * into it.
 */
#include "engine/VoiceSample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostvel
{
namespace
{
/** The channels of a buffer as plain pointers: the analyses below walk millions of samples, each read straight from
    its channel. */
struct Channels
{
    explicit Channels (const juce::AudioBuffer<float>& buffer) noexcept
        : data (buffer.getArrayOfReadPointers()), count (buffer.getNumChannels())
    {
    }

    /** The mean of all channels at sample i. */
    float monoAt (int i) const noexcept
    {
        // Opposite channels cancel: +0.5 and -0.5 average to 0, so such a sound counts as silence
        // for the trim and the level. Needs at least one channel, since the sum is divided by the
        // count.
        float sum = 0.0f;

        for (int c = 0; c < count; ++c)
            sum += data[c][i];

        return sum / (float) count;
    }

    // Borrowed from the buffer: valid only while it lives and is not resized.
    const float* const* data;
    int count;
};

/** RMS of the mono mix over [start, start + length). */
double monoRms (const juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    if (length <= 0)
        return 0.0;

    const Channels channels (buffer);
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
    {
        const double x = channels.monoAt (i);
        sum += x * x;
    }

    return std::sqrt (sum / (double) length);
}

// The rate is a divisor and sizes the margin and windows, so zero, negative, infinite and NaN
// rates are turned down before a take is built.
bool isUsableRate (double rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0;
}

/** The sound of a buffer with its margins, as create trims it (first and last sample of the mono mix above the
    silence threshold, 20 ms either side); an end of -1 when nothing usable is there. Reads the mix sample by sample
    and stores none of it. */
struct Sound
{
    int start = 0, end = -1;
};

Sound soundOf (const juce::AudioBuffer<float>& buffer, double rate) noexcept
{
    const int n = buffer.getNumSamples();

    if (n <= 0 || buffer.getNumChannels() <= 0 || ! isUsableRate (rate))
        return {};

    const Channels source (buffer);
    int first = -1;
    int last = -1;

    // Each scan stops at its first hit, so only the silent ends are walked. A NaN sample fails the
    // comparison and counts as silence.
    for (int i = 0; i < n; ++i)
        if (std::abs (source.monoAt (i)) > VoiceSample::silenceThreshold)
        {
            first = i;
            break;
        }

    for (int i = n - 1; i >= 0; --i)
        if (std::abs (source.monoAt (i)) > VoiceSample::silenceThreshold)
        {
            last = i;
            break;
        }

    // A single audible sample (first == last) gives nothing, just like no hit at all.
    if (first < 0 || first >= last)
        return {};

    // At 48 kHz the margin is 960 samples: sound from 5000 to 90000 in a longer buffer gives 4040
    // to 90960, both ends inclusive.
    const int margin = (int) (0.02 * rate);
    const int end = std::min (last + margin, n - 1);
    const int start = first - margin < 1 ? 0 : first - margin;

    if (end - start + 1 < VoiceSample::shortestSound)
        return {};

    return { start, end };
}
} // namespace

void VoiceSample::setAudio (const juce::AudioBuffer<float>& source)
{
    audio.makeCopyOf (source);
}

// A take from restore can have a steady length of a single sample, so a non-null take still needs
// this test.
bool VoiceSample::isUsable() const noexcept
{
    return steadyLength > 64 && audio.getNumSamples() > 0 && audio.getNumChannels() > 0;
}

void VoiceSample::findSteady()
{
    const int a = trimStart;
    const int e = trimEnd();
    const int length = e - a;

    const int quarterSecond = (int) (0.25 * sampleRate);
    // A quarter second, but at least 64 samples. A sound shorter than that gets a window of its
    // own length and is taken whole below.
    const int window = quarterSecond < 64 ? 64 : std::min (std::max (length, 64), quarterSecond);

    if (window >= length)
    {
        steadyStart = a;
        steadyLength = length;
        return;
    }

    const int hop = std::max (window / 8, 1);

    // Each window's RMS from a running sum of the squared mono mix, kept only where a window starts or ends: the
    // windows overlap eightfold, and the sum is never held for every sample.
    const int count = (length - window) / hop + 1;
    // One second at 48 kHz has a window of 12000 and a hop of 1500, which makes 25 windows.
    std::vector<double> startSums ((size_t) count), endSums ((size_t) count);
    const Channels channels (audio);
    const int lastNeeded = (count - 1) * hop + window;
    double sum = 0.0;
    int starts = 0, ends = 0;

    // Window g's energy is the sum at g * hop + window minus the sum at g * hop. Leaving before
    // the read keeps the loop inside the trimmed sound.
    for (int i = 0;; ++i)
    {
        // `sum` holds the squares of the first i samples here.
        if (starts < count && starts * hop == i)
            startSums[(size_t) starts++] = sum;
        if (ends < count && ends * hop + window == i)
            endSums[(size_t) ends++] = sum;
        if (i == lastNeeded)
            break;

        const double x = channels.monoAt (a + i);
        sum += x * x;
    }

    std::vector<double> rms ((size_t) count);

    for (int g = 0; g < count; ++g)
    {
        const double energy = std::max (endSums[(size_t) g] - startSums[(size_t) g], 0.0);
        rms[(size_t) g] = std::sqrt (energy / (double) window);
    }

    if (count < 3)
    {
        steadyStart = a;
        steadyLength = length;
        return;
    }

    // Candidates span a third of the windows, at least two: 25 windows give runs of 8.
    const int run = std::max (count / 3, 2);
    int best = 0;
    double bestScore = 0.0;
    bool found = false;

    for (int s = 0; s + run <= count; ++s)
    {
        double mean = 0.0;

        for (int k = s; k < s + run; ++k)
            mean += rms[(size_t) k];

        mean /= (double) run;

        if (mean <= 0.0)
            continue;

        double variance = 0.0;

        for (int k = s; k < s + run; ++k)
        {
            const double d = rms[(size_t) k] - mean;
            variance += d * d;
        }

        // A mean of 0.2 scores about 19.8 with a deviation of 0.01 and about 4 with 0.05. The
        // small constant keeps the division finite when the level is perfectly even.
        const double score = mean / (std::sqrt (variance / (double) run) + 0.0001);

        // The strict comparison keeps the earliest of equal runs; if all runs are silent, the
        // first one stands.
        if (! found || score > bestScore)
        {
            found = true;
            bestScore = score;
            best = s;
        }
    }

    steadyStart = a + hop * best;
    // The limit matters for late runs: in the one-second case, best = 17 would ask for 24000
    // samples where only 22500 remain.
    steadyLength = std::min (window + hop * run, length - hop * best);
}

void VoiceSample::measureLevel()
{
    const int n = audio.getNumSamples();

    if (n <= 0 || audio.getNumChannels() <= 0)
        return;

    const int start = juce::jlimit (0, n, steadyStart);
    const int length = juce::jlimit (0, n - start, steadyLength);
    const double r = monoRms (audio, start, length);

    // Written as a negation so that a NaN level leaves the defaults too.
    if (! (r > 0.0))
        return;

    rmsDb = (float) std::max (20.0 * std::log10 (r), -100.0);
    // An RMS of 0.1 is -20 dB, which wants +13.3 dB, a gain of about 4.6. An RMS of 0.01 wants
    // +33.3 dB, gets 18 and sets the flag.
    const float wanted = -6.7f - rmsDb;
    const float applied = juce::jlimit (-18.0f, 18.0f, wanted);
    gainClamped = std::abs (wanted) > std::abs (applied) + 0.01f;
    gain = std::pow (10.0f, applied / 20.0f);
}

std::shared_ptr<VoiceSample> VoiceSample::create (const juce::AudioBuffer<float>& buffer, double rate,
                                                  const juce::String& takeName)
{
    const auto sound = soundOf (buffer, rate);

    if (sound.end < 0)
        return {};

    auto take = std::make_shared<VoiceSample>();

    if (buffer.getNumChannels() == 2)
    {
        take->setAudio (buffer);
    }
    else
    {
        const int samples = buffer.getNumSamples();
        take->audio.setSize (1, samples);
        auto* mix = take->audio.getWritePointer (0);
        const Channels source (buffer);

        for (int i = 0; i < samples; ++i)
            mix[i] = source.monoAt (i);
    }

    const int n = take->audio.getNumSamples();
    take->sampleRate = rate;
    take->name = takeName;
    take->trimStart = sound.start;
    take->trimLength = sound.end - sound.start + 1;
    take->headSeconds = (double) sound.start / rate;
    // The sound's end is inclusive here, hence the - 1; restore counts from an exclusive end.
    take->tailSeconds = (double) (n - 1 - sound.end) / rate;
    take->findSteady();
    take->measureLevel();
    return take;
}

std::shared_ptr<VoiceSample> VoiceSample::restore (const juce::AudioBuffer<float>& source, double rate,
                                                   const juce::String& takeName, int a, int b, int c, int d)
{
    const int n = source.getNumSamples();

    if (n < shortestSound || source.getNumChannels() <= 0 || ! isUsableRate (rate))
        return {};

    auto take = std::make_shared<VoiceSample>();
    take->setAudio (source);
    take->sampleRate = rate;
    take->name = takeName;

    take->trimStart = juce::jlimit (0, n - 1, a);
    // Never 0, which trimEnd() would read as the whole audio.
    take->trimLength = b > 0 ? std::min (n - take->trimStart, b) : 1;
    const int end = take->trimEnd();

    // At least one steady sample always remains. With 1000 samples, a trim of 900 + 300 becomes
    // 900 + 100, and a steady range of 950 + 200 becomes 950 + 50.
    take->steadyStart = c >= take->trimStart ? std::min (c, end - 1) : take->trimStart;
    take->steadyLength = d <= 0 ? 1 : std::min (end - take->steadyStart, d);

    take->headSeconds = (double) take->trimStart / rate;
    take->tailSeconds = (double) (n - end) / rate;
    take->measureLevel();
    return take;
}
} // namespace ostvel
