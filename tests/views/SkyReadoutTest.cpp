#include "views/SkyReadout.h"

#include "look/LabelStyles.h"
#include "look/WcagContrast.h"
#include "views/SkyFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

struct ReadoutRig
{
    SorvaneProcessor p;
    SkyReadout view{ p };
    juce::StringArray hints;

    ReadoutRig()
    {
        view.setSize (300, 150);
        view.onHint = [this] (const juce::String& text) { hints.add (text); };
    }
};
} // namespace

TEST (SkyReadout, ShowsEmptySkyWithoutAPassingApproach)
{
    ReadoutRig rig;
    auto a = approachAt (0.0, "(2004 MN4)", true);
    a.missKm = 384400.0 * 0.1;
    a.speedKmS = 7.44;
    a.diameterKm = 0.37;
    rig.p.installWeek ({ a, approachAt (30.0) });

    for (const int index : { -1, 2, 1000 })
    {
        rig.p.readout.passingIndex = index;
        EXPECT_EQ (rig.view.nameText(), "Empty sky") << index;
        EXPECT_TRUE (rig.view.dataText().isEmpty());
    }

    rig.p.readout.passingIndex = 0;
    EXPECT_EQ (rig.view.nameText(), "(2004 MN4)");
    EXPECT_EQ (rig.view.dataText(), "0.10 LD   7.4 km/s   370 m   POTENTIALLY HAZARDOUS");

    rig.p.readout.passingIndex = 1;
    EXPECT_EQ (rig.view.dataText(), "7.80 LD   12.0 km/s   200 m");

    // Extreme measurements stay readable numbers.
    a.missKm = 1.0e300;
    a.speedKmS = std::numeric_limits<double>::infinity();
    a.diameterKm = 1.0e300;
    rig.p.installWeek ({ a });
    rig.p.readout.passingIndex = 0;
    EXPECT_EQ (rig.view.dataText(), juce::String (1.0e300 / 384400.0, 2, true) + " LD   - km/s   1000000000000000 m"
                                                                                 "   POTENTIALLY HAZARDOUS");
    paintedImage (rig.view, juce::Colours::black);
}

TEST (SkyReadout, MetersAreHoverZonesThatExplainThemselves)
{
    ReadoutRig rig;
    rig.p.readout.passingIndex = -1;
    paintedImage (rig.view, juce::Colours::black); // lays the meters out

    // Without an approach: 14 + 20 + 8 from the top, then rows of 16 with gaps of 4.
    EXPECT_EQ (rig.view.hotZones[0], juce::Rectangle<int> (0, 42, 300, 16));
    EXPECT_EQ (rig.view.hotZones[3], juce::Rectangle<int> (0, 102, 300, 16));

    rig.view.mouseMove (mouseAt (rig.view, { 100.0f, 50.0f }));
    rig.view.mouseMove (mouseAt (rig.view, { 120.0f, 52.0f })); // the same meter: no second call
    rig.view.mouseMove (mouseAt (rig.view, { 100.0f, 110.0f }));
    rig.view.mouseMove (mouseAt (rig.view, { 100.0f, 140.0f }));
    ASSERT_EQ (rig.hints.size(), 3);
    EXPECT_EQ (rig.hints[0], SkyReadout::meters[0].hint);
    EXPECT_EQ (rig.hints[1], SkyReadout::meters[3].hint);
    EXPECT_TRUE (rig.hints[2].isEmpty());

    // Leaving with no meter hovered still clears the hint once.
    rig.view.mouseExit (mouseAt (rig.view, { 0.0f, 0.0f }));
    EXPECT_EQ (rig.hints.size(), 4);
    EXPECT_EQ (rig.view.hovered, -1);

    // A readout 40 px high shows only the first rows: its meters have no height and cannot be hovered.
    rig.view.setSize (300, 40);
    paintedImage (rig.view, juce::Colours::black);
    for (const auto& zone : rig.view.hotZones)
        EXPECT_EQ (zone.getHeight(), 0);
    rig.view.mouseMove (mouseAt (rig.view, { 100.0f, 39.0f }));
    EXPECT_EQ (rig.view.hovered, -1);
}

TEST (SkyReadout, RepaintsOnlyWhenWhatItShowsMoves)
{
    // The readout as blocks that have heard nothing yet leave it (a processor with no block derives it from its
    // first week at once).
    ReadoutRig rig;
    rig.p.readout.passingIndex = -1;
    for (auto* meter : { &rig.p.readout.shownPull, &rig.p.readout.shownSpeed, &rig.p.readout.shownMass,
                         &rig.p.readout.shownCorona })
        *meter = 0.0f;
    EXPECT_TRUE (rig.view.refresh()); // the first look
    EXPECT_FALSE (rig.view.refresh());

    rig.p.readout.shownPull = 0.001f;
    EXPECT_FALSE (rig.view.refresh());
    rig.p.readout.shownPull = 0.01f;
    EXPECT_TRUE (rig.view.refresh());

    rig.p.readout.passingIndex = 0;
    EXPECT_TRUE (rig.view.refresh());
    // A new week at the same index, on a processor whose blocks run: they, not the week's loader, write the readout.
    rig.p.audioActivity.noteBlockAt (AudioActivity::now());
    rig.p.loadBuiltInWeek (3);
    EXPECT_TRUE (rig.view.refresh());
    EXPECT_FALSE (rig.view.refresh());
}

TEST (SkyReadout, PaintsItsMetersInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        SkinScope skin (name);
        const auto& s = mirrow::skin::current();
        ReadoutRig rig;
        rig.p.readout.passingIndex = -1;
        rig.p.readout.shownPull = 1.0f;
        rig.p.readout.shownSpeed = 0.0f;
        rig.p.readout.shownCorona = 0.5f;

        const auto image = paintedImage (rig.view, s.screenMid);
        const auto track = s.screenLine.brighter (0.3f);
        const auto pull = rig.view.hotZones[0].getCentre();
        EXPECT_TRUE (near (image.getPixelAt (250, pull.y), accentInk(), 40)); // a full PULL bar
        const auto speed = rig.view.hotZones[1].getCentre();
        EXPECT_TRUE (near (image.getPixelAt (250, speed.y), track, 6)); // an empty SPEED track
        const auto corona = rig.view.hotZones[3].getCentre();
        // Half a CORONA bar, in the hazard's hue, standing out from its track as a mark does.
        const auto bar = image.getPixelAt (100, corona.y);
        EXPECT_NEAR (bar.getHue(), s.hazard.getHue(), 0.04f);
        EXPECT_GT (bar.getSaturation(), 0.3f);
        EXPECT_GE (mirrow::skin::contrastRatio (bar, track), 3.0f);
        EXPECT_TRUE (near (image.getPixelAt (290, corona.y), track, 6));
    }
}
} // namespace sorvane
