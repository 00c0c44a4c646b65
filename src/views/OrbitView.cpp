/*
 * Draws a week of approaches as dots inside a ring, with a title in the middle, a strip of the
 * week below and columns of text at the sides. A timer eases the view's own copies of the
 * parameters, the anchor weights and the drift towards the processor's values, copies the week
 * position, and asks for a repaint when something moved enough to see. Painting uses those copies,
 * but takes the week and the readout texts straight from the processor.
 */
#include "views/OrbitView.h"

#include "look/Fonts.h"
#include "look/Geometry.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/ParameterLayout.h"
#include "plugin/SorvaneProcessor.h"
#include "views/PassingApproach.h"
#include "views/SoftCopy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace sorvane
{
namespace
{
constexpr float degrees (float radians) noexcept
{
    return radians * 180.0f / juce::MathConstants<float>::pi;
}
constexpr float radians (float degrees) noexcept
{
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}

/** The value, or fallback when it is not finite: the views draw whatever a week holds. */
float finiteOr (double value, float fallback) noexcept
{
    return std::isfinite (value) ? (float) value : fallback;
}

float clamp01 (float v) noexcept
{
    return juce::jlimit (0.0f, 1.0f, v);
}

float rawValue (const SorvaneProcessor& processor, const char* id)
{
    // An ID the tree does not know reads as 0.
    if (auto* value = processor.parameters.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

// Rounds the stored float and limits it to 0..last, so the result can index a table of last + 1
// entries without another check.
int choiceIndex (const SorvaneProcessor& processor, const char* id, int last)
{
    return juce::jlimit (0, last, juce::roundToInt (rawValue (processor, id)));
}

/** The main text colour for marks drawn on the view's dark screen. A light skin's main text is dark and would
    vanish there, so those skins use their screen text instead. */
juce::Colour markColour (const mirrow::skin::Skin& skin)
{
    return mirrow::skin::isLight (skin) ? skin.screenText : skin.text;
}

// Spelled as UTF-8 bytes, so it does not depend on the encoding assumed for this source.
const juce::String middleDot = juce::String (juce::CharPointer_UTF8 ("\xc2\xb7"));
} // namespace

// The spans mirror each other across the centre: 180 - 196 = -16 and 180 - 232 = -52 pair the
// first entry with the third, and the second pairs with the fourth in the same way.
const std::array<OrbitView::Arc, 4> OrbitView::arcs{ {
    { "gravity", "GRAVITY", 196.0f, 232.0f, true,
      "How strongly the week of close approaches moves the patch. At zero the sky is silent and the instrument is "
      "yours." },
    { "tone", "TONE", 128.0f, 164.0f, true,
      "Opens or closes the filter on top of whatever the sky chose. Centred leaves the patch as it is." },
    { "space", "SPACE", -52.0f, -16.0f, false, "How much of the reverb you hear. Fully down is dry." },
    { "edge", "EDGE", 16.0f, 52.0f, false,
      "Everything that roughens the sound - drive, ring modulation and noise. At zero there is none of it." },
} };

// Indexed by leadingAnchor(), so the order must be that of the anchor weights. The first weight
// also drives the drift in timerCallback.
const std::array<const char*, 7> OrbitView::anchorNames{ "DRIFT", "HALO", "GLASS", "TIDE", "IRON", "MANTLE", "FLARE" };

OrbitView::OrbitView (SorvaneProcessor& processorToUse) : processor (processorToUse)
{
    // Starting from the current values keeps the view from easing in from defaults when it opens.
    shown = readParameters();
    startTimer (33);
}

OrbitView::~OrbitView() = default;

OrbitView::Snapshot OrbitView::readParameters() const
{
    // Looked up once: the view reads them on every tick.
    static const std::array<int, 7> indices { params::parameterIndex ("gravity"), params::parameterIndex ("edge"),
                                              params::parameterIndex ("tone"),    params::parameterIndex ("attack"),
                                              params::parameterIndex ("release"), params::parameterIndex ("space"),
                                              params::parameterIndex ("absorb") };
    Snapshot s;
    // The positions in the table above must match these assignments, as nothing else ties an index
    // to its field.
    s.gravity = processor.modulatedValue (indices[0]);
    s.edge = processor.modulatedValue (indices[1]);
    s.tone = processor.modulatedValue (indices[2]);
    s.attack = processor.modulatedValue (indices[3]);
    s.release = processor.modulatedValue (indices[4]);
    s.space = processor.modulatedValue (indices[5]);
    s.absorb = processor.modulatedValue (indices[6]);
    s.width = rawValue (processor, "width");
    return s;
}

// Works from half the shorter side, s. From s = 230 up the scale is 1; below that it shrinks along
// (s - 40) / 190 until it meets 0.55, holds there, and under s = 110 falls as s / 200. For s = 100
// that gives 0.5, where the first slope alone would give about 0.32.
float OrbitView::scale() const noexcept
{
    const auto s = (float) std::min (getWidth(), getHeight()) / 2.0f;
    const auto m = std::min (s / 200.0f, 0.55f);
    const auto c = (s - 40.0f) / 190.0f;
    return std::max (m, std::min (c, 1.0f));
}

juce::Point<float> OrbitView::centre() const noexcept
{
    return { (float) getWidth() / 2.0f, centreY };
}

// Works out place, colour and brightness for one event from its arguments, the ring's geometry and
// the current skin, so the same frame can be drawn twice with identical dots.
OrbitView::Dot OrbitView::dotFor (const ostvel::WeekEvent& event, int index, const Snapshot& values, float clock,
                                  float drift, float weekPosition, float cx)
{
    Dot dot;
    const auto phase = finiteOr (event.phase, 0.0f);

    // A fixed jitter per event, so dots of approaches at one moment stand apart.
    const auto seed = (std::uint32_t) index * 0x9E3779B1u;
    // The unsigned product wraps, which is well defined. Index 0 gives 0, index 1 gives 0.761 and
    // index 2 gives 0.226; the result stays below 1.
    const auto e = (float) (seed % 1000u) / 1000.0f;

    // Each dot wanders at a pace and offset of its own, taken from its jitter, so they do not sway
    // together. The amplitude runs from 1.6 without drift to 10.6 at full drift.
    const auto v = std::cos ((0.13f * e + 0.17f) * clock + 17.0f * e);
    const auto w = std::sin ((0.17f * e + 0.21f) * clock + 31.0f * e);
    const auto amplitude = drift * 9.0f + 1.6f;

    // Phase 0 is at the top and, with y growing downwards, the week runs clockwise. The jitter
    // moves a dot by up to 13 degrees either way.
    dot.angle = phase * 360.0f - 90.0f + 26.0f * e - 13.0f;
    // Gravity pulls the dots inwards: a jitter near 1 puts a dot at 0.95 of the ring radius with
    // gravity 0, and at about 0.66 with gravity 1.
    const auto depth = (1.0f - 0.45f * values.gravity) * (0.75f * e + 0.25f);
    dot.radius = (0.65f * depth + 0.3f) * ringRadius;

    const auto a = radians (dot.angle);
    constexpr float innermost = 58.8f;
    dot.y = std::sin (a) * dot.radius + centreY + v * amplitude;
    // Width squeezes only x, and only the part of the radius past the innermost limit: a radius of
    // 158.8 reaches 158.8 sideways at width 1 and 93.8 at width 0, before the wander.
    dot.x = cx + w * amplitude +
            std::cos (a) * (innermost + (dot.radius - innermost) * (0.35f + 0.65f * clamp01 (values.width)));

    dot.nearness = std::sqrt (clamp01 (finiteOr (event.nearness, 0.0f)));

    auto t = phase - weekPosition;
    // Wraps to the shorter way round the week and keeps the sign: phase 0.02 seen from position
    // 0.98 gives 0.04, still to come, not -0.96.
    t -= std::round (t);
    // Attack sets how early a dot lights up and release how long it lingers. At 0 the window is
    // 0.045 of a week, about seven and a half hours; at 1 it is 0.117.
    const auto window = 0.045f * std::pow (2.6f, t > 0.0f ? values.attack : values.release);
    const auto u = clamp01 (1.0f - std::abs (t) / window);
    dot.passing = u * u * (0.65f * dot.nearness + 0.35f);

    // The outer dots dim most: with absorb at 1, a depth of 1 keeps 0.2 of its brightness. The
    // fade comes after the lower limit of 0.28, so a dot can still go below that.
    dot.fade = 1.0f - std::pow (depth, 1.4f) * 0.8f * values.absorb;
    const auto brightness = 0.74f * dot.nearness + 0.24f + 0.5f * dot.passing;
    dot.alpha = juce::jlimit (0.28f, 1.0f, brightness) * dot.fade;
    dot.size = 2.0f * dot.nearness + 0.8f + 2.6f * dot.passing;

    const auto& skin = mirrow::skin::current();
    // Hazardous approaches keep their colour whatever the tone; the others shift by up to 55
    // percent for tones within -1 to 1.
    if (event.hazardous)
        dot.colour = skin.hazard;
    else
        dot.colour = skin.accentAlt.interpolatedWith (juce::Colour (values.tone >= 0.0f ? 0xffe8a868u : 0xff5fa8ccu),
                                                      std::abs (values.tone) * 0.55f);
    return dot;
}

// The order must match the labels in drawReadout. The first four stay "-" when there is no passing
// approach.
std::array<juce::String, 8> OrbitView::readoutValues() const
{
    std::array<juce::String, 8> values;
    values.fill ("-");

    const auto passing = passingApproach (processor);
    if (const auto* a = passing.approach)
    {
        values[0] = a->name.removeCharacters ("()");
        // 384400 km is the mean distance to the Moon, so a miss of 768800 km reads as 2 LD.
        values[1] = fixedText (a->missKm / 384400.0, 2) + " LD";
        values[2] = fixedText (a->speedKmS, 2) + " km/s";
        values[3] =
            a->diameterKm >= 1.0 ? fixedText (a->diameterKm, 2) + " km" : wholeText (a->diameterKm * 1000.0) + " m";
    }

    const auto title = processor.weekTitle();
    const auto dot = title.indexOf (middleDot);
    // Keeps the part before the middle dot. A title without one, or starting with one, is shown
    // whole.
    values[4] = dot > 0 ? title.substring (0, dot).trim() : title;
    values[5] = processor.weekDateLabel();

    static constexpr int bars[] = { 2, 4, 8, 16, 32, 64 };
    // The 5 is the table's last index; the wave and interval limits below follow the same rule, so
    // a new entry needs its limit raised too.
    values[6] = juce::String (bars[choiceIndex (processor, "orbit", 5)]) + " bars";

    static const char* const waves[] = {
        "SPECTRUM", "ODD", "ORGAN", "PULSE", "PHASE", "FORMANT", "BELL", "AIR", "ROSIN"
    };
    static const char* const intervals[] = { "-2 oct", "-1 oct", "unison", "+1 oct", "+2 oct" };
    const juce::String wave (waves[choiceIndex (processor, "wave", 8)]);
    values[7] = wave.substring (0, 1) + wave.substring (1).toLowerCase() + " / " +
                intervals[choiceIndex (processor, "interval", 4)];
    return values;
}

int OrbitView::leadingAnchor() const noexcept
{
    int best = 0;
    // The strict comparison gives a tie to the lower index, and the first anchor wins when all
    // weights are equal.
    for (int k = 1; k < (int) weights.size(); ++k)
        if (weights[(size_t) k] > weights[(size_t) best])
            best = k;
    return best;
}

//======================================================================================================================
void OrbitView::paint (juce::Graphics& g)
{
    drawRing (g);
    drawSky (g);
    drawWeekStrip (g);
    drawReadout (g);
}

void OrbitView::drawRing (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto c = centre();
    const auto cx = c.x;
    const juce::Rectangle<float> ring (cx - ringRadius, centreY - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius);

    auto ringColour = skin.track;
    if (hoverPart == rimPart || pressedPart == rimPart)
    {
        for (int i = 1; i <= 4; ++i)
        {
            // The strokes step 1.7 outwards and inwards, their alpha falling from 0.05 to 0.0125,
            // which builds a soft halo.
            const auto h = 1.7f * (float) i;
            g.setColour (markColour (skin).withAlpha (0.05f / (float) i));
            g.drawEllipse (ring.expanded (h), 1.5f);
            g.drawEllipse (ring.reduced (h), 1.5f);
        }
        ringColour = skin.track.brighter (0.4f);
    }

    g.setColour (ringColour);
    g.drawEllipse (ring, 1.0f);

    mirrow::skin::drawRingButton (g, c, ringRadius, skin.track, hoverPart == skyButtonPart);

    g.setColour (skin.trackHigh);
    for (int i = 0; i < 7; ++i)
    {
        // Seven marks, one for the start of each day, the first at the top where phase 0 lies.
        const auto a = radians ((float) i / 7.0f * 360.0f - 90.0f);
        g.drawLine ({ mirrow::skin::pointOnRing (c, 189.0f, a), mirrow::skin::pointOnRing (c, ringRadius, a) }, 1.2f);
    }

    // Uses the dots' mapping without their jitter, so the head comes round to a dot's part of the
    // ring at its moment.
    const auto head = mirrow::skin::pointOnRing (c, ringRadius, radians (weekPosition * 360.0f - 90.0f));
    g.setColour (markColour (skin).withAlpha (0.3f));
    g.drawEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (head), 1.0f);
    g.setColour (markColour (skin));
    g.fillEllipse (juce::Rectangle<float> (8.8f, 8.8f).withCentre (head));
}

// Crossfades the sharp sky with a soft copy. At a skyFade of 0.4 the sharp one has 0.6 opacity and
// the soft one 0.2; at either end only one of them is drawn.
void OrbitView::drawSky (juce::Graphics& g)
{
    if (skyFade <= 0.001f)
    {
        drawDots (g);
        drawTitle (g);
        return;
    }

    const auto cx = centre().x;
    if (skyFade < 0.999f)
    {
        // One layer fades dots and title as a whole. Fading each shape by itself would let
        // overlapping halos show through one another.
        g.beginTransparencyLayer (1.0f - skyFade);
        drawDots (g);
        drawTitle (g);
        g.endTransparencyLayer();
    }

    juce::Path circle;
    circle.addEllipse (cx - 200.0f, -18.0f, 400.0f, 400.0f);
    drawSoftCopy (g, { cx - 200.0f, -18.0f }, 136, 136, skyFade * 0.5f, circle,
                  [this] (juce::Graphics& sg)
                  {
                      drawDots (sg);
                      drawTitle (sg);
                  });
}

void OrbitView::drawDots (juce::Graphics& g)
{
    const auto week = processor.currentWeek();
    if (week == nullptr)
        return;

    const auto cx = centre().x;
    // The reverb halo starts above a space of 0.35 and is full at 1; 0.675 gives one half.
    const auto space = juce::jlimit (0.0f, 1.0f, (shown.space - 0.35f) / 0.65f);
    const auto soft = 1.0f - clamp01 (shown.edge);

    // The index seeds the jitter in dotFor, so a dot keeps its place only as long as the order of
    // events does.
    for (int i = 0; i < (int) week->events.size(); ++i)
    {
        const auto d = dotFor (week->events[(size_t) i], i, shown, clock, drift, weekPosition, cx);
        const juce::Point<float> at (d.x, d.y);
        // The halos are painted before the core, which stays crisp on top of them.
        auto circle = [&] (float radius, float alpha, juce::Colour colour)
        {
            g.setColour (colour.withAlpha (alpha));
            g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (at));
        };

        if (space > 0.01f)
            circle ((3.0f + 5.0f * space) * d.size, 0.06f * space * d.fade, d.colour);
        if (d.passing > 0.02f)
            circle (0.5f * (6.0f + 5.0f * std::max (shown.release, 0.0f)) * d.size, 0.16f * d.passing * d.fade,
                    d.colour);
        if (soft > 0.02f)
            circle ((1.0f + 1.4f * soft) * d.size, 0.22f * d.alpha * soft * soft * soft, d.colour);

        circle ((0.8f + 0.2f * soft) * d.size, d.alpha,
                d.passing > 0.5f ? d.colour.brighter (d.passing - 0.5f) : d.colour);

        // The cross grows from nothing at an edge of 0.5 to arms of three times the dot's size at
        // 1.
        if (shown.edge > 0.5f)
        {
            const auto p = shown.edge - 0.5f;
            const auto half = 6.0f * p * d.size;
            g.setColour (d.colour.withAlpha (0.9f * p * d.alpha));
            g.drawLine (d.x - half, d.y, d.x + half, d.y, 0.8f);
            g.drawLine (d.x, d.y - half, d.x, d.y + half, 0.8f);
        }
    }
}

void OrbitView::drawTitle (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto cx = centre().x;
    g.setFont (mirrow::theme::sansTracked (27.0f, false, 0.3f));
    g.setColour (skin.screenText.brighter (0.2f));
    g.drawText (anchorNames[(size_t) leadingAnchor()], juce::Rectangle<float> (cx - 210.0f, 154.0f, 420.0f, 32.0f),
                juce::Justification::centred, false);
    g.setColour (skin.track.brighter (0.12f));
    g.fillRect (juce::Rectangle<float> (cx - 48.0f, 197.0f, 96.0f, 1.0f));
}

void OrbitView::drawWeekStrip (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto y = (float) getHeight() - 46.0f;
    // The strip keeps 300 free on both sides: a view 1200 wide gets a strip of 600, with phase 0.5
    // at x = 600.
    const auto length = (float) getWidth() - 600.0f;

    g.setColour (skin.screenLine.brighter (0.18f));
    g.fillRect (juce::Rectangle<float> (300.0f, y, length, 1.0f));

    if (const auto week = processor.currentWeek())
    {
        for (const auto& event : week->events)
        {
            const auto phase = finiteOr (event.phase, 0.0f);
            const auto n = std::sqrt (clamp01 (finiteOr (event.nearness, 0.0f)));
            auto dist = std::abs (phase - weekPosition);
            // Takes the shorter way round the week, so an event just after its start lights up
            // while the head nears the end.
            dist = std::min (dist, 1.0f - dist);
            auto t = clamp01 (1.0f - dist / 0.045f);
            t *= t;
            const auto colour = event.hazardous ? skin.hazard : skin.accentAlt;
            g.setColour (colour.withAlpha (juce::jlimit (0.3f, 1.0f, 0.26f + 0.7f * n + 0.4f * t)));
            const auto x = 300.0f + phase * length;
            // The tallest mark is 8 + 2.9 + 4 = 14.9, just below the head's 15.
            g.drawLine (x, y - (8.0f * n + 2.9f + 4.0f * t), x, y, 1.6f);
        }
    }

    g.setColour (markColour (skin).withAlpha ((juce::uint8) 235));
    const auto head = 300.0f + weekPosition * length;
    g.drawLine (head, y - 15.0f, head, y + 5.0f, 1.4f);

    static const char* const days[] = { "M", "T", "W", "T", "F", "S", "S" };
    g.setFont (mirrow::theme::sansTracked (9.5f, false, 0.2f));
    g.setColour (skin.screenDim.darker (0.18f));
    // Each letter is centred on the start of its day, not on its middle.
    for (int i = 0; i < 7; ++i)
        g.drawText (days[i],
                    juce::Rectangle<float> (300.0f + (float) i * length / 7.0f - 15.0f, y + 14.0f, 30.0f, 14.0f),
                    juce::Justification::centred, false);
}

void OrbitView::drawReadout (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto values = readoutValues();
    static const char* const labels[] = { "OBJECT", "MISS", "VELOCITY", "DIAMETER", "SKY", "EPOCH", "ORBIT", "WAVE" };
    const auto labelFont = mirrow::theme::sansTracked (10.0f, false, 0.26f);
    const auto valueFont = mirrow::theme::sans (17.0f);
    // The right column is 300 wide, so its text ends 34 from the edge, matching the left margin.
    const auto right = getWidth() - 334;

    for (int column = 0; column < 2; ++column)
    {
        const auto x = column == 0 ? 34 : right;
        const auto justification = column == 0 ? juce::Justification::topLeft : juce::Justification::topRight;
        for (int row = 0; row < 4; ++row)
        {
            const auto y = 28 + 58 * row;
            const auto i = column * 4 + row;
            g.setFont (labelFont);
            g.setColour (skin.screenDim);
            g.drawText (labels[i], x, y, column == 0 ? 260 : 300, 12, justification, false);
            g.setFont (valueFont);
            g.setColour (skin.screenText);
            g.drawText (values[(size_t) i], x, y + 16, 300, 21, justification, false);
        }
    }
}

//======================================================================================================================
void OrbitView::timerCallback()
{
    bool changed = false;

    for (size_t k = 0; k < weights.size(); ++k)
    {
        const auto difference = processor.readout.anchorWeights[k].load() - weights[k];
        // Closes 35 percent of the gap on each tick; after five ticks about 12 percent is left.
        weights[k] += 0.35f * difference;
        changed = changed || std::abs (difference) > 0.0005f;
    }

    // The shown release sets how fast the other values follow; it follows at a fixed rate of its own.
    const auto b = juce::jlimit (0.25f, 3.0f, 0.6f * std::pow (5.0f, shown.release));
    // b is a time constant in seconds at 30 ticks a second. A release of 0 gives 0.6 s, or about 5
    // percent of the gap per tick; a release of 1 gives 3 s.
    const auto q = 1.0f - std::exp (-1.0f / (30.0f * b));
    auto target = readParameters();
    for (int i = 0; i < Snapshot::size; ++i)
    {
        const auto difference = target[i] - shown[i];
        // Stopping this close to the target lets the repaints end, as easing alone would go on in
        // ever smaller steps.
        if (std::abs (difference) > 0.0005f)
        {
            shown[i] += (i == Snapshot::releaseIndex ? 0.12f : q) * difference;
            changed = true;
        }
    }

    // A smooth step over the first anchor's weight: no drift up to 0.2, half at 0.4 and full from
    // 0.6.
    const auto x = juce::jlimit (0.0f, 1.0f, (weights[0] - 0.2f) / 0.4f);
    const auto driftTarget = (3.0f - 2.0f * x) * x * x;
    if (std::abs (driftTarget - drift) > 0.0005f)
    {
        drift += (1.0f - std::exp (-1.0f / 90.0f)) * (driftTarget - drift);
        changed = true;
    }

    // The wander runs at 15 frames a second.
    if (drift > 0.005f)
    {
        // The clock stands still without drift and is not reset, so the dots rest where they are
        // and later go on from there.
        clock += 1.0f / 30.0f;
        if (++tickCount % 2 == 0)
            changed = true;
    }

    const auto position = processor.readout.shownPosition.load();
    if (std::abs (position - weekPosition) > 0.0004f)
    {
        // Copied outright, since easing would sweep the head backwards through the whole week when
        // the position wraps to 0.
        weekPosition = position;
        changed = true;
    }

    if (changed)
    {
        ++timerRepaints;
        repaint();
    }
}
} // namespace sorvane
