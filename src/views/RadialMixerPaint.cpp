// The radial mixer's painting: the page's screen inside the ring, the disc and its star field, the tilted ring
// arcs, the lensed scope, the ring and its button, the level shape and the four arms.

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "views/RadialMixer.h"

#include <cmath>
#include <cstdint>

namespace sorvane
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

/** The page's screen rectangle in the content's design coordinates, which shows through the ring. */
const juce::Rectangle<float> pageScreen { 54.0f, 118.0f, 1292.0f, 448.0f };

juce::Point<float> along (juce::Point<float> centre, float degrees, float distance)
{
    const auto radians = juce::degreesToRadians (degrees);
    return centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * distance;
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    return path;
}

void strokeSegment (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width,
                    juce::PathStrokeType::EndCapStyle ends = juce::PathStrokeType::butt)
{
    juce::Path segment;
    segment.startNewSubPath (from);
    segment.lineTo (to);
    g.strokePath (segment, juce::PathStrokeType (width, juce::PathStrokeType::mitered, ends));
}

/** Adds the outline of a butt-ended stroke from one point to another to a path, so that many abutting pieces of
    one colour fill at once. */
void addSegment (juce::Path& into, juce::Point<float> from, juce::Point<float> to, float width)
{
    juce::Path segment;
    segment.startNewSubPath (from);
    segment.lineTo (to);
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, segment);
    into.addPath (outline);
}

/** Draws something small through a clip of its box (grown by 2 for the edges' anti-aliasing): the renderer builds
    a shape's coverage over the rows of the whole clip, so a dot drawn into a large repaint costs as much as a big
    shape. The pixels are the same. */
template <typename Draw>
void drawInBox (juce::Graphics& g, juce::Rectangle<float> box, Draw&& draw)
{
    juce::Graphics::ScopedSaveState saved (g);
    if (g.reduceClipRegion (box.getSmallestIntegerContainer().expanded (2)))
        draw();
}

/** The star field's generator: 48-bit linear congruential, one value in [0, 1) per draw. */
struct StarDice
{
    std::uint64_t state = 20261125u;

    float next()
    {
        state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
        const auto bits = (double) ((state >> 16) & 0xffffffffull);
        return (float) juce::jmin (bits * (1.0 / 4294967296.0), 0.9999999);
    }
};

juce::Font armFont (float kerning)
{
    return mirrow::theme::sansTracked (9.5f, true, kerning);
}
} // namespace

//======================================================================================================================
juce::Colour RadialMixer::armInk (const Arm& arm)
{
    const auto& skin = mirrow::skin::current();
    if (arm.silent)
        return skin.screenDim;
    return arm.colourRole == 1 ? skin.hint : arm.colourRole == 2 ? skin.screenText : accentInk();
}

