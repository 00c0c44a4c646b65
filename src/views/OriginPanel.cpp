#include "views/OriginPanel.h"

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "views/PassingApproach.h"
#include "views/StationName.h"

#include <cmath>
#include <optional>

namespace sorvane
{
namespace
{
const ostvel::Provenance::Discovery* discoveryOf (const ostvel::Approach* approach)
{
    return approach != nullptr ? provenanceFor (*approach) : nullptr;
}

bool hasSite (const ostvel::Provenance::Discovery* d)
{
    return d != nullptr && d->site.isNotEmpty();
}
bool isSpacecraft (const ostvel::Provenance::Discovery* d)
{
    return hasSite (d) && d->fromOrbit;
}

/** The strokes of a dashed path with a comet running along it (progress 0..1, none when empty). */
void drawDashedComet (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, std::optional<float> progress,
                      juce::Colour dashes, juce::Colour comet, float strength)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    juce::Path dashed;
    const float pattern[] = { 5.0f, 11.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, pattern, 2);
    g.setColour (dashes);
    g.fillPath (dashed);

    if (! progress.has_value())
        return;
    const auto p = *progress;
    const auto start = from + (to - from) * std::max (p - 0.11f, 0.0f);
    const auto end = from + (to - from) * p;
    const auto alpha = std::min (juce::roundToInt ((float) comet.getAlpha() * (0.35f + 0.65f * strength)), 255);
    g.setColour (comet.withAlpha ((juce::uint8) juce::jmax (0, alpha)));
    g.drawLine ({ start, end }, 1.8f);
}

/** The sizes and colours both variants share: the inner area (none below 5 px), the text scale and the six
    colours of the screen. */
struct PanelFrame
{
    int innerW = 0, innerH = 0;
    float q = 1.0f;
    struct Colours
    {
        juce::Colour text, text86, dim, dim2, line, line2;
    } colours;

    static PanelFrame of (const juce::Component& panel)
    {
        const auto& skin = mirrow::skin::current();
        const auto w = panel.getWidth();
        const auto h = panel.getHeight();
        PanelFrame f;
        f.innerW = w < 5 || h < 5 ? 0 : w - 4;
        f.innerH = w < 5 || h < 5 ? 0 : h - 4;
        f.q = juce::jlimit (1.0f, 1.45f, (float) h / 185.0f);
        f.colours = { skin.screenText, skin.screenText.withMultipliedAlpha (0.86f),
                      skin.screenDim,  skin.screenDim.brighter (0.22f),
                      skin.screenLine, skin.screenLine.brighter (0.55f) };
        return f;
    }
};

std::optional<float> cometProgress (float u, float from, float to)
{
    if (u < from || u > to)
        return std::nullopt;
    return (u - from) / (to - from);
}
} // namespace

OriginPanel::OriginPanel (SorvaneProcessor& processorToUse) : processor (&processorToUse) {}

bool OriginPanel::recentlyFlashed() const
{
    if (flashStart == 0)
        return false;
    return juce::Time::getMillisecondCounter() - flashStart < flashLengthMs;
}

OriginPanel::Observations OriginPanel::observationsOf (const ostvel::Approach& approach)
{
    Observations o;
    if (approach.firstObservation.isNotEmpty() && approach.observationsUsed > 0)
    {
        o = { approach.firstObservation, approach.lastObservation, approach.observationsUsed, approach.dataArcDays,
              true };
        return o;
    }

    const auto& registry = ostvel::provenance();
    const auto id = smallBodyId (approach.url);
    if (id.isNotEmpty() && registry.orbits.contains (id))
    {
        const auto orbit = registry.orbits[id];
        o = { orbit.first, orbit.last, orbit.obs, orbit.arc, true };
    }
    return o;
}

juce::String OriginPanel::diagramCaption (const ostvel::Approach* approach)
{
    const auto* discovery = discoveryOf (approach);
    juce::String caption = "UNKNOWN";
    if (isSpacecraft (discovery))
        caption = "IN ORBIT";
    else if (hasSite (discovery))
        caption = discovery->site.toUpperCase();
    else if (approach != nullptr)
        if (const auto facts = observationsOf (*approach); facts.known && facts.first.isNotEmpty())
            caption = "SINCE " + facts.first.substring (0, 4);

    if (caption.length() > 30)
        caption = caption.substring (0, 29) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    return caption;
}

