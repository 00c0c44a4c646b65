#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

// The processor itself, given blocks longer than the size it was prepared for (the Standalone's device, a host that
// calls it directly): its own buffers hold, what must grow grows, and the sound is finite, silent before the first
// note and heard after it, with the reverb re-derived every 16 samples and once a block ("embers").
TEST (LongerBlocks, PlayFiniteWithNothingBeforeTheNote)
{
    for (const auto embers : { 0.0f, 1.0f })
        for (const int size : { 513, 600, 1024, 4096, 8192 })
        {
            SCOPED_TRACE ("blocks of " + std::to_string (size) + (embers > 0.5f ? ", embers" : ""));
            SorvaneProcessor p;
            p.setRateAndBufferSizeDetails (48000.0, 512);
            p.prepareToPlay (48000.0, 512);
            setParameter (p, "embers", embers);
            setParameter (p, "space", 1.0f);
            const auto noteAt = 20000;
            const auto out = render (p, { { noteAt, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110) },
                                          { 40000, juce::MidiMessage::noteOff (1, 60) } },
                                     60000, size);
            float before = 0.0f, after = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const auto x = out.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (x)) << "channel " << c << " sample " << i;
                    (i < noteAt ? before : after) = std::max (i < noteAt ? before : after, std::abs (x));
                }
            EXPECT_LT (before, 1.0e-3f);
            EXPECT_GT (after, 0.01f);
        }
}
} // namespace
} // namespace sorvane