void RadialMixer::drawRingArcs (juce::Graphics& g, juce::Point<float> centre, float radius, float level, bool front)
{
    const auto& skin = mirrow::skin::current();
    const auto scale = radius * 2.3f;
    const auto strength = (front ? level * 0.75f + 0.2f : level * 0.55f + 0.15f) * 0.55f;

    for (int n = 0; n < 3; ++n)
    {
        const auto q = (1.0f + 0.22f * (float) n) * scale;
        juce::Path arc;
        if (front)
            arc.addCentredArc (centre.x, centre.y, q, 0.4f * q, -0.18f, pi * 0.5f, pi * 1.5f, true);
        else
            arc.addCentredArc (centre.x, centre.y, q, 0.4f * q, -0.18f, -pi * 0.5f, pi * 0.5f, true);

        g.setGradientFill (juce::ColourGradient (
            mirrow::skin::withAlpha (skin.hint, (0.9f - 0.25f * (float) n) * strength), centre.x - q, centre.y,
            mirrow::skin::withAlpha (skin.accentAlt, (0.35f - 0.08f * (float) n) * strength), centre.x + q, centre.y,
            false));
        g.strokePath (arc, juce::PathStrokeType (2.2f - 0.5f * (float) n, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
    }
}

void RadialMixer::copyScope (int count)
{
    const auto& ring = processor->readout.scopeRing;
    const auto write = processor->readout.scopeWrite.load();
    for (int k = 0; k < count; ++k)
    {
        const auto index = ((write - count + k) % scopeCapacity + scopeCapacity) % scopeCapacity;
        const auto value = ring[(size_t) index].load();
        scopeSamples[(size_t) k] = std::isfinite (value) ? value : 0.0f;
    }
}

void RadialMixer::drawLensedScope (juce::Graphics& g, juce::Point<float> centre, float ringRadius,
                                   const juce::Path& window)
{
    if (processor == nullptr || ! processor->scopeOn.load())
        return;

    const auto& skin = mirrow::skin::current();
    const auto geo = geometry();

    const auto lens = glowLevel() * 0.2125f * geo.half + 2.0f;

    // The axis, bent away from the lens.
    juce::Path axis;
    for (const auto side : { -1.0f, 1.0f })
    {
        for (int j = 0; j <= 60; ++j)
        {
            const auto b = (float) j * ringRadius / 60.0f + 0.5f;
            const juce::Point<float> point (centre.x + side * (b + std::sqrt (b * b + 4.0f * lens * lens)) * 0.5f,
                                            centre.y);
            if (j == 0)
                axis.startNewSubPath (point);
            else
                axis.lineTo (point);
        }
    }
    // Everything is drawn through the window, first narrowed to the box of what is drawn: the renderer builds the
    // window's and each stroke's coverage over the rows of the whole clip, and the trace seldom fills the disc.
    auto draw = [&] (bool withTrace) {
        auto box = axis.getBounds().expanded (3.0f);
        if (withTrace)
            box = box.getUnion (glowTrace.getBounds().expanded (6.0f)).getUnion (trace.getBounds().expanded (4.0f));
        juce::Graphics::ScopedSaveState saved (g);
        if (! g.reduceClipRegion (box.getSmallestIntegerContainer()))
            return;
        g.reduceClipRegion (window);

        g.setColour (skin.screenLine);
        g.strokePath (axis, juce::PathStrokeType (1.0f));
        if (! withTrace)
            return;

        g.setColour (skin.accentAlt.withAlpha ((juce::uint8) 20));
        g.strokePath (glowTrace,
                      juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (skin.accentAlt.withAlpha ((juce::uint8) 102));
        g.strokePath (trace, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    const auto frequency = processor->readout.fundamental.load();
    if (! (frequency >= 15.0f))
        return draw (false);

    const auto rate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 48000.0;
    const auto period = rate / frequency;
    const auto count = juce::jlimit (64, 2048, juce::roundToInt (2.0 * period));
    const auto search = juce::jlimit (8, 2040, juce::roundToInt (period) + 4);
    const auto total = juce::jmin (count + search, scopeCapacity);
    copyScope (total);
    const auto* s = scopeSamples.data();

    // Trigger on the last rising zero crossing inside the search window, so the trace stands still.
    int trigger = 0;
    for (int i = search; i >= 1; --i)
    {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            trigger = i;
            break;
        }
    }

    float peak = 0.0f;
    for (int i = trigger; i < trigger + count; ++i)
        peak = juce::jmax (peak, std::abs (s[i]));
    if (peak < 1.0e-4f)
        return draw (false);

    // One point per pixel column of the trace's width is as fine as the screen can show.
    const auto columns = (int) std::ceil (2.0f * ringRadius * g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto points = juce::jmax (16, juce::jmin (count, 480, columns));
    const auto height = 1.0f / juce::jmax (peak, 0.02f) * ringRadius * 0.42f;
    trace.clear();
    trace.preallocateSpace (3 * (points + 1));
    // The wide faint glow under the line shows no detail finer than two columns, so it takes every second point.
    glowTrace.clear();
    glowTrace.preallocateSpace (3 * (points / 2 + 2));
    juce::Point<float> previous, skipped;
    bool hasSkipped = false;
    for (int k = 0; k <= points; ++k)
    {
        const auto sample = s[trigger + juce::jmin (count * k / points, count - 1)];
        juce::Point<float> p (-ringRadius + 2.0f * ringRadius * (float) k / (float) points, -sample * height);
        const auto q = p.getDistanceFromOrigin();
        p = q > 1.0e-4f ? p * ((std::sqrt (4.0f * lens * lens + q * q) + q) / (2.0f * q))
                        : juce::Point<float> (0.0f, -lens);
        p += centre;

        if (k == 0 || p.getDistanceFrom (previous) > 30.0f)
        {
            if (hasSkipped)
                glowTrace.lineTo (skipped);
            trace.startNewSubPath (p);
            glowTrace.startNewSubPath (p);
            hasSkipped = false;
        }
        else
        {
            trace.lineTo (p);
            hasSkipped = k % 2 != 0;
            if (hasSkipped)
                skipped = p;
            else
                glowTrace.lineTo (p);
        }
        previous = p;
    }
    if (hasSkipped)
        glowTrace.lineTo (skipped);

    draw (true);
}

//======================================================================================================================
const std::array<RadialMixer::StarSeed, RadialMixer::numStars>& RadialMixer::starSeeds()
{
    static const auto seeds = [] {
        std::array<StarSeed, numStars> table;
        StarDice dice;
        for (auto& seed : table)
        {
            seed.orbit = dice.next();
            seed.start = dice.next();
            seed.speed = dice.next();
            seed.dot = dice.next();
        }
        return table;
    }();
    return seeds;
}

juce::Rectangle<float> RadialMixer::starBox (int star, float atPhase) const noexcept
{
    const auto geo = geometry();
    const auto o = geo.hub, r = geo.ring;
    const auto& seed = starSeeds()[(size_t) star];
    const auto orbit = 1.6f * o + seed.orbit * (0.85f * r - 1.6f * o);
    const auto speed = 0.05f + 0.12f * seed.speed;
    const auto dot = 0.6f + 1.4f * seed.dot;
    const auto time = frameTime (atPhase);
    const auto angle = orbit > 0.0f ? speed * time * (3.0f * o / orbit) + twoPi * seed.start : twoPi * seed.start;
    const auto x = geo.centre.x + std::cos (angle) * orbit;
    const auto y = geo.centre.y + std::sin (angle) * orbit * 0.92f;
    return { x - dot, y - dot, 2.0f * dot, 2.0f * dot };
}

juce::Path RadialMixer::scopeWindow() const
{
    const auto geo = geometry();
    const auto c = geo.centre;

    // The disc inside the ring less the hub and a band along every arm (even-odd filling cuts them out).
    auto window = circle (c, geo.ring - 2.0f);
    window.addPath (circle (c, geo.hub + 3.0f));
    for (const auto& arm : arms)
    {
        juce::Path segment;
        segment.startNewSubPath (along (c, arm.angle, geo.hub + 3.0f));
        segment.lineTo (along (c, arm.angle, geo.reach + 6.0f));
        juce::Path band;
        juce::PathStrokeType (16.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (band, segment);
        window.addPath (band);
    }
    window.setUsingNonZeroWinding (false);
    return window;
}

juce::String RadialMixer::frontKey() const
{
    juce::String key;
    key.preallocateBytes (160);
    key << getWidth() << "x" << getHeight() << (rimHover ? "/r" : "/-") << (ringButtonHover ? "b" : "-")
        << (processor != nullptr ? "p" : "-") << "/" << bitsOf (focus);
    for (const auto& arm : arms)
        key << "/" << bitsOf (arm.angle) << ":" << bitsOf (arm.level) << ":" << arm.colourRole
            << (arm.follower ? "f" : "-") << (arm.silent ? "s" : "-") << arm.label;
    return key;
}

void RadialMixer::paintFront (juce::Graphics& g) const
{
    const auto geo = geometry();
    const auto& skin = mirrow::skin::current();
    const auto c = geo.centre;
    const auto o = geo.hub, m = geo.reach, r = geo.ring, big = geo.half;

    g.setColour (skin.screenLine.brighter (rimHover ? 0.9f : 0.28f));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 1.0f);

    if (processor != nullptr)
        mirrow::skin::drawRingButton (g, c, r, skin.screenLine.brighter (0.28f), ringButtonHover);

    g.setColour (skin.screenLine);
    g.drawEllipse (c.x - m, c.y - m, 2.0f * m, 2.0f * m, 1.0f);

    juce::Path shape;
    shape.startNewSubPath (tipOf (0));
    shape.lineTo (tipOf (1));
    shape.lineTo (tipOf (3));
    shape.lineTo (tipOf (2));
    shape.closeSubPath();
    g.setColour (skin.accent.withAlpha ((juce::uint8) 26));
    g.fillPath (shape);
    g.setColour (skin.screenLine.brighter (0.45f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    for (size_t i = 0; i < arms.size(); ++i)
    {
        const auto& arm = arms[i];
        const auto ink = armInk (arm);
        const auto tip = tipOf ((int) i);
        const auto lit = arm.level > 0.001f && ! arm.silent;

        // The guide: dashes for a follower, else a band widening outwards; its pieces fill as one path.
        juce::Path guide;
        if (arm.follower)
        {
            for (float a = 0.0f; a < m - o; a += 5.0f)
                addSegment (guide, along (c, arm.angle, o + a), along (c, arm.angle, o + juce::jmin (a + 2.2f, m - o)),
                            3.0f);
        }
        else
        {
            for (int s = 0; s < 24; ++s)
                addSegment (guide, along (c, arm.angle, o + (m - o) * (float) s / 24.0f),
                            along (c, arm.angle, o + (m - o) * (float) (s + 1) / 24.0f),
                            0.8f + 2.4f * (float) s / 24.0f);
        }
        g.setColour (skin.screenLine.brighter (0.15f));
        g.fillPath (guide);

        if (lit)
        {
            g.setColour (ink);
            strokeSegment (g, along (c, arm.angle, o), tip, 3.0f);
        }

        const auto label = along (c, arm.angle, 0.91f * big);
        g.setFont (armFont (0.12f));
        g.setColour (arm.silent ? skin.screenDim : skin.screenText);
        g.drawText (arm.silent ? juce::String ("--") : juce::String (juce::roundToInt (arm.level * 100.0f)) + "%",
                    juce::Rectangle<float> (label.x - 24.0f, label.y - 7.0f, 48.0f, 14.0f),
                    juce::Justification::centred, false);

        if (focus > 0.01f)
        {
            g.setFont (armFont (0.15f));
            g.setColour (mirrow::skin::withAlpha (skin.screenText, 0.72f * focus));
            g.drawText (arm.label, juce::Rectangle<float> (label.x - 65.0f, label.y + 8.0f, 130.0f, 12.0f),
                        juce::Justification::centred, false);
        }
    }

    g.setColour (skin.screenLine.brighter (0.4f));
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (c));
}

void RadialMixer::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.half < 24.0f)
        return;

    const auto& skin = mirrow::skin::current();
    const auto c = geo.centre;
    const auto o = geo.hub, r = geo.ring;
    const auto glow = glowLevel();

    // The page's screen seen through the ring and the disc's shade change only with the size, the place, the skin
    // and the glow: they are drawn once and copied.
    const auto discArea = juce::Rectangle<float> (2.0f * r + 4.0f, 2.0f * r + 4.0f).withCentre (c)
                              .getSmallestIntegerContainer().getIntersection (getLocalBounds());
    const auto layerKey = getPosition().toString() + "/" + bitsOf (glow);
    discLayer.draw (g, discArea, layerKey, [&] (juce::Graphics& lg) {
        if (skin.screenCombos)
        {
            juce::Graphics::ScopedSaveState saved (lg);
            lg.reduceClipRegion (circle (c, r));
            mirrow::skin::drawScreen (lg, pageScreen - getPosition().toFloat(), 14.0f);
        }
        juce::Graphics::ScopedSaveState saved (lg);
        lg.reduceClipRegion (circle (c, r - 2.0f));
        juce::ColourGradient disc (mirrow::skin::withAlpha (juce::Colours::black, 0.7f * glow), c.x, c.y,
                                   juce::Colours::transparentBlack, c.x + r, c.y, true);
        disc.addColour (0.35, mirrow::skin::withAlpha (juce::Colours::black, 0.22f * glow));
        lg.setGradientFill (disc);
        lg.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    });

    {
        // The field ends at 0.85 r plus a dot: on all but a small mixer no star comes near the clip's edge, so the
        // clip changes no pixel and is left out; each star is filled through a clip of its own box instead, so
        // that the renderer works over the box's rows rather than the whole repainted area's.
        const auto aliasing = 1.5f / juce::jmax (0.1f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto clipField = 0.85f * r + 2.0f + aliasing >= r - 2.0f - aliasing;
        juce::Graphics::ScopedSaveState saved (g);
        if (clipField)
            g.reduceClipRegion (circle (c, r - 2.0f));

        for (int star = 0; star < numStars; ++star)
        {
            const auto orbit = 1.6f * o + starSeeds()[(size_t) star].orbit * (0.85f * r - 1.6f * o);
            g.setColour (mirrow::skin::withAlpha (skin.accentAlt, (1.0f - orbit / r) * 0.22f + 0.16f));
            const auto box = starBox (star, phase);
            if (clipField)
            {
                g.fillEllipse (box);
            }
            else
            {
                drawInBox (g, box, [&] { g.fillEllipse (box); });
            }
        }
    }

    // The back arcs lie over the moving stars, so they are a layer of their own.
    const auto arcReach = 1.44f * 2.3f * o + 4.0f;
    const auto arcArea = juce::Rectangle<float> (2.0f * arcReach, arcReach).withCentre (c)
                             .getSmallestIntegerContainer().getIntersection (getLocalBounds());
    arcLayer.draw (g, arcArea, layerKey, [&] (juce::Graphics& lg) { drawRingArcs (lg, c, o, glow, false); });

    if (processor != nullptr && processor->scopeOn.load())
    {
        const auto windowKey = frontKey();
        if (windowKey != scopeWindowKey)
        {
            scopeClip = scopeWindow();
            scopeWindowKey = windowKey;
        }
        drawLensedScope (g, c, r, scopeClip);
    }

    // What lies over the scope and does not move from frame to frame (the ring, its button, the reach circle, the
    // level shape, the guides and shafts, the figures and the hub's dot) is a layer too. The arms lie a quarter
    // turn apart, so their streaks, halos and tips, drawn after it, cover none of another arm's pieces.
    frontLayer.draw (g, getLocalBounds(), layerKey + "/" + frontKey(),
                     [this] (juce::Graphics& lg) { paintFront (lg); });

    for (size_t i = 0; i < arms.size(); ++i)
    {
        const auto& arm = arms[i];
        const auto ink = armInk (arm);
        const auto tip = tipOf ((int) i);
        const auto lit = arm.level > 0.001f && ! arm.silent;

        if (lit && ! arm.follower)
        {
            const auto distance = tip.getDistanceFrom (c);
            const auto length = streakLength ((int) i, phase, glow);
            if (length > 4.0f)
            {
                const auto end = along (c, arm.angle, distance - length);
                g.setGradientFill (juce::ColourGradient (ink.withAlpha ((juce::uint8) 89), tip,
                                                         ink.withAlpha ((juce::uint8) 0), end, false));
                drawInBox (g, juce::Rectangle<float> (tip, end).expanded (3.0f),
                           [&] { strokeSegment (g, tip, end, 5.0f); });
            }
        }

        if (arm.activity > Arm::soundingActivity && ! arm.silent)
        {
            const auto f = juce::jlimit (0.0f, 1.0f, (arm.activity - Arm::soundingActivity)
                                                         / (1.0f - Arm::soundingActivity));
            g.setColour (mirrow::skin::withAlpha (ink, 0.1f + 0.13f * f));
            drawInBox (g, juce::Rectangle<float> (25.0f, 25.0f).withCentre (tip), [&] {
                for (int n = 3; n >= 1; --n)
                {
                    const auto diameter = 10.0f + (float) n * 14.0f * f / 3.0f;
                    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (tip));
                }
            });
        }

        const auto tipBox = juce::Rectangle<float> (9.0f, 9.0f).withCentre (tip);
        drawInBox (g, tipBox.expanded (1.0f), [&] {
            if (arm.follower || arm.silent)
            {
                g.setColour (skin.panel);
                g.fillEllipse (tipBox);
                g.setColour (ink);
                g.drawEllipse (tipBox, 1.6f);
            }
            else
            {
                g.setColour (ink);
                g.fillEllipse (tipBox);
            }
        });
    }
}
} // namespace sorvane
