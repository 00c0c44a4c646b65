#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace sorvane
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBands = 6; // octaves from 110 Hz to 7 kHz

/** What a listener would notice first about a sound, measured from a held chord and a single held note. */
struct Features
{
    float peak = 0.0f;          // largest absolute sample anywhere, tails included
    float chordPeak = 0.0f;     // the same for the chord alone
    float notePeak = 0.0f;      // and for the single note alone
    bool finite = true;         // no sample was NaN or infinite
    float chordDb = -200.0f;    // RMS of the held chord
    float noteDb = -200.0f;     // RMS of the held single note
    float onsetSeconds = 0.0f;  // time for the single note to reach half its loudest 10 ms frame
    float tailDb = 0.0f;        // the half second after the chord's release against the held chord
    float centroid = 0.0f;      // spectral centroid of the held chord, in octaves above 20 Hz
    std::array<float, numBands> bandsDb {}; // energy per octave band against the total
};

float toDb (double rms)
{
    return (float) (20.0 * std::log10 (std::max (rms, 1.0e-10)));
}

double rmsOf (const juce::AudioBuffer<float>& audio, int start, int end)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    return std::sqrt (sum / std::max (1, (end - start) * audio.getNumChannels()));
}

/** Renders notes held for holdSeconds and then released, through the real processor in host-sized blocks. A short
    lead-in lets the fade around the program change finish first. Returns the audio after the lead-in. */
juce::AudioBuffer<float> render (SorvaneProcessor& processor, std::initializer_list<int> notes, double holdSeconds,
                                 double tailSeconds, Features& features)
{
    processor.prepareToPlay (sampleRate, blockSize);

    const int leadIn = (int) (0.1 * sampleRate);
    const int hold = (int) (holdSeconds * sampleRate);
    const int total = leadIn + hold + (int) (tailSeconds * sampleRate);
    juce::AudioBuffer<float> whole (2, total);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        block.setSize (2, n, false, false, true);
        juce::MidiBuffer midi;
        for (const int note : notes)
        {
            if (leadIn >= start && leadIn < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), leadIn - start);
            if (leadIn + hold >= start && leadIn + hold < start + n)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), leadIn + hold - start);
        }
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            whole.copyFrom (ch, start, block, ch, 0, n);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
        {
            const auto x = whole.getSample (ch, i);
            features.finite = features.finite && std::isfinite (x);
            features.peak = std::max (features.peak, std::abs (x));
        }

    juce::AudioBuffer<float> played (2, total - leadIn);
    for (int ch = 0; ch < 2; ++ch)
        played.copyFrom (ch, 0, whole, ch, leadIn, total - leadIn);
    return played;
}

void measureSpectrum (const juce::AudioBuffer<float>& audio, int end, Features& features)
{
    constexpr int order = 13;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> data (2 * size, 0.0f);
    const int start = std::max (0, end - size);
    for (int i = 0; i < size && start + i < end; ++i)
        data[(size_t) i] = 0.5f * (audio.getSample (0, start + i) + audio.getSample (1, start + i));
    window.multiplyWithWindowingTable (data.data(), size);
    fft.performFrequencyOnlyForwardTransform (data.data());

    double total = 0.0, weighted = 0.0;
    std::array<double, numBands> bands {};
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const double hz = bin * sampleRate / size;
        const double power = (double) data[(size_t) bin] * data[(size_t) bin];
        total += power;
        weighted += power * std::log2 (std::max (hz, 20.0) / 20.0);
        const int band = (int) std::floor (std::log2 (hz / 110.0));
        if (band >= 0 && band < numBands)
            bands[(size_t) band] += power;
    }
    features.centroid = (float) (weighted / std::max (total, 1.0e-20));
    for (int b = 0; b < numBands; ++b)
        features.bandsDb[(size_t) b] = (float) (10.0 * std::log10 (std::max (bands[(size_t) b] / std::max (total, 1.0e-20), 1.0e-6)));
}

Features measure (SorvaneProcessor& processor, int program)
{
    Features features;
    constexpr double chordHold = 1.5, chordTail = 0.75, noteHold = 1.0, noteTail = 0.25;

    processor.setCurrentProgram (program);
    const auto chord = render (processor, { 48, 55, 60, 64 }, chordHold, chordTail, features);
    features.chordPeak = features.peak;
    const int chordEnd = (int) (chordHold * sampleRate);
    features.chordDb = toDb (rmsOf (chord, chordEnd / 2, chordEnd));
    features.tailDb = toDb (rmsOf (chord, chordEnd, chordEnd + (int) (0.5 * sampleRate))) - features.chordDb;
    measureSpectrum (chord, chordEnd, features);

    Features alone;
    const auto note = render (processor, { 60 }, noteHold, noteTail, alone);
    features.notePeak = alone.peak;
    features.peak = std::max (features.peak, alone.peak);
    features.finite = features.finite && alone.finite;
    const int noteEnd = (int) (noteHold * sampleRate);
    features.noteDb = toDb (rmsOf (note, 0, noteEnd));

    const int frame = (int) (0.01 * sampleRate);
    std::vector<double> frames;
    for (int start = 0; start + frame <= noteEnd; start += frame)
        frames.push_back (rmsOf (note, start, start + frame));
    const auto loudest = *std::max_element (frames.begin(), frames.end());
    for (size_t f = 0; f < frames.size(); ++f)
        if (frames[f] >= 0.5 * loudest)
        {
            features.onsetSeconds = (float) ((double) f * frame / sampleRate);
            break;
        }
    return features;
}

/** How far apart two sounds are for a listener, in units of what the ear tells apart first: loudness of the chord
    and of the note within 1 dB, brightness within a tenth of an octave, the tail within 1.5 dB, the onset within
    20 %, each octave band's share within 1.5 dB. The largest of these ratios; at or below 1 the sounds are alike. */
