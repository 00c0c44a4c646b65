#pragma once

#include "sky/Feed.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ostvel
{
/** Where the objects of the weeks come from: discovery records, observation arcs, the discovery sites and a coarse
    world coastline to draw them on. */
struct Provenance
{
    struct RadarTrack
    {
        juce::String dish;       ///< the radar's name
        std::int32_t count = 0;  ///< how many times it observed the object
    };

    struct Discovery
    {
        juce::String site;               ///< the discovery site (a key of `sites` for ground sites)
        juce::String who;                ///< the discovery credit
        juce::String date;               ///< as written, "1948-Jul-17"
        std::vector<RadarTrack> radar;
        bool fromOrbit = false;          ///< the site is a space-based survey
    };

    struct Orbit
    {
        juce::String first;      ///< first observation, year-month-day
        juce::String last;       ///< last observation, year-month-day
        std::int32_t obs = 0;    ///< observations used
        std::int32_t arc = 0;    ///< data arc, days
    };

    struct Site
    {
        float lon = 0.0f, lat = 0.0f;  ///< degrees
    };

    juce::HashMap<juce::String, Discovery> discoveries;
    juce::HashMap<juce::String, Orbit> orbits;
    juce::HashMap<juce::String, Site> sites;
    std::vector<std::vector<juce::Point<float>>> coast;  ///< polylines of (longitude, latitude) in degrees
    juce::StringArray orbitalSites;
    bool loaded = false;
};

/** Empties `into` and fills it from a provenance JSON text; a text that is not a JSON object leaves it empty and not
    loaded. Whoever calls this owns `into` and its readers. */
void loadProvenance (Provenance& into, const juce::String& text);

/** The module's one registry, read by the views. Filled once per module by sorvane::loadEmbeddedProvenance and never
    emptied afterwards, so a record found through it stays valid for the life of the module. Message thread. */
const Provenance& provenance();
} // namespace ostvel

namespace sorvane
{
/** Fills the module's registry from the embedded "provenance.json" the first time it is called in the module; later
    calls do nothing. Thread-safe; called by every processor's constructor. */
void loadEmbeddedProvenance();

/** The object id in an approach's web link: the text after "sstr=", up to any "&", trimmed; empty when none. */
juce::String smallBodyId (const juce::String& url);

/** The discovery record of an approach's object in the module's registry, or null. Message thread. */
const ostvel::Provenance::Discovery* provenanceFor (const ostvel::Approach& approach);
} // namespace sorvane