OriginPanel::RowTexts OriginPanel::discoveryRow (const ostvel::Approach* approach)
{
    const auto* discovery = discoveryOf (approach);
    if (hasSite (discovery))
    {
        auto sub = discovery->date;
        if (discovery->who.isNotEmpty())
            sub << "   " << discovery->who;
        return { discovery->fromOrbit ? "SPACECRAFT" : "OBSERVATORY", discovery->site, sub, true };
    }

    if (approach != nullptr)
    {
        if (const auto facts = observationsOf (*approach); facts.known)
        {
            auto sub = juce::String (facts.count) + " observations";
            if (facts.arcDays >= 365)
                sub << " over " << juce::String (facts.arcDays / 365.25, 1) << " years";
            else if (facts.arcDays >= 1)
                sub << " over " << facts.arcDays << " days";
            return { "FIRST SEEN", facts.first, sub, true };
        }
    }

    return { "OBSERVATORY", "Unknown", approach != nullptr ? "no discovery record and no observation history" : "",
             false };
}

OriginPanel::RowTexts OriginPanel::radarRow (const ostvel::Approach* approach)
{
    const auto* discovery = discoveryOf (approach);
    if (discovery == nullptr || discovery->radar.empty())
        return { "RANGED", "No radar", {}, false };

    const auto& first = discovery->radar.front();
    auto sub = juce::String (first.count) + " radar obs";
    if (discovery->radar.size() > 1)
    {
        const auto& second = discovery->radar[1];
        sub << "   " << stationName (second.dish) << ", " << second.count;
    }
    return { "RANGED", stationName (first.dish), sub, true };
}

juce::Font OriginPanel::cardLabelFont (float q)
{
    return mirrow::theme::monoTracked (8.0f * q, 0.14f);
}

int OriginPanel::cardLabelWidth (int textAreaWidth, float q)
{
    const auto usual = juce::roundToInt ((textAreaWidth > 439 ? 86.0f : 66.0f) * q);

    // The mono face's widths differ between font engines, so the longest label is measured rather than assumed.
    const auto font = cardLabelFont (q);
    float widest = 0.0f;
    for (const auto* label : { "OBSERVATORY", "SPACECRAFT", "FIRST SEEN", "RANGED", "THIS WEEK" })
        widest = std::max (widest, font.getStringWidthFloat (label));
    return std::max (usual, (int) std::ceil (widest) + juce::roundToInt (6.0f * q));
}

