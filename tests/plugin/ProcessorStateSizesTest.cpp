/*
 * Restores project states whose texts declare false sizes, and checks that the rest of the project
 * survives. The last test starts the disabled one in a child, with an address-space limit where
 * one can be set, so that an allocation of the declared size fails there. The child saves one good
 * project with a take, derives the crafted states from its XML and restores each over a processor
 * already playing that project. Crafted take rows must keep the playing take and report a reason,
 * the other rows must keep their attribute as text, and each processor must still render and save.
 */
#include "engine/VoiceSample.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeWav.h"
#include "support/CraftedSizes.h"
#include "support/StateBlocks.h"
#include "support/TakeFixtures.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
/** Under this address-space limit the test program runs with room to spare; every crafted size asks for more. */
constexpr rlim_t sizesAddressSpace = (rlim_t) 1 << 30;

/** The processor renders a note with finite output and something audible, and saves a state it restores. */
void expectWorking (SorvaneProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    float peak = 0.0f;
    bool finite = true;
    // 40 blocks of 512 samples are about 0.43 s at the 48000 Hz the caller prepared, time for the
    // note to sound.
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // Kept apart from the peak because std::max (peak, NaN) returns the peak, which
                // would hide a NaN.
                finite = finite && std::isfinite (buffer.getSample (c, i));
                peak = std::max (peak, std::abs (buffer.getSample (c, i)));
            }
    }
    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 8u);
    SorvaneProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    // A take or week that failed to restore would leave its sentence here.
    EXPECT_TRUE (again.weekStatus().isEmpty()) << again.weekStatus();
}

/** The sentence a crafted take row is meant to leave on the status line, after the state's own. */
juce::String takeProblem (const char* name, const juce::String& savedAudio)
{
    // JUCE writes base-64 text as the byte count, a dot, then characters of 6 bits each. 44 bytes
    // become 59 characters, and 59 * 6 / 8 gives 44 again.
    const auto declared = savedAudio.upToFirstOccurrenceOf (".", false, false).getLargeIntValue();
    const auto characters = savedAudio.fromFirstOccurrenceOf (".", false, false).length();
    const juce::String shape (name);
    if (shape == "take-minus-one" || shape == "take-not-base64")
        return "Its audio text is damaged.";
    if (shape == "take-huge-lying-wav")
        return "Its audio text claims 1500000000 bytes but holds 44.";
    // The complaint here is about the audio's length, not about the text's size.
    if (shape == "take-lying-wav")
        return "Its audio is too short for a take.";
    if (shape == "take-larger-than-present")
        return "Its audio text claims " + juce::String (declared + 1000) + " bytes but holds "
               + juce::String ((juce::int64) characters * 6 / 8) + ".";
    // Truncated to half its characters, count and dot included.
    const auto kept = savedAudio.substring (0, savedAudio.length() / 2).fromFirstOccurrenceOf (".", false, false);
    // The count stands in front and survives the cut. A text of 100 bytes is "100." and 134
    // characters; half of those 138 leaves 65 after the dot, so it claims 100 and holds 48.
    return "Its audio text claims " + juce::String (declared) + " bytes but holds "
           + juce::String ((juce::int64) kept.length() * 6 / 8) + ".";
}

// Run only as the child of the test below, under its address-space limit.
TEST (ProcessorStateSizesChild, DISABLED_EveryCraftedSizeRestoresWithoutAllocatingIt)
{
    SorvaneProcessor source;
    source.prepareToPlay (48000.0, 512);
    source.parameters.getParameter ("gravity")->setValueNotifyingHost (0.75f);
    const auto take = ostvel::VoiceSample::create (torvik::testing::makeSine (220.0, 0.5, 48000.0), 48000.0, "kept");
    ASSERT_NE (take, nullptr);
    const auto audio = take::encodeWav (*take);
    source.restoreTake (audio, "kept", 48000.0, -1, -1, -1, -1);
    ASSERT_NE (source.currentTake(), nullptr);
    juce::MemoryBlock good;
    source.getStateInformation (good);
    const auto savedXml = torvik::testing::stateText (good);
    // The crafted states are made from this text, so it has to carry a take.
    ASSERT_TRUE (savedXml.contains ("takeAudio=\""));

    for (const auto& shape : torvik::testing::craftedSizeStates (savedXml))
    {
        SCOPED_TRACE (shape.name);
        SorvaneProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        // The good project goes in first, so there is a take to lose.
        processor.setStateInformation (good.getData(), (int) good.getSize());
        const auto before = processor.currentTake();
        ASSERT_NE (before, nullptr);
        // Moved off the saved 0.75, so that finding 0.75 again proves the crafted state was really
        // applied.
        processor.parameters.getParameter ("gravity")->setValueNotifyingHost (0.25f);

        const auto block = torvik::testing::makeStateBlock (shape.xml);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        // Everything else of the project comes back whatever the crafted part holds.
        EXPECT_FLOAT_EQ (processor.parameters.getParameter ("gravity")->getValue(), 0.75f);
        if (shape.kind == torvik::testing::CraftedKind::take)
        {
            // Compares the pointers: the very same take must stay, not an equal one decoded again.
            EXPECT_EQ (processor.currentTake(), before);
            EXPECT_EQ (processor.weekStatus(), "The take saved in this project could not be restored. "
                                                   + takeProblem (shape.name, audio));
        }
        else
        {
            // The attribute stays the text it is, wherever it stands.
            EXPECT_TRUE (processor.weekStatus().isEmpty()) << processor.weekStatus();
            ASSERT_NE (processor.currentTake(), nullptr);
            EXPECT_EQ (processor.takeAsWav(), audio);
            // Cuts the crafted attribute out of the XML: base64:x="5.abc" would give the name
            // base64:x and the value 5.abc.
            const auto text = shape.xml.fromFirstOccurrenceOf ("base64:", false, false);
            const juce::Identifier name ("base64:" + text.upToFirstOccurrenceOf ("=", false, false));
            const auto value = text.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto& state = processor.parameters.state;
            // The attribute may stand on the root, on midiMap or on the root's first child, tried
            // in that order.
            const auto holder = state.hasProperty (name) ? state
                                : state.getChildWithName ("midiMap").hasProperty (name)
                                    ? state.getChildWithName ("midiMap")
                                    : state.getChild (0);
            EXPECT_EQ (holder.getProperty (name).toString(), value);
            // JUCE can turn a "base64:" attribute into binary data, and a binary var's toString
            // gives base-64 text again, so the comparison above cannot tell the two apart.
            EXPECT_TRUE (holder.getProperty (name).isString());
        }
        expectWorking (processor);
    }
}

TEST (ProcessorStateSizes, SizesTheStateDeclaresAreNeverAllocatedAndEachRestoreSaysWhatItCould)
{
    // The name is a plain string that must match the child test's suite and name, DISABLED_
    // included; renaming one means renaming both.
    torvik::testing::TestChild child { "ProcessorStateSizesChild.DISABLED_EveryCraftedSizeRestoresWithoutAllocatingIt" };
    // The limit is 2^30 = 1073741824 bytes, below the 1500000000 one row claims. Where no limit
    // can be set, the child still checks what each restore leaves and reports.
    if (torvik::testing::addressSpaceCanBeLimited())
        child.limits.addressSpaceLimit = sizesAddressSpace;
    const auto outcome = torvik::testing::runTestInChild (child);
    EXPECT_TRUE (outcome.passed) << outcome.failure;
}
} // namespace
} // namespace sorvane
