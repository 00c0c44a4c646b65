// The output chain's state-variable filters must give exactly what the framework's filter of the same design gives.
#include "engine/StateVariableFilter.h"
#include "support/Bits.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>


namespace sorvane::engine
{
namespace
{
using torvik::testing::sameBits;

// Both filters hear the same noise and are retuned together between blocks, so their histories
// stay comparable. Differences are counted over a whole case rather than stopping at the first, so
// a failure shows how many samples are off.
TEST (StateVariableFilter, GivesTheFrameworkFiltersSamplesBitForBit)
{
    struct Case
    {
        StateVariableFilter::Type type;
        juce::dsp::StateVariableTPTFilterType frameworkType;
        double rate;
        float cutoff, resonance;
    };
    const Case cases[] {
        { StateVariableFilter::Type::highpass, juce::dsp::StateVariableTPTFilterType::highpass, 48000.0, 28.0f, 0.70710677f },
        { StateVariableFilter::Type::highpass, juce::dsp::StateVariableTPTFilterType::highpass, 44100.0, 300.0f, 4.0f },
        { StateVariableFilter::Type::lowpass, juce::dsp::StateVariableTPTFilterType::lowpass, 96000.0, 20000.0f, 0.70710677f },
        { StateVariableFilter::Type::lowpass, juce::dsp::StateVariableTPTFilterType::lowpass, 48000.0, 800.0f, 3.5f },
        { StateVariableFilter::Type::bandpass, juce::dsp::StateVariableTPTFilterType::bandpass, 22050.0, 5000.0f, 1.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << c.rate << ", cutoff " << c.cutoff << ", Q " << c.resonance);
        StateVariableFilter ours;
        juce::dsp::StateVariableTPTFilter<float> theirs;
        ours.setType (c.type);
        theirs.setType (c.frameworkType);
        ours.prepare (c.rate);
        // The spec is rate, largest block and channel count; the blocks of 256 below stay within
        // the 512 declared here.
        theirs.prepare ({ c.rate, 512, 2 });

        juce::Random random (7);
        int differing = 0;
        for (int block = 0; block < 40; ++block)
        {
            // The design moves between blocks, as the temperature does.
            const auto cutoff = c.cutoff * (1.0f - 0.01f * (float) (block % 9));
            // Cutoff steps through 9 values, down to 0.92 of the case's, and Q through 5, up to
            // 1.08 times. As 9 and 5 share no factor, a pair would repeat only after 45 blocks, so
            // all 40 blocks differ.
            const auto q = c.resonance * (1.0f + 0.02f * (float) (block % 5));
            ours.setCutoffFrequency (cutoff);
            theirs.setCutoffFrequency (cutoff);
            ours.setResonance (q);
            theirs.setResonance (q);
            // The channels alternate sample by sample, so state leaking from one channel into the
            // other would show at once.
            for (int i = 0; i < 256; ++i)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto x = random.nextFloat() * 2.0f - 1.0f;
                    const auto a = ours.processSample (channel, x), b = theirs.processSample (channel, x);
                    differing += sameBits (a, b) ? 0 : 1;
                }
        }
        EXPECT_EQ (differing, 0);

        // After a reset both must start again alike, with nothing left of the 40 blocks just
        // played.
        ours.reset();
        theirs.reset();
        EXPECT_EQ (ours.processSample (1, 0.5f), theirs.processSample (1, 0.5f));
    }
}
TEST (StateVariableFilter, APairRunTogetherGivesWhatOneAfterTheOtherGives)
{
    // The output chain runs its two low-cut stages together; both channels of both filters must come out as
    // processSample channel by channel, first filter then second, over blocks, for every pair of types.
    using T = StateVariableFilter::Type;
    for (const auto firstType : { T::highpass, T::bandpass, T::lowpass })
        for (const auto secondType : { T::highpass, T::lowpass })
        {
            StateVariableFilter a, b, refA, refB;
            // Each reference filter gets exactly the settings of its partner; any difference later
            // then comes from the way of processing alone.
            for (auto* f : { &a, &refA })
            {
                f->prepare (44100.0);
                f->setType (firstType);
                f->setCutoffFrequency (37.0f);
                f->setResonance (0.7071f);
            }
            for (auto* f : { &b, &refB })
            {
                f->prepare (44100.0);
                f->setType (secondType);
                f->setCutoffFrequency (1234.0f);
                f->setResonance (2.5f);
            }
            std::uint32_t noise = 7;
            for (int block = 0; block < 40; ++block)
            {
                // Lengths run from 1 to 300: block 0 has 1 sample, block 1 has 38, and block 9
                // wraps round to 1 + 333 % 300 = 34.
                const auto n = 1 + (block * 37) % 300;
                std::vector<float> left ((size_t) n), right ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    noise = noise * 1664525u + 1013904223u;
                    // The upper 24 bits fit a float exactly and give -0.5 up to 0.5; every fifth
                    // block is lifted by 0.3, to -0.2 up to 0.8.
                    left[(size_t) i] = (float) (noise >> 8) / 16777216.0f - 0.5f + (block % 5 == 0 ? 0.3f : 0.0f);
                    right[(size_t) i] = block % 3 == 0 ? -left[(size_t) i] : 0.25f * left[(size_t) i];
                }
                // processPair overwrites its input, so the reference input has to be copied first.
                auto refLeft = left, refRight = right;
                StateVariableFilter::processPair (a, b, left.data(), right.data(), n);
                // The first filter finishes the whole block before the second starts on its
                // output. No filter is reset between blocks, so an error in carried state also
                // surfaces later.
                for (auto* f : { &refA, &refB })
                    for (int i = 0; i < n; ++i)
                    {
                        refLeft[(size_t) i] = f->processSample (0, refLeft[(size_t) i]);
                        refRight[(size_t) i] = f->processSample (1, refRight[(size_t) i]);
                    }
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (sameBits (left[(size_t) i], refLeft[(size_t) i])) << "block " << block << " " << i;
                    ASSERT_TRUE (sameBits (right[(size_t) i], refRight[(size_t) i])) << "block " << block << " " << i;
                }
            }
        }
}
} // namespace
} // namespace sorvane::engine