juce::String OriginPanel::weekSites (const std::vector<ostvel::Approach>& approaches)
{
    juce::StringArray sites;
    for (const auto& approach : approaches)
        if (const auto* discovery = provenanceFor (approach); hasSite (discovery))
            sites.addIfNotAlreadyThere (discovery->site);

    if (sites.isEmpty())
        return "no attributable object";
    return sites.joinIntoString (juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")));
}

//======================================================================================================================
void OriginPanel::paint (juce::Graphics& g)
{
    const auto passing = passingApproach (*processor);
    float phase = 2.0f;
    if (flashStart != 0)
        phase = (float) (juce::Time::getMillisecondCounter() - flashStart) / (float) flashLengthMs;

    if (variant == 0)
        paintDiagram (g, passing.approach, phase);
    else
        paintCard (g, passing.approach, passing.week.get());
}

void OriginPanel::paintDiagram (juce::Graphics& g, const ostvel::Approach* approach, float u)
{
    const auto& skin = mirrow::skin::current();
    const auto h = (float) getHeight();
    const auto frame = PanelFrame::of (*this);
    const auto innerW = (float) frame.innerW;
    const auto innerH = (float) frame.innerH;
    const auto q = frame.q;
    const auto& colours = frame.colours;
    const auto text = colours.text, text86 = colours.text86, dim = colours.dim, dim2 = colours.dim2,
               line = colours.line, line2 = colours.line2;

    const auto* discovery = discoveryOf (approach);
    const auto site = hasSite (discovery);
    const auto spacecraft = isSpacecraft (discovery);
    const auto facts = approach != nullptr && observationsOf (*approach).known;

    const auto r = std::min (0.15f * innerW, 0.13f * innerH);
    const auto cx = 2.0f + innerW / 2.0f;
    const auto cy = 2.0f + 2.5f * r;
    const auto feet = cy + 1.26f * r;

    drawDashedComet (g, { 2.0f, cy - 1.05f * r }, { cx - 0.1f * r, cy - 1.05f * r }, cometProgress (u, 0.05f, 0.42f),
                     line2, text, flashLevel);

    if (spacecraft)
    {
        g.setColour (dim2);
        g.drawEllipse (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f, 1.0f);
        juce::Path body;
        body.addEllipse (cx - 1.5f * r, cy - 0.6f * r, 3.0f * r, 1.2f * r);
        g.setColour (line2);
        g.fillPath (body, juce::AffineTransform::rotation (-0.42f, cx, cy));
    }
    else
    {
        drawDish (g, cx, cy, r, site ? dim2 : line.brighter (0.8f), site ? text : dim);
    }

    g.setColour (line);
    g.drawLine (2.0f, feet, 2.0f + 0.78f * innerW, feet, 1.0f);

    const auto captionHeight = (float) juce::roundToInt (13.0f * q);
    g.setFont (mirrow::theme::monoTracked (std::min (0.46f * r, 9.0f) * q, 0.12f));
    g.setColour (site || spacecraft || facts ? text86 : dim);
    g.drawFittedText (diagramCaption (approach),
                      juce::Rectangle<float> (cx - innerW / 2.0f, feet + 3.0f, innerW, captionHeight).toNearestInt(),
                      juce::Justification::centred, 1);

    drawDashedComet (g, { cx, feet + 3.0f + 13.0f * q + 2.0f }, { cx, h - 6.0f - 13.0f * q },
                     cometProgress (u, 0.46f, 0.66f), line2, text, flashLevel);

    const auto highlight = u > 0.66f && u < 0.8f;
    if (highlight)
    {
        const juce::Rectangle<float> box (cx - 47.0f, h - 4.0f - 13.0f * q, 94.0f, 13.0f * q + 4.0f);
        g.setColour (skin.accent.withAlpha (0.12f * flashLevel));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (skin.accent.withAlpha (0.45f * flashLevel));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
    }

    g.setFont (mirrow::theme::monoTracked (8.0f * q, 0.2f));
    g.setColour (highlight ? dim2.interpolatedWith (skin.accent, flashLevel) : dim2);
    g.drawText ("TEXTURE", juce::Rectangle<float> (cx - 44.0f, h - 2.0f - 13.0f * q, 88.0f, 13.0f * q).toNearestInt(),
                juce::Justification::centred, false);
}

void OriginPanel::paintCard (juce::Graphics& g, const ostvel::Approach* approach, const ostvel::Week* week)
{
    const auto& skin = mirrow::skin::current();
    const auto& registry = ostvel::provenance();
    const auto h = getHeight();
    const auto frame = PanelFrame::of (*this);
    const auto innerW = frame.innerW;
    const auto innerH = frame.innerH;
    const auto q = frame.q;
    auto scaled = [q] (float v) { return juce::roundToInt (v * q); };
    const auto& colours = frame.colours;
    const auto text = colours.text, text86 = colours.text86, dim = colours.dim, dim2 = colours.dim2,
               line = colours.line, line2 = colours.line2;

    juce::Rectangle<int> area (2, 2, innerW, innerH);
    juce::Rectangle<int> map;

    if (innerH < 110)
    {
        const auto mapWidth = std::min (juce::jlimit (110, 180, (int) (0.26f * (float) innerW)), innerW);
        map = area.removeFromRight (mapWidth);
        area.removeFromRight (std::min (14, area.getWidth()));
    }
    else
    {
        auto row = area.removeFromTop (std::min (innerH, scaled (15.0f)));
        g.setFont (mirrow::theme::monoTracked (8.5f * q, 0.16f));
        g.setColour (dim);
        g.drawText ("PROVENANCE", row.removeFromLeft (std::min (innerW, scaled (170.0f))),
                    juce::Justification::centredLeft, true);
        g.setFont (mirrow::theme::mono (9.0f * q));
        g.drawText (juce::String (processor->approachCount.load()) + " OBJECTS THIS WEEK", row,
                    juce::Justification::centredRight, true);

        area.removeFromTop (std::min (6, area.getHeight()));
        g.setColour (line);
        g.fillRect (area.removeFromTop (std::min (1, area.getHeight())));
        area.removeFromTop (std::min (10, area.getHeight()));

        if (area.getWidth() > 269)
        {
            const auto mapWidth = std::min (juce::jlimit (104, 210, (int) (0.24f * (float) innerW)), area.getWidth());
            map = area.removeFromRight (mapWidth);
            area.removeFromRight (std::min (16, area.getWidth()));
        }
    }

    if (h > 109)
    {
        const auto nameRow = area.removeFromTop (std::min (area.getHeight(), scaled (19.0f)));
        g.setFont (mirrow::theme::sans (14.0f * q, true));
        g.setColour (approach != nullptr && approach->hazardous ? skin.hazard : text);
        g.drawFittedText (approach != nullptr ? approach->name : juce::String ("Empty sky"), nameRow,
                          juce::Justification::centredLeft, 1);
        area.removeFromTop (std::min (4, area.getHeight()));
        g.setColour (line);
        g.fillRect (area.removeFromTop (std::min (1, area.getHeight())));
        area.removeFromTop (std::min (7, area.getHeight()));
    }

    const auto labelWidth = cardLabelWidth (area.getWidth(), q);
    bool rowsStopped = false;
    auto drawRow = [&] (const RowTexts& row)
    {
        const auto height = row.sub.isNotEmpty() ? scaled (29.0f) : scaled (16.0f);
        if (rowsStopped || area.getHeight() < height)
        {
            rowsStopped = true;
            return;
        }
        auto box = area.removeFromTop (height);
        g.setFont (cardLabelFont (q));
        g.setColour (dim);
        g.drawText (row.label, box.getX(), box.getY(), std::min (box.getWidth(), labelWidth),
                    std::min (height, scaled (13.0f)), juce::Justification::topLeft, true);

        const auto valueHeight = std::min (height, scaled (14.0f));
        const juce::Rectangle<int> value (box.getX() + labelWidth, box.getY(), box.getWidth() - labelWidth,
                                          valueHeight);
        g.setFont (mirrow::theme::sans (12.0f * q));
        g.setColour (row.known ? text86 : dim2);
        g.drawFittedText (row.value, value, juce::Justification::topLeft, 1);

        if (row.sub.isNotEmpty())
        {
            g.setFont (mirrow::theme::mono (9.5f * q));
            g.setColour (dim2);
            g.drawFittedText (
                row.sub, value.withY (value.getBottom()).withHeight (std::min (height - valueHeight, scaled (13.0f))),
                juce::Justification::topLeft, 1);
        }
        area.removeFromTop (std::min (4, area.getHeight()));
    };

    drawRow (discoveryRow (approach));
    drawRow (radarRow (approach));

    if (area.getHeight() > 25 && week != nullptr)
    {
        g.setColour (line);
        g.fillRect (area.removeFromTop (1));
        area.removeFromTop (std::min (7, area.getHeight()));

        g.setFont (cardLabelFont (q));
        g.setColour (dim);
        g.drawText ("THIS WEEK", area.getX(), area.getY(), labelWidth, std::min (area.getHeight(), scaled (13.0f)),
                    juce::Justification::topLeft, true);
        g.setFont (mirrow::theme::mono (10.5f * q));
        g.setColour (dim2);
        g.drawFittedText (weekSites (week->approaches), area.withTrimmedLeft (labelWidth), juce::Justification::topLeft,
                          2);
    }

    if (registry.coast.empty() || map.getWidth() <= 60)
        return;

    const auto s = std::min ((float) map.getHeight() / 180.0f, (float) map.getWidth() / 360.0f);
    const auto left = (float) map.getX() + ((float) map.getWidth() - 360.0f * s) / 2.0f;
    const auto top = (float) map.getY();
    auto project = [&] (float lon, float lat) {
        return juce::Point<float> (left + (lon + 180.0f) / 360.0f * 360.0f * s,
                                   top + (90.0f - lat) / 180.0f * 180.0f * s);
    };

    g.setColour (line);
    g.drawLine (left, top + 90.0f * s, left + 360.0f * s, top + 90.0f * s, 1.0f);

    g.setColour (line2);
    for (const auto& polyline : registry.coast)
    {
        if (polyline.empty())
            continue;
        juce::Path path;
        path.startNewSubPath (project (polyline.front().x, polyline.front().y));
        for (size_t i = 1; i < polyline.size(); ++i)
            path.lineTo (project (polyline[i].x, polyline[i].y));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }

    const juce::Rectangle<float> under (left, top + 180.0f * s + 3.0f, 360.0f * s, (float) scaled (12.0f));
    const auto* discovery = discoveryOf (approach);
    if (hasSite (discovery) && registry.sites.contains (discovery->site))
    {
        const auto place = registry.sites[discovery->site];
        const auto at = project (place.lon, place.lat);
        g.setColour (skin.hazard);
        g.fillEllipse (juce::Rectangle<float> (6.4f, 6.4f).withCentre (at));
        g.setColour (text);
        g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (at), 1.0f);

        g.setFont (mirrow::theme::mono (8.5f * q));
        g.setColour (dim2);
        const auto where = juce::String (std::abs (place.lat), 1) + (place.lat >= 0.0f ? "N" : "S") + "  " +
                           juce::String (std::abs (place.lon), 1) + (place.lon >= 0.0f ? "E" : "W");
        g.drawText (where, under, juce::Justification::centred, false);
    }
    else if (isSpacecraft (discovery))
    {
        g.setFont (mirrow::theme::monoTracked (8.0f * q, 0.14f));
        g.setColour (dim);
        g.drawText ("NOT ON EARTH", under, juce::Justification::centred, false);
    }
}
} // namespace sorvane
