/*
 * Checks designTemperature, which turns a temperature, a resonance and a sample rate into the
 * settings of a cool and a hot filter, and TemperatureFilters, which applies such a design to a
 * buffer in place. The design is first compared as plain numbers, then run on noise and on sines.
 * The filters are prepared at the same rate the design was made for, and they carry their state
 * from one block to the next.
 */
#include "engine/Temperature.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace sorvane::engine
{
namespace
{
TEST (Temperature, DesignSpansCoolToHot)
{
    struct Case
    {
        float temperature, resonance;
        float cool, coolQ, hot, hotQ, trim;
    };
    // A side stays open until the temperature moves towards it. At 0 a resonance of 1 changes
    // nothing; at 1 the hot side reaches 300 Hz with a Q of 4, the cool side stays at 20 kHz, and
    // the trim is 1 / sqrt (5.657) = 0.42.
    const Case cases[] {
        { 0.0f, 1.0f, 20000.0f, 0.70710677f, 16.0f, 0.70710677f, 1.0f },
        { -1.0f, 0.0f, 800.0f, 0.70710677f, 16.0f, 0.70710677f, 1.0f },
        { 1.0f, 1.0f, 20000.0f, 0.70710677f, 300.0f, 4.0f, 1.0f / std::sqrt (4.0f / 0.70710677f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.temperature);
        const auto d = designTemperature (c.temperature, c.resonance, 48000.0);
        EXPECT_NEAR (d.coolCutoff, c.cool, 0.01f);
        EXPECT_NEAR (d.coolResonance, c.coolQ, 1.0e-5f);
        EXPECT_NEAR (d.hotCutoff, c.hot, 0.01f);
        EXPECT_NEAR (d.hotResonance, c.hotQ, 1.0e-5f);
        EXPECT_NEAR (d.trim, c.trim, 1.0e-5f);
    }
    EXPECT_NEAR (designTemperature (1.0f, 1.0f, 48000.0).trim, 0.42f, 0.005f);
}

TEST (Temperature, CutoffsStayBelowNyquistAndTheFiltersStable)
{
    // At 8000, 22050 and 32000 Hz half the rate lies below the open cool cutoff of 20 kHz, so the
    // design has to lower it there.
    for (const auto rate : { 8000.0, 22050.0, 32000.0, 44100.0, 96000.0 })
        for (const auto t : { -1.0f, -0.3f, 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, temperature " << t);
            const auto d = designTemperature (t, 1.0f, rate);
            EXPECT_LT (d.coolCutoff, rate / 2.0);
            EXPECT_LT (d.hotCutoff, rate / 2.0);

            TemperatureFilters filters;
            filters.prepare (rate);
            juce::AudioBuffer<float> buffer (2, 4096);
            torvik::testing::TestRandom random (9);
            double peak = 0.0;
            for (int block = 0; block < 20; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    torvik::testing::fillInput (torvik::testing::InputKind::random, random, buffer.getWritePointer (ch), 4096);
                filters.process (d, buffer);
                // Has to come before the peak: std::max (peak, NaN) returns peak, so a NaN would
                // not show in it.
                ASSERT_TRUE (torvik::testing::allFinite (buffer.getReadPointer (0), 4096));
                peak = std::max (peak, (double) buffer.getMagnitude (0, 4096));
            }
            EXPECT_LT (peak, 10.0);
        }
}

TEST (Temperature, CoolLowPassesHotHighPasses)
{
    struct Case
    {
        float temperature;
        double frequency;
        bool passes;
    };
    const Case cases[] { { -1.0f, 200.0, true }, { -1.0f, 6000.0, false }, { 1.0f, 3000.0, true },
                         { 1.0f, 60.0, false }, { 0.0f, 60.0, true }, { 0.0f, 6000.0, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.temperature << " at " << c.frequency << " Hz");
        TemperatureFilters filters;
        filters.prepare (48000.0);
        const auto tone = torvik::testing::makeSine (c.frequency, 48000.0, 48000, 0.5f);
        juce::AudioBuffer<float> buffer (2, 48000);
        buffer.copyFrom (0, 0, tone.data(), 48000);
        buffer.copyFrom (1, 0, tone.data(), 48000);
        filters.process (designTemperature (c.temperature, 0.0f, 48000.0), buffer);
        std::vector<float> out (buffer.getReadPointer (0), buffer.getReadPointer (0) + 48000);
        // Only the second half is measured, once the filters have settled; dividing by the input
        // amplitude of 0.5 gives the gain.
        const auto gain = torvik::testing::toneAmplitude (out, c.frequency, 48000.0, 24000, 24000) / 0.5;
        if (c.passes)
            EXPECT_GT (gain, 0.8);
        else
            EXPECT_LT (gain, 0.2);
    }
}
} // namespace
} // namespace sorvane::engine
