#include "views/WaveStroke.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace torvik::bench
{
namespace
{
/** One frame of the anchor view's waveforms at the editor's first size: seven strokes of 161 points across 578
    pixels into an RGB frame, each row 40 px high, rippling around a line bent up by 60 px near the middle, the
    middle one's ink passing under a half-opaque disc. */
void strokeSevenWaveforms (benchmark::State& state)
{
    juce::Image frame (juce::Image::RGB, 900, 290, true);
    juce::Image disc (juce::Image::ARGB, 150, 150, true);
    {
        juce::Graphics g (disc);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
        g.fillEllipse (0.0f, 0.0f, 150.0f, 150.0f);
    }
    const juce::Image::BitmapData over (disc, juce::Image::BitmapData::readOnly);
    const auto amplitude = (float) state.range (0);

    constexpr int points = 161;
    std::array<std::array<juce::Point<float>, points>, 7> rows {};
    for (size_t row = 0; row < rows.size(); ++row)
        for (int j = 0; j < points; ++j)
        {
            const auto x = 260.0f + 578.0f * (float) j / (float) (points - 1);
            const auto bend = std::exp (-std::pow ((x - 550.0f) / 120.0f, 2.0f)) * 60.0f;
            const auto theta = 4.0f * juce::MathConstants<float>::pi * (float) j / (float) (points - 1) + (float) row;
            rows[row][(size_t) j] = { x, 40.0f * (float) row + 20.0f - bend - amplitude * std::sin (theta) };
        }

    for (auto _ : state)
    {
        juce::Image::BitmapData into (frame, juce::Image::BitmapData::readWrite);
        for (size_t row = 0; row < rows.size(); ++row)
            sorvane::strokeWaveform (into, { 900, 290 }, rows[row].data(), points, row == 4 ? 1.35f : 0.9f,
                                     juce::Colour (0xb0c8d0d8), &over, { 475, 70 });
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (strokeSevenWaveforms)->Arg (3)->Arg (17)->Unit (benchmark::kMicrosecond);
} // namespace torvik::bench
