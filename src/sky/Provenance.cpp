/*
 * Parses the provenance JSON into lookup tables and answers which discovery record belongs to an
 * approach. One registry, created on first use, is shared by the loader, the read-only accessor
 * and the lookup. The embedded text has to be loaded before lookups can find anything; until then
 * they return null. A lookup cuts the object id out of the approach's link and uses it as the key
 * into the discoveries.
 */
#include "sky/Provenance.h"

#include "sky/Resources.h"

#include <mutex>

namespace ostvel
{
namespace
{
    Provenance& registry()
    {
        static Provenance shared;
        return shared;
    }

    // Lives at namespace scope because listOf returns a reference to it, which would dangle if the
    // array were local.
    const juce::Array<juce::var> emptyList;

    // Lets a loop over an absent or mistyped section run zero times. Otherwise the reference
    // points into value, so the var must outlive the loop.
    const juce::Array<juce::var>& listOf (const juce::var& value)
    {
        const auto* list = value.getArray();
        return list != nullptr ? *list : emptyList;
    }

    template <typename Visit>
    void forEachProperty (const juce::var& value, Visit&& visit)
    {
        if (value.isArray())
            return;
        if (auto* object = value.getDynamicObject())
            for (const auto& property : object->getProperties())
                visit (property.name.toString(), property.value);
    }
} // namespace

void loadProvenance (Provenance& into, const juce::String& text)
{
    into.discoveries.clear();
    into.orbits.clear();
    into.sites.clear();
    into.coast.clear();
    into.orbitalSites.clear();
    into.loaded = false;

    juce::var root;
    if (juce::JSON::parse (text, root).failed() || ! root.isObject() || root.isArray())
        return;

    // Has to be filled before the objects are read: each discovery's fromOrbit is looked up in
    // this list.
    for (const auto& site : listOf (root["orbital_sites"]))
        into.orbitalSites.add (site.toString());

    forEachProperty (root["sites"], [&into] (const juce::String& name, const juce::var& site)
                     { into.sites.set (name, { (float) (double) site["lon"], (float) (double) site["lat"] }); });

    for (const auto& line : listOf (root["coast"]))
    {
        if (! line.isArray())
            continue;
        std::vector<juce::Point<float>> polyline;
        // A malformed point is dropped and its neighbours are joined; a line left with fewer than
        // two points has nothing to draw and is dropped too.
        for (const auto& point : listOf (line))
            if (point.isArray() && point.size() >= 2)
                polyline.emplace_back ((float) (double) point[0], (float) (double) point[1]);
        if (polyline.size() >= 2)
            into.coast.push_back (std::move (polyline));
    }

    forEachProperty (root["objects"], [&into] (const juce::String& id, const juce::var& value)
    {
        Provenance::Discovery d;
        d.site = value["site"].toString();
        d.who = value["who"].toString();
        d.date = value["date"].toString();
        // The false asks for a case-sensitive match, so the site must be spelled exactly as in the
        // list.
        d.fromOrbit = into.orbitalSites.contains (d.site, false);
        for (const auto& track : listOf (value["radar"]))
            if (track.isArray() && track.size() >= 2)
                d.radar.push_back ({ track[0].toString(), (std::int32_t) (int) track[1] });
        into.discoveries.set (id, std::move (d));
    });

    forEachProperty (root["orbits"], [&into] (const juce::String& id, const juce::var& value)
    {
        into.orbits.set (id, { value["first"].toString(), value["last"].toString(), (std::int32_t) (int) value["obs"],
                               (std::int32_t) (int) value["arc"] });
    });

    // Set last, so an early return above leaves it false. Absent sections do not prevent it; their
    // tables just stay empty.
    into.loaded = true;
}

const Provenance& provenance()
{
    return registry();
}
} // namespace ostvel

namespace sorvane
{
void loadEmbeddedProvenance()
{
    // Once per module: the views keep pointers into the registry, so it must never be emptied under them.
    static std::once_flag once;
    std::call_once (once, []
    {
        const auto text = resourceText ("provenance.json");
        if (text.isNotEmpty())
            ostvel::loadProvenance (ostvel::registry(), text);
    });
}

juce::String smallBodyId (const juce::String& url)
{
    const auto at = url.indexOf ("sstr=");
    if (at < 0)
        return {};
    // Skips the five characters of "sstr=": "sstr=2000433&orb=1" gives "2000433".
    auto id = url.substring (at + 5);
    const auto amp = id.indexOfChar ('&');
    if (amp >= 0)
        id = id.substring (0, amp);
    return id.trim();
}

const ostvel::Provenance::Discovery* provenanceFor (const ostvel::Approach& approach)
{
    const auto id = smallBodyId (approach.url);
    if (id.isEmpty())
        return nullptr;

    auto& discoveries = ostvel::registry().discoveries;
    // This check must come before getReference, which adds a default record for a key it does not
    // find and would so change the shared registry.
    if (! discoveries.contains (id))
        return nullptr;
    return &discoveries.getReference (id);
}
} // namespace sorvane