float distance (const Features& a, const Features& b)
{
    float d = std::max (std::abs (a.chordDb - b.chordDb), std::abs (a.noteDb - b.noteDb)) / 1.0f;
    d = std::max (d, std::abs (a.centroid - b.centroid) / 0.1f);
    d = std::max (d, std::abs (a.tailDb - b.tailDb) / 1.5f);
    d = std::max (d, std::abs (std::log ((a.onsetSeconds + 0.01f) / (b.onsetSeconds + 0.01f))) / 0.18f);
    for (int band = 0; band < numBands; ++band)
        d = std::max (d, std::abs (a.bandsDb[(size_t) band] - b.bandsDb[(size_t) band]) / 1.5f);
    return d;
}

/** The chord held until the slowest swell has settled: the RMS over the last second of an eight-second hold and the
    peak with the tail, into the report. Slow pads are still rising when the ordinary measurement ends, so the bank
    tool needs this to keep a long-held chord below full scale. */
void measureSettled (SorvaneProcessor& processor, int program, juce::DynamicObject& entry)
{
    constexpr double hold = 8.0, tail = 2.0;
    Features features;
    processor.setCurrentProgram (program);
    const auto chord = render (processor, { 48, 55, 60, 64 }, hold, tail, features);
    const int end = (int) (hold * sampleRate);
    entry.setProperty ("settledDb", toDb (rmsOf (chord, end - (int) sampleRate, end)));
    entry.setProperty ("settledPeak", features.peak);
}

/** One sound's measurements as the bank tool reads them: the peaks and levels it trims by, and the features the
    likeness check compares, so the tool can tell which sounds only their loudness keeps apart. */
juce::var reportEntry (const Features& f)
{
    auto* entry = new juce::DynamicObject();
    const juce::var entryVar (entry);
    entry->setProperty ("peak", f.peak);
    entry->setProperty ("chordPeak", f.chordPeak);
    entry->setProperty ("notePeak", f.notePeak);
    entry->setProperty ("chordDb", f.chordDb);
    entry->setProperty ("noteDb", f.noteDb);
    entry->setProperty ("tailDb", f.tailDb);
    entry->setProperty ("onsetSeconds", f.onsetSeconds);
    entry->setProperty ("centroid", f.centroid);
    juce::Array<juce::var> bands;
    for (const auto b : f.bandsDb)
        bands.add (b);
    entry->setProperty ("bandsDb", bands);
    return entryVar;
}

// Every factory sound through the real engine: a four-note chord and a single note. Each must be finite, stay below
// full scale, be heard, and differ from every other sound in something a listener notices at once.
TEST (FactorySounds, EverySoundIsAudibleCleanAndItsOwn)
{
    SorvaneProcessor processor;
    const int count = processor.getNumPrograms();
    ASSERT_EQ (count, 187);

    std::vector<Features> all;
    auto* report = new juce::DynamicObject();
    const juce::var reportVar (report);
    const auto* reportPath = std::getenv ("TORVIK_PATCH_REPORT");
    // A processor of its own for the long renders, so the report leaves the ordinary measurements as they are.
    auto settling = reportPath != nullptr ? std::make_unique<SorvaneProcessor>() : nullptr;

    for (int program = 0; program < count; ++program)
    {
        const auto name = UserPatches::factoryName ((unsigned int) program);
        SCOPED_TRACE (name.toStdString());
        const auto features = measure (processor, program);
        all.push_back (features);
        const auto entry = reportEntry (features);
        if (settling != nullptr)
            measureSettled (*settling, program, *entry.getDynamicObject());
        report->setProperty (name, entry);

        EXPECT_TRUE (features.finite);
        EXPECT_LT (features.peak, 1.0f) << "clips";
        EXPECT_GT (features.chordDb, -50.0f) << "the chord is inaudible";
        EXPECT_GT (features.noteDb, -55.0f) << "the single note is inaudible";
    }

    float closest = 1.0e9f;
    size_t closestA = 0, closestB = 0;
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b)
        {
            const auto d = distance (all[a], all[b]);
            EXPECT_GT (d, 1.0f) << UserPatches::factoryName ((unsigned int) a) << " sounds like "
                                << UserPatches::factoryName ((unsigned int) b);
            if (d < closest)
            {
                closest = d;
                closestA = a;
                closestB = b;
            }
        }

    // The margins, for whoever tunes the banks next.
    const auto byChord = std::min_element (all.begin(), all.end(), [] (auto& x, auto& y) { return x.chordDb < y.chordDb; });
    const auto byNote = std::min_element (all.begin(), all.end(), [] (auto& x, auto& y) { return x.noteDb < y.noteDb; });
    const auto byPeak = std::max_element (all.begin(), all.end(), [] (auto& x, auto& y) { return x.peak < y.peak; });
    const auto nameAt = [&] (auto it) { return UserPatches::factoryName ((unsigned int) (it - all.begin())); };
    std::cout << "closest pair " << closest << " (" << UserPatches::factoryName ((unsigned int) closestA) << " / "
              << UserPatches::factoryName ((unsigned int) closestB) << "); quietest chord " << byChord->chordDb
              << " dB (" << nameAt (byChord) << "); quietest note " << byNote->noteDb << " dB (" << nameAt (byNote)
              << "); highest peak " << byPeak->peak << " (" << nameAt (byPeak) << ")\n";

    // The measurements feed the bank tool's level trims: tools/patchbank/build.py --trim FILE.
    if (reportPath != nullptr)
        juce::File::getCurrentWorkingDirectory().getChildFile (reportPath).replaceWithText (juce::JSON::toString (reportVar));
}
} // namespace
} // namespace sorvane
