/*
 * These tests check how a scale text loaded into the processor reaches a reader that keeps its own
 * table. Loading or clearing changes the processor's name, text, description and table on the
 * calling side. The reader then calls pullScaleTable with its copy and the last version it saw,
 * and gets true only when a newer table was copied. A held lock makes the pull give up instead of
 * waiting, and the last test runs both sides on real threads.
 */
#include "plugin/SorvaneProcessor.h"

#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

#include <thread>

namespace sorvane
{
namespace
{
// Two degrees follow the count line: 3/2 is 1200 * log2(1.5) = 701.955 cents, and 2/1 is 1200.
const char* const fifths = "! fifths.scl\nA fifth and an octave\n2\n3/2\n2/1\n";

class ProcessorScales : public ::testing::Test
{
protected:
    // Declared before the processor, so it is built first and destroyed last, around the
    // processor's whole life.
    torvik::testing::ScopedCleanSettings clean;
    SorvaneProcessor processor;
    scala::TuningTable audioCopy;
    int seenVersion = 0;
};

TEST_F (ProcessorScales, NothingIsLoadedAtFirst)
{
    EXPECT_TRUE (processor.scaleName.isEmpty());
    EXPECT_EQ (processor.scaleTable.count, 0);
    EXPECT_FALSE (processor.pullScaleTable (audioCopy, seenVersion));
    EXPECT_EQ (seenVersion, 0);
}

TEST_F (ProcessorScales, ALoadedScaleReachesTheAudioCopyOnce)
{
    juce::String error;
    ASSERT_TRUE (processor.loadScale (fifths, "fifths.scl", error)) << error;
    EXPECT_EQ (processor.scaleName, "fifths.scl");
    EXPECT_EQ (processor.scaleDescription, "A fifth and an octave");
    EXPECT_EQ (processor.scaleText, fifths);
    EXPECT_EQ (processor.scaleTable.count, 2);

    ASSERT_TRUE (processor.pullScaleTable (audioCopy, seenVersion));
    EXPECT_EQ (audioCopy.count, 2);
    EXPECT_NEAR (audioCopy.cents[0], 701.955f, 0.001f);
    EXPECT_FLOAT_EQ (audioCopy.cents[1], 1200.0f);
    EXPECT_FALSE (processor.pullScaleTable (audioCopy, seenVersion));
}

TEST_F (ProcessorScales, TheAudioSideNeverWaitsForABusyLock)
{
    juce::String error;
    ASSERT_TRUE (processor.loadScale (fifths, {}, error));
    EXPECT_EQ (processor.scaleName, "scale.scl");

    {
        // A juce::SpinLock is not re-entrant, so a pull that waited for it on this same thread
        // would spin forever.
        const juce::SpinLock::ScopedLockType held (processor.scaleLock);
        EXPECT_FALSE (processor.pullScaleTable (audioCopy, seenVersion));
        EXPECT_EQ (audioCopy.count, 0);
        // The version must stay behind after a missed pull, or the next one would take the table
        // for already seen.
        EXPECT_EQ (seenVersion, 0);
    }

    // The next try, with the lock free, takes it.
    EXPECT_TRUE (processor.pullScaleTable (audioCopy, seenVersion));
    EXPECT_EQ (audioCopy.count, 2);
}

TEST_F (ProcessorScales, AFailedLoadChangesNothing)
{
    juce::String error;
    ASSERT_TRUE (processor.loadScale (fifths, "fifths.scl", error));
    ASSERT_TRUE (processor.pullScaleTable (audioCopy, seenVersion));

    // Degree 1 is valid and only degree 2 fails: 400 nines are about 10^400, some 1329 octaves. A
    // loader that stored degrees as it read them would leave a half-changed table.
    EXPECT_FALSE (processor.loadScale ("bad\n2\n3/2\n" + juce::String::repeatedString ("9", 400) + "/1\n", "bad.scl",
                                       error));
    EXPECT_EQ (error, "degree 2 lies more than 128 octaves from the first note");
    EXPECT_EQ (processor.scaleName, "fifths.scl");
    EXPECT_EQ (processor.scaleText, fifths);
    EXPECT_EQ (processor.scaleTable.count, 2);
    EXPECT_FALSE (processor.pullScaleTable (audioCopy, seenVersion));
}

TEST_F (ProcessorScales, ClearingDropsTheScaleAndTellsTheAudioSide)
{
    juce::String error;
    ASSERT_TRUE (processor.loadScale (fifths, "fifths.scl", error));
    ASSERT_TRUE (processor.pullScaleTable (audioCopy, seenVersion));

    processor.clearScale();
    EXPECT_TRUE (processor.scaleName.isEmpty());
    EXPECT_TRUE (processor.scaleText.isEmpty());
    EXPECT_TRUE (processor.scaleDescription.isEmpty());
    EXPECT_EQ (processor.scaleTable.count, 0);
    // The entries are zeroed along with the count, so no old 701.955 stays behind.
    EXPECT_EQ (processor.scaleTable.cents[0], 0.0f);

    ASSERT_TRUE (processor.pullScaleTable (audioCopy, seenVersion));
    EXPECT_EQ (audioCopy.count, 0);
    EXPECT_EQ (audioCopy.cents[0], 0.0f);

    // Clearing again, with nothing loaded, hands nothing over.
    processor.clearScale();
    EXPECT_FALSE (processor.pullScaleTable (audioCopy, seenVersion));
}

TEST_F (ProcessorScales, TheAudioCopyIsNeverTornWhileScalesChange)
{
    // Two scales whose every entry differs: a torn copy would mix them.
    juce::StringArray a, b;
    for (int i = 1; i <= 128; ++i)
    {
        // The decimal point makes the line a value in cents; a bare 10 would be read as the ratio
        // 10/1.
        a.add (juce::String (i * 10) + ".0");
        b.add (juce::String (i * 20) + ".0");
    }
    const auto textA = "a\n128\n" + a.joinIntoString ("\n");
    const auto textB = "b\n64\n" + b.joinIntoString ("\n");

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, taken { 0 };

    std::thread audio ([&] {
        scala::TuningTable copy;
        int version = 0;
        // Waiting for one taken copy keeps the test meaningful when every load ends before this
        // thread first runs.
        while (! done.load() || taken.load() == 0)
        {
            if (! processor.pullScaleTable (copy, version))
                continue;
            ++taken;
            // The count tells which scale the copy claims to be. All values are whole multiples of
            // 10 up to 1280, exact in a float, so plain comparison is enough.
            const auto step = copy.count == 128 ? 10.0f : 20.0f;
            for (int i = 0; i < copy.count; ++i)
                if (copy.cents[(size_t) i] != step * (float) (i + 1))
                    ++torn;
        }
    });

    juce::String error;
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE (processor.loadScale (i % 2 == 0 ? textA : textB, "x.scl", error)) << error;

    done.store (true);
    audio.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (taken.load(), 0);
}
} // namespace
} // namespace sorvane
