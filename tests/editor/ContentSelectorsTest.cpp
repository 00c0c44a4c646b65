/*
 * Checks the segment selectors and the labels that follow them. Values enter through parameters, a
 * selector's choose or the processor's readout, and content.timerCallback is the tick that carries
 * them to the labels, so the tests call it by hand before they read a text or a position. A
 * running walk, given by transitSet and transitPosition together, takes precedence over the wave
 * parameter in the wave's name. The glyph painters are tested apart from this, by drawing into a
 * blank image.
 */
#include "editor/EditorFixture.h"
#include "plugin/ChoiceLists.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::EditorFixture;

class ContentSelectors : public torvik::testing::ContentTest
{
protected:

    /** How many pixels a glyph painter changes in a 60 by 30 cell. */
    static int inkedPixels (const SegmentSelector::GlyphPainter& painter, int cell)
    {
        // Cleared to transparent, so a pixel with any alpha was touched by the painter.
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so that all drawing
            // has reached the image.
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            painter (g, cell, { 0.0f, 0.0f, 60.0f, 30.0f });
        }
        int inked = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return inked;
    }
};

TEST_F (ContentSelectors, GlyphPaintersDrawTheirCellsAndNothingBeyond)
{
    EXPECT_GT (inkedPixels (content.waveSelector.glyphPainter, 0), 40);
    EXPECT_GT (inkedPixels (content.waveSelector.glyphPainter, 8), 40);
    // The index pairs straddle the end of each list: interval draws at 4 and not at 5, bend range
    // at 7 and not at 8. An index past the end must leave the image blank.
    EXPECT_GT (inkedPixels (content.intervalSelector.glyphPainter, 4), 0);
    EXPECT_EQ (inkedPixels (content.intervalSelector.glyphPainter, 5), 0);
    EXPECT_GT (inkedPixels (content.bendRangeSelector.glyphPainter, 7), 0);
    EXPECT_EQ (inkedPixels (content.bendRangeSelector.glyphPainter, 8), 0);
    EXPECT_EQ (content.waveSelector.glyphRowHeight, 22);
    EXPECT_EQ (content.intervalSelector.glyphRowHeight, 20);
}

TEST_F (ContentSelectors, SelectorsWriteTheirParametersAndTheirLabelsFollow)
{
    // Without an attached parameter, choose would have nothing to write to and the check after it
    // would mean nothing.
    ASSERT_NE (content.intervalSelector.parameter, nullptr);
    content.intervalSelector.choose (2);
    EXPECT_EQ ((int) f.processor->parameters.getRawParameterValue ("interval")->load(), 2);

    torvik::testing::setParameter (*f.processor, "bendRange", 6.0f);
    torvik::testing::setParameter (*f.processor, "wave", 6.0f);
    content.timerCallback();
    // The parameters hold list indices, not amounts: interval 2 reads "unison", bendRange 6 reads
    // "12 st" and wave 6 reads "BELL".
    EXPECT_EQ (content.octaveValue().getText(), "unison");
    EXPECT_EQ (content.bendRangeValue().getText(), "12 st");
    EXPECT_EQ (content.waveName().getText(), "BELL");
    EXPECT_EQ (content.waveCaption().getText(), "WAVES");

    // While EVA walks, the wave name follows the wave it is on.
    torvik::testing::setParameter (*f.processor, "transitSet", (float) ((1 << 1) | (1 << 4)));
    // The mask has bits 1 and 4 set, 2 + 16 = 18, so the walk covers waves 1 and 4. At 1.75 the
    // name is that of wave 4, although the wave parameter is still 6.
    f.processor->readout.transitPosition = 1.75f;
    content.timerCallback();
    EXPECT_EQ (content.waveName().getText(), "PHASE");
    EXPECT_EQ (content.waveCaptionIndex, 4);
}

TEST_F (ContentSelectors, TheWaveNameMovesUnderItsWaveOnTheMixerPage)
{
    content.showSection (SorvaneContent::oscMixer);
    // segmentCentre is local to the selector; adding its x gives a position comparable with the
    // label's bounds.
    const auto centreUnder = [this] (int cell)
    { return juce::roundToInt (content.waveSelector.segmentCentre (cell)) + content.waveSelector.getX(); };

    // A wave chosen from outside (a host, a patch) moves the name at the next tick, EVA's walk too.
    for (auto [wave, position, cell] : { std::tuple { 1.0f, -1.0f, 1 }, { 6.0f, -1.0f, 6 }, { 6.0f, 1.75f, 4 } })
    {
        SCOPED_TRACE (cell);
        torvik::testing::setParameter (*f.processor, "wave", wave);
        // A negative position in the table means no walk, so the mask is cleared with it.
        // Otherwise the mask of the last row would be set for the plain waves too.
        torvik::testing::setParameter (*f.processor, "transitSet", position < 0.0f ? 0.0f
                                                                                     : (float) ((1 << 1) | (1 << 4)));
        f.processor->readout.transitPosition = position;
        content.timerCallback();
        EXPECT_EQ (content.waveName().getText(), params::waveName (cell));
        EXPECT_EQ (content.waveName().getBounds().getCentreX(), centreUnder (cell));
    }
}

TEST_F (ContentSelectors, ThePairReadoutHoldsThePairSlidersText)
{
    for (auto pair : { 0.0f, 0.37f, 1.0f })
    {
        torvik::testing::setParameter (*f.processor, "pair", pair);
        content.timerCallback();
        // Compared with the slider's own formatting, so the test holds if the wording of the text
        // changes.
        EXPECT_EQ (content.pairReadout().getText(),
                   content.pairKnob.slider.getTextFromValue (content.pairKnob.slider.getValue()));
        EXPECT_TRUE (content.pairReadout().getText().isNotEmpty());
    }
    // The loop ends with pair at 1, so this shows that the value reached the slider, not merely
    // that slider and readout agree.
    EXPECT_EQ (content.pairReadout().getText(), content.pairKnob.slider.getTextFromValue (1.0));
}

TEST_F (ContentSelectors, TheWaveNameFadesWhileThePointerIsOverTheSelector)
{
    // Calling an empty std::function throws, so the test stops here if no handler is set.
    ASSERT_TRUE (content.waveSelector.onHoverLevel != nullptr);
    // Calling the handler directly gives the two end levels at once, with no pointer or animation:
    // 1 hides the name, 0 restores it.
    content.waveSelector.onHoverLevel (1.0f);
    EXPECT_EQ (content.waveName().getAlpha(), 0.0f);
    content.waveSelector.onHoverLevel (0.0f);
    EXPECT_EQ (content.waveName().getAlpha(), 1.0f);
}

TEST_F (ContentSelectors, OnlyTheMixerPageShowsTheWaveAndOctaveSelectors)
{
    for (int section : { -1, 0, 1, 3, 4, 5 })
    {
        SCOPED_TRACE (section);
        content.showSection (section);
        EXPECT_EQ (content.waveSelector.isVisible(), section == SorvaneContent::oscMixer);
        EXPECT_EQ (content.octaveValue().isVisible(), section == SorvaneContent::oscMixer);
        // Unlike the two checks above, these do not depend on the section: both stay hidden for
        // each one listed.
        EXPECT_FALSE (content.bendRangeSelector.isVisible());
        EXPECT_FALSE (content.pairReadout().isVisible());
    }
}
} // namespace
} // namespace sorvane
