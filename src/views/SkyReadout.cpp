/*
 * Shows the passing approach as text and bars, and is polled: refresh compares the approach, the
 * week's serial and the meter values with those it last recorded and asks for a repaint only on a
 * difference. The paint code does not use that record; it looks everything up again and draws what
 * is current at that moment. It also writes the hover areas that mouse moves are tested against,
 * so no hint can appear before the first paint.
 */
#include "views/SkyReadout.h"

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "views/PassingApproach.h"

#include <cmath>

namespace sorvane
{
const std::array<SkyReadout::Meter, 4> SkyReadout::meters{ {
    { "PULL", "How close the passing object comes to Earth. The nearer it is, the harder it pulls.", false },
    { "SPEED", "How fast the object is moving past Earth.", false },
    { "MASS", "How big the object is, from its estimated diameter.", false },
    { "CORONA", "Lights when the object passing is classed as potentially hazardous.", true },
} };

SkyReadout::SkyReadout (SorvaneProcessor& processorToUse) : processor (&processorToUse) {}

std::array<float, 4> SkyReadout::meterValues() const
{
    const auto& r = processor->readout;
    std::array<float, 4> values{ r.shownPull.load(), r.shownSpeed.load(), r.shownMass.load(), r.shownCorona.load() };
    // Each value was loaded on its own, so the four may stem from different updates. The finite
    // test comes first because a NaN would pass through the clamp; infinity gives 0, not 1.
    for (auto& v : values)
        v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    return values;
}

juce::String SkyReadout::nameText() const
{
    const auto passing = passingApproach (*processor);
    return passing.approach != nullptr ? passing.approach->name : juce::String ("Empty sky");
}

juce::String SkyReadout::dataText() const
{
    const auto passing = passingApproach (*processor);
    const auto* a = passing.approach;
    if (a == nullptr)
        return {};

    // Distance is given in lunar distances of 384400 km, so 1922000 km comes to 5 LD. The diameter
    // goes from kilometres to metres: 0.14 gives 140.
    auto text = fixedText (a->missKm / 384400.0, 2) + " LD   " + fixedText (a->speedKmS, 1) + " km/s   " +
                wholeText (a->diameterKm * 1000.0) + " m";
    if (a->hazardous)
        text << "   POTENTIALLY HAZARDOUS";
    return text;
}

bool SkyReadout::refresh()
{
    const auto passing = passingApproach (*processor);
    // Without a week the serial counts as 0, which differs from the initial -1, so a first call
    // still repaints.
    const auto serial = passing.week != nullptr ? passing.week->serial : (std::int64_t) 0;
    const auto values = meterValues();

    bool changed = passing.index != shownIndex || serial != shownSerial;
    // The comparison is with the values of the last repaint, not of the last poll, so slow drift
    // adds up: two steps of 0.0015 together exceed the threshold of 0.002.
    for (size_t k = 0; k < values.size(); ++k)
        changed = changed || std::abs (values[k] - shownMeters[k]) > meterThreshold;

    if (! changed)
        return false;

    shownIndex = passing.index;
    shownSerial = serial;
    shownMeters = values;
    repaint();
    return true;
}

void SkyReadout::paint (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto w = getWidth();
    const auto h = getHeight();
    int y = 0;
    // The height left below y. Rows and gaps take no more than this, so in a short panel the lower
    // ones shrink to nothing and do not run past the edge.
    auto rem = [&] { return std::max (0, h - y); };

    g.setFont (mirrow::theme::monoTracked (8.5f, 0.16f));
    g.setColour (skin.screenDim);
    g.drawText ("PASSING NOW", 0, 0, w, std::min (h, 14), juce::Justification::centredLeft, true);
    y = std::min (h, 14);

    const auto passing = passingApproach (*processor);
    const auto* a = passing.approach;

    const auto nameHeight = std::min (rem(), 20);
    g.setFont (mirrow::theme::sans (15.0f, true));
    g.setColour (a != nullptr && a->hazardous ? skin.hazard : skin.screenText);
    g.drawFittedText (nameText(), 0, y, w, nameHeight, juce::Justification::centredLeft, 1);
    y += nameHeight;

    // With no approach this line is left out and the meters move up, so the hover areas must be
    // set again by each paint.
    if (a != nullptr)
    {
        const auto lineHeight = std::min (rem(), 16);
        g.setFont (mirrow::theme::mono (10.5f));
        g.setColour (skin.screenDim);
        g.drawFittedText (dataText(), 0, y, w, lineHeight, juce::Justification::centredLeft, 1);
        y += lineHeight;
    }

    y += std::min (rem(), 8);

    const auto values = meterValues();
    const auto labelWidth = std::min (w, 58);
    const auto trackWidth = w - labelWidth >= 1 ? w - labelWidth : 0;
    const auto square = skin.squareRings;
    for (size_t k = 0; k < meters.size(); ++k)
    {
        if (k > 0)
            y += std::min (rem(), 4);

        const auto r = std::min (rem(), 16);
        // The area covers the label as well as the track. The gaps between rows belong to no
        // meter.
        hotZones[k] = { 0, y, w, r };

        g.setFont (mirrow::theme::monoTracked (8.5f, 0.16f));
        g.setColour (skin.screenDim);
        g.drawText (meters[k].label, 0, y, labelWidth, r, juce::Justification::centredLeft, true);

        // The track lies 5 px inside the row at top and bottom, 6 px high in a full row of 16.
        // Rows under 11 px get a height of 0, as the subtraction would turn negative below 10.
        const juce::Rectangle<float> track ((float) labelWidth, (float) y + 5.0f, (float) trackWidth,
                                            r < 11 ? 0.0f : (float) r - 10.0f);
        const auto bar = track.withWidth (track.getWidth() * values[k]);
        auto fill = [&] (juce::Rectangle<float> area)
        {
            if (square)
                g.fillRect (area);
            else
                g.fillRoundedRectangle (area, 3.0f);
        };

        // The bar carries the value: it stands out from its track as a mark does (3:1).
        const auto trackColour = skin.screenLine.brighter (0.3f);
        g.setColour (trackColour);
        fill (track);
        g.setColour (mirrow::skin::withContrast (
            (meters[k].hazard ? skin.hazard : accentInk()).withAlpha ((juce::uint8) 217), { trackColour }, 3.0f));
        fill (bar);

        y += r;
    }
}

void SkyReadout::mouseMove (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    int meter = -1;
    for (int k = 0; k < (int) hotZones.size(); ++k)
        if (hotZones[(size_t) k].contains (at))
        {
            meter = k;
            break;
        }

    // The hint goes out when the meter changes, not for each movement. Moving into a gap gives -1
    // and clears it.
    if (meter == hovered)
        return;

    hovered = meter;
    if (onHint)
        onHint (meter >= 0 ? juce::String (meters[(size_t) meter].hint) : juce::String());
}

void SkyReadout::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    if (onHint)
        onHint ({});
}
} // namespace sorvane
