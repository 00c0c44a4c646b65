/*
 * Checks how the origin panel words and paints where an object was discovered and ranged. The
 * static row and caption functions are tested first as plain text: each takes a pointer to an
 * approach and answers from the provenance registry, the object's own observation fields or a
 * fallback. The registry is shared by the whole process and has to be loaded before any lookup.
 * Later tests paint whole panels, where the processor's week and passing index choose the object,
 * and measure the label column.
 */
#include "views/OriginPanel.h"
#include "views/StationName.h"
#include "sky/Provenance.h"

#include "views/SkyFixtures.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

// The id goes nowhere but into the url, after "sstr=", so a lookup by id has to read it from
// there. An empty id leaves the url ending at "sstr=", which the tests use for an object with no
// record.
ostvel::Approach objectWithId (const juce::String& id, const juce::String& name = "(object)")
{
    auto a = approachAt (10.0, name);
    a.url = "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=" + id;
    return a;
}

int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += colourDistance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return count;
}
} // namespace

TEST (OriginPanel, StationNamesAreShortened)
{
    struct Row
    {
        const char* name;
        const char* shown;
    };
    // The last row spells "DSS 14" with a space instead of a hyphen and comes through unchanged,
    // so a name outside the known patterns is kept whole. The padded "Green Bank" row loses only
    // its outer spaces.
    static const Row rows[] = {
        { "DSS-14 (70 m, Goldstone)", "Goldstone DSS-14" },
        { "DSS-13", "Goldstone DSS-13" },
        { "DSS-47 (ATCA)", "ATCA Narrabri" },
        { "Tromso (EISCAT UHF)", "Troms\xc3\xb8 EISCAT" },
        { "Arecibo (305 m)", "Arecibo" },
        { "  Green Bank ", "Green Bank" },
        { "Goldstone DSS 14, Fort Irwin", "Goldstone DSS 14, Fort Irwin" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (stationName (row.name), juce::String::fromUTF8 (row.shown)) << row.name;
}

TEST (OriginPanel, AFlashLastsEighteenHundredMilliseconds)
{
    SorvaneProcessor p;
    OriginPanel panel (p);
    EXPECT_FALSE (panel.recentlyFlashed());

    const auto now = juce::Time::getMillisecondCounter();
    // The panel reads the clock itself a moment later, so the age is 1700 ms or slightly more,
    // leaving just under 100 ms for a slow run. The limit is exclusive: an age of exactly 1800
    // already counts as over.
    panel.flashStart = now - 1700;
    EXPECT_TRUE (panel.recentlyFlashed());
    panel.flashStart = now - 1800;
    EXPECT_FALSE (panel.recentlyFlashed());
}

TEST (OriginPanel, RowsComeFromTheRegistryOrTheObservationsOrSayUnknown)
{
    // The registry is filled by the first processor; this test may run before any exists.
    sorvane::loadEmbeddedProvenance();

    // A ground discovery with two radar tracks.
    const auto apophis = objectWithId ("2099942");
    auto row = OriginPanel::discoveryRow (&apophis);
    EXPECT_EQ (row.label, "OBSERVATORY");
    EXPECT_EQ (row.value, "Kitt Peak");
    EXPECT_EQ (row.sub, "2004-Jun-19   R. A. Tucker, D. J. Tholen and F. Bernardi");
    row = OriginPanel::radarRow (&apophis);
    EXPECT_EQ (row.value, "Arecibo");
    EXPECT_EQ (row.sub, "10 radar obs   Goldstone DSS 14, Fort Irwin, 13");
    EXPECT_EQ (OriginPanel::diagramCaption (&apophis), "KITT PEAK");

    // A discovery from orbit.
    const auto phaethon = objectWithId ("2003200");
    EXPECT_EQ (OriginPanel::discoveryRow (&phaethon).label, "SPACECRAFT");
    EXPECT_EQ (OriginPanel::diagramCaption (&phaethon), "IN ORBIT");

    // A long site is cut to 29 characters and an ellipsis.
    const auto spacewatch = objectWithId ("2065803");
    EXPECT_EQ (OriginPanel::diagramCaption (&spacewatch),
               juce::String ("STEWARD OBSERVATORY, KITT PEA") + juce::String::fromUTF8 ("\xe2\x80\xa6"));

    // No discovery record: the object's own observations, with the arc in years or days.
    struct Arc
    {
        int days;
        const char* sub;
    };
    // The span is given in years for 730 days (730 / 365.25 rounds to 2.0) and in days for 364. An
    // arc of 0 drops the "over" part altogether.
    static constexpr Arc arcs[] = { { 730, "120 observations over 2.0 years" },
                                    { 364, "120 observations over 364 days" },
                                    { 0, "120 observations" } };
    for (const auto& arc : arcs)
    {
        auto unknown = objectWithId ("1");
        unknown.firstObservation = "1999-03-02";
        unknown.observationsUsed = 120;
        unknown.dataArcDays = arc.days;
        row = OriginPanel::discoveryRow (&unknown);
        EXPECT_EQ (row.label, "FIRST SEEN");
        EXPECT_EQ (row.value, "1999-03-02");
        EXPECT_EQ (row.sub, arc.sub);
        EXPECT_EQ (OriginPanel::diagramCaption (&unknown), "SINCE 1999");
    }

    // ... or the registry's record of them.
    const auto registered = objectWithId ("1000750");
    // The test sets no observation fields on this object, so the date, count and arc must be found
    // through its id.
    row = OriginPanel::discoveryRow (&registered);
    EXPECT_EQ (row.label, "FIRST SEEN");
    EXPECT_EQ (row.value, "2013-07-04");
    EXPECT_EQ (row.sub, "301 observations over 6.7 years");

    // Nothing known: no invented record.
    const auto nothing = objectWithId ("");
    row = OriginPanel::discoveryRow (&nothing);
    EXPECT_EQ (row.label, "OBSERVATORY");
    EXPECT_EQ (row.value, "Unknown");
    EXPECT_EQ (row.sub, "no discovery record and no observation history");
    EXPECT_EQ (OriginPanel::radarRow (&nothing).value, "No radar");
    EXPECT_EQ (OriginPanel::diagramCaption (&nothing), "UNKNOWN");
    // A null object is accepted and gives an empty sub line, not the "no discovery record" text
    // that a real object without data gets.
    EXPECT_TRUE (OriginPanel::discoveryRow (nullptr).sub.isEmpty());

    // The week's sites, each once.
    EXPECT_EQ (OriginPanel::weekSites ({ objectWithId ("2231937"), apophis, nothing, objectWithId ("2285263") }),
               juce::String::fromUTF8 ("Lincoln Laboratory ETS, New Mexico  \xc2\xb7  Kitt Peak"));
    // Objects without a site are skipped, as `nothing` was in the longer list above. When none is
    // left, this message takes the place of the list.
    EXPECT_EQ (OriginPanel::weekSites ({ nothing }), "no attributable object");
}

TEST (OriginPanel, TheCardMarksTheDiscoverySiteOnItsMapInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        // The skin has to be in place before `s` is taken and the panels are painted, because the
        // expected colours are read from it.
        SkinScope skin (name);
        const auto& s = mirrow::skin::current();
        SorvaneProcessor p;
        // Index 0 has a discovery site and index 1 has none; `passingIndex` switches between them
        // below.
        p.installWeek ({ objectWithId ("2099942", "(2004 MN4)"), objectWithId ("", "(Nobody)") });

        OriginPanel card (p);
        card.variant = 1;
        card.setSize (640, 185);

        p.readout.passingIndex = 0;
        const auto marked = paintedImage (card, s.screenMid);
        EXPECT_GT (pixelsNear (marked, s.hazard, 30), 12);                       // the site's disc on the map
        EXPECT_GT (pixelsNear (marked, s.screenLine.brighter (0.55f), 10), 200); // the coast lines

        p.readout.passingIndex = 1;
        // Without a site no pixel may come near the hazard colour, which shows that the pixels
        // counted above belong to the disc and not to other parts of the card.
        EXPECT_EQ (pixelsNear (paintedImage (card, s.screenMid), s.hazard, 30), 0);

        // The diagram: its glyph, dashes and caption are drawn; a running flash adds its bright comet.
        OriginPanel diagram (p);
        diagram.setSize (150, 185);
        p.readout.passingIndex = 0;
        const auto still = paintedImage (diagram, s.screenMid);
        // (Counted as ink off the screen's colour: the dashes fall between pixel rows and the caption's edges
        // depend on the face, so few pixels take any one colour exactly.)
        const auto ink = still.getWidth() * still.getHeight() - pixelsNear (still, s.screenMid, 30);
        // The image has 150 x 185 = 27750 pixels, so this asks for ink on just under 2 percent of
        // them.
        EXPECT_GT (ink, 500);
        diagram.flashStart = juce::Time::getMillisecondCounter() - 150; // comet 1 on its way
        diagram.flashLevel = 1.0f;
        const auto flashing = paintedImage (diagram, s.screenMid);
        // Compared with the still image and not with a fixed count, since the caption may already
        // put some pixels near the text colour.
        EXPECT_GT (pixelsNear (flashing, s.screenText, 40), pixelsNear (still, s.screenText, 40));
    }
}

TEST (OriginPanel, TheCardsRowLabelsEndBeforeTheirValuesBegin)
{
    SorvaneProcessor p; // loads the embedded faces
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SkinScope skin (name);
        for (auto q : { 1.0f, 1.2f, 1.45f })
            for (auto textWidth : { 169, 300, 500 })
            {
                SCOPED_TRACE (juce::String (name) + " q " + juce::String (q) + " width " + juce::String (textWidth));
                const auto column = OriginPanel::cardLabelWidth (textWidth, q);
                // Only the 500 width passes 439 and takes the wider base: at q 1.45 the column is
                // at least 125 (86 x 1.45 = 124.7), against 96 for the two narrower widths. It may
                // be wider, as the labels below must also fit with 4 pixels to spare.
                EXPECT_GE (column, juce::roundToInt ((textWidth > 439 ? 86.0f : 66.0f) * q));
                for (const auto* label : { "OBSERVATORY", "SPACECRAFT", "FIRST SEEN", "RANGED", "THIS WEEK" })
                    EXPECT_LE (OriginPanel::cardLabelFont (q).getStringWidthFloat (label) + 4.0f, (float) column)
                        << label;
            }
    }
}
} // namespace sorvane
