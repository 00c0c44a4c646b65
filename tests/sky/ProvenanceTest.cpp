/*
 * Checks how an approach is traced to the record of its discovery: an id is cut out of the
 * object's link and looked up in a registry loaded from JSON. The loader is tried first on a small
 * sample with damaged entries, then on the embedded data behind the shared registry. That registry
 * lives for the whole process, so tests on it must not expect a fresh one, while the sample tests
 * each fill their own.
 */
#include "sky/Provenance.h"

#include <gtest/gtest.h>

TEST (Provenance, SmallBodyIds)
{
    // The id is what follows "sstr=" up to the next & or the end, with spaces trimmed. A link
    // without that key gives an empty id.
    const std::pair<const char*, const char*> cases[] = {
        { "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=2099942", "2099942" },
        { "https://ssd.jpl.nasa.gov/sbdb.cgi?sstr=2099942&view=OPD", "2099942" },
        { "https://x/?sstr= 3731587 ", "3731587" },
        { "https://x/?sstr=", "" },
        { "https://x/?id=2099942", "" },
        { "", "" },
    };
    for (const auto& [url, id] : cases)
    {
        SCOPED_TRACE (url);
        EXPECT_EQ (sorvane::smallBodyId (url), id);
    }

    ostvel::Approach noLink;
    EXPECT_EQ (sorvane::provenanceFor (noLink), nullptr);
}

namespace
{
// Holds broken entries on purpose: a coast point with one number, a line with one point, a line
// that is text, a radar entry with no count, a repeated object key and an empty orbit.
const char* const sampleText = R"({
    "note": "ignored", "source": "ignored",
    "orbital_sites": ["IRAS"],
    "sites": {"Kitt Peak": {"lon": -111.6, "lat": 31.9, "mpc": "695"}},
    "coast": [[[0, 0], [10, 5], [20]], [[1, 1]], "not a line", [[3, 4], [5, 6]]],
    "objects": {
        "2099942": {"site": "Kitt Peak", "who": "Tucker", "date": "2004-Jun-19",
                    "radar": [["Arecibo", 10], ["lonely"], ["Goldstone", 13]]},
        "2003200": {"site": "IRAS", "who": "IRAS", "date": "1983-Oct-11"},
        "1": {"site": "Old"}, "1": {"site": "New"}
    },
    "orbits": {"2099942": {"first": "2004-03-15", "last": "2021-03-10", "obs": 8000, "arc": 6204},
               "5": {}}
})";
} // namespace

TEST (Provenance, LoadsEveryPart)
{
    ostvel::Provenance p;
    ostvel::loadProvenance (p, sampleText);
    ASSERT_TRUE (p.loaded);

    EXPECT_EQ (p.orbitalSites, juce::StringArray ("IRAS"));
    ASSERT_TRUE (p.sites.contains ("Kitt Peak"));
    EXPECT_FLOAT_EQ (p.sites["Kitt Peak"].lon, -111.6f);
    EXPECT_FLOAT_EQ (p.sites["Kitt Peak"].lat, 31.9f);

    // Of four coast entries two remain. The first loses its incomplete point and keeps two; the
    // line with a single point and the text are dropped.
    ASSERT_EQ (p.coast.size(), 2u);
    ASSERT_EQ (p.coast[0].size(), 2u);
    EXPECT_EQ (p.coast[0][1], juce::Point<float> (10.0f, 5.0f));
    EXPECT_EQ (p.coast[1][0], juce::Point<float> (3.0f, 4.0f));

    ASSERT_TRUE (p.discoveries.contains ("2099942"));
    const auto apophis = p.discoveries["2099942"];
    EXPECT_EQ (apophis.who, "Tucker");
    EXPECT_EQ (apophis.date, "2004-Jun-19");
    EXPECT_FALSE (apophis.fromOrbit);
    // "lonely" has no count and is left out, so Goldstone moves up to index 1.
    ASSERT_EQ (apophis.radar.size(), 2u);
    EXPECT_EQ (apophis.radar[1].dish, "Goldstone");
    EXPECT_EQ (apophis.radar[1].count, 13);

    const auto phaethon = p.discoveries["2003200"];
    // IRAS is listed among the orbital sites, which marks the discovery as made from orbit and
    // explains why it has no place on the map.
    EXPECT_TRUE (phaethon.fromOrbit);
    EXPECT_FALSE (p.sites.contains (phaethon.site));
    EXPECT_TRUE (phaethon.radar.empty());

    EXPECT_EQ (p.orbits["2099942"].obs, 8000);
    EXPECT_EQ (p.orbits["2099942"].arc, 6204);
    EXPECT_EQ (p.orbits["2099942"].first, "2004-03-15");
    EXPECT_EQ (p.orbits["5"].obs, 0);
    // Looking up a missing key also gives zeros, so the size is what shows that the empty orbit
    // "5" was stored.
    EXPECT_EQ (p.orbits.size(), 2);
}

TEST (Provenance, ReloadingReplacesRatherThanDoubles)
{
    ostvel::Provenance p;
    ostvel::loadProvenance (p, sampleText);
    ostvel::loadProvenance (p, sampleText);
    EXPECT_EQ (p.discoveries.size(), 3);
    EXPECT_EQ (p.coast.size(), 2u);
    EXPECT_EQ (p.orbitalSites.size(), 1);
    // When a key is repeated in the JSON, the later value wins.
    EXPECT_EQ (p.discoveries["1"].site, "New");

    for (const char* bad : { "not json", "[1, 2]", "" })
    {
        SCOPED_TRACE (bad);
        // A failed load must also clear what the good loads above left in place, so old records
        // are not mistaken for current ones.
        ostvel::loadProvenance (p, bad);
        EXPECT_FALSE (p.loaded);
        EXPECT_EQ (p.discoveries.size(), 0);
        EXPECT_EQ (p.sites.size(), 0);
        EXPECT_TRUE (p.coast.empty());
        EXPECT_TRUE (p.orbitalSites.isEmpty());
    }
}

TEST (Provenance, TheModuleRegistryIsLoadedOnceAndRecordsStayPut)
{
    sorvane::loadEmbeddedProvenance();
    const auto& registry = ostvel::provenance();
    ASSERT_TRUE (registry.loaded);

    // Our own data set's counts.
    EXPECT_EQ (registry.sites.size(), 16);
    EXPECT_EQ (registry.coast.size(), 43u);
    EXPECT_EQ (registry.discoveries.size(), 19);
    EXPECT_EQ (registry.orbits.size(), 4226);
    EXPECT_EQ (registry.orbitalSites, juce::StringArray ("IRAS"));
    int withRadar = 0;
    for (auto it = registry.discoveries.begin(); it != registry.discoveries.end(); ++it)
    {
        const auto& d = it.getValue();
        withRadar += d.radar.empty() ? 0 : 1;
        // Each discovery needs either the orbital mark or a known site, otherwise there would be
        // no position to give it.
        EXPECT_TRUE (d.fromOrbit || registry.sites.contains (d.site)) << d.site;
    }
    EXPECT_EQ (withRadar, 2);

    ostvel::Approach apophis;
    apophis.url = "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=2099942";
    const auto* record = sorvane::provenanceFor (apophis);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->site, "Kitt Peak");
    EXPECT_EQ (record->date, "2004-Jun-19");

    sorvane::loadEmbeddedProvenance();
    // The pointer itself is compared: a second load must leave the records where they are, because
    // callers may still hold one.
    EXPECT_EQ (sorvane::provenanceFor (apophis), record);
    EXPECT_EQ (record->site, "Kitt Peak");
}
