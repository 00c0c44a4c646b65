// The anchor view's painting: the seven rows, then the sky body in the middle of the waveforms.

#include "views/AnchorView.h"

#include "engine/Voicing.h"
#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/ValueTexts.h"

#include <array>
#include <cmath>
#include <limits>

namespace sorvane
{
namespace
{
/** colour with its alpha scaled by a fraction of its own alpha, rounded and kept within 255. */
juce::Colour withShare (juce::Colour colour, float share)
{
    return colour.withAlpha ((juce::uint8) juce::jmin (juce::roundToInt (share * (float) colour.getAlpha()), 255));
}

/** The darkest of the three screen background colours. */
juce::Colour darkestScreen (const mirrow::skin::Skin& skin)
{
    auto darkest = skin.screenTop;
    for (auto c : { skin.screenMid, skin.screenBottom })
        if (c.getPerceivedBrightness() < darkest.getPerceivedBrightness())
            darkest = c;
    return darkest;
}

juce::Colour rowColour (const mirrow::skin::Skin& skin, int row)
{
    if (row == 4)
        return skin.hint;
    if (row == 6)
        return skin.hazard;
    return skin.screenText;
}

/** The band-limited saw of eight harmonics at phase theta, -1..1 roughly, given sin and cos of theta: the higher
    harmonics follow from the first by the angle-sum recurrence, so a point costs one sine and one cosine. */
float saw (float sine, float cosine)
{
    float sum = sine;
    float previous = 0.0f, current = sine;
    for (int k = 2; k <= 8; ++k)
    {
        const auto next = 2.0f * cosine * current - previous;
        previous = current;
        current = next;
        sum += current / (float) k;
    }
    return 2.0f / juce::MathConstants<float>::pi * sum;
}

/** The inks of the body: its five rings from the outermost in, the glyph's lines and its slit. */
struct BodyInks
{
    std::array<juce::Colour, 5> rings;
    juce::Colour line, glyph;
};

BodyInks bodyInks (const mirrow::skin::Skin& skin, float gravity, float flash)
{
    const auto e = juce::jlimit (0.0f, 1.0f, 0.45f * flash + 0.55f * gravity);
    const auto m = 0.35f + 0.65f * e;
    BodyInks inks;
    for (int k = 5; k >= 1; --k)
        inks.rings[(size_t) (5 - k)] = mirrow::skin::withAlpha (skin.accent, (0.052f - 0.03f * (float) k / 5.0f) * m);
    inks.line = gravity < 0.02f ? skin.screenDim : skin.screenDim.interpolatedWith (skin.accent, e);
    inks.glyph = withShare (skin.screenText, m);
    return inks;
}

/** The dial size of a row for a row height and scale. */
float dialSize (float r, float k)
{
    return juce::jmin (30.0f * k, r - 8.0f);
}

/** The line a row's waveform swings around at x: the row's middle ym, pulled toward the centre line by gravity and
    pushed around the body. */
float waveBaseline (float x, float ym, float centreX, float centreY, float falloff, float pull, float gravity)
{
    const auto d = std::abs (x - centreX);
    const auto u = juce::jmax (1.0f - d / falloff, 0.0f);
    const auto yb = ym + 0.42f * gravity * (3.0f - 2.0f * u) * u * u * (centreY - ym);
    const auto v = juce::jlimit (0.0f, 1.0f, d / (2.2f * pull));
    const auto q = yb - centreY;
    const auto sign = (q < 0.0f || (q == 0.0f && ym <= centreY)) ? -1.0f : 1.0f;
    const auto push = (1.0f - (3.0f - 2.0f * v) * v * v) * pull * sign
                      * juce::jmax (1.0f - std::abs (q) / (1.8f * pull), 0.0f);
    return yb + push;
}
} // namespace

juce::String AnchorView::stillKey() const
{
    juce::String key;
    for (int i = 0; i < numRows; ++i)
        key << bitsOf (biasOf (i)) << ";";
    return key;
}

juce::String AnchorView::textKey (int i) const
{
    const auto strength = juce::jmin (2.4f * juce::jlimit (0.0f, 1.0f, weights[(size_t) i]), 1.0f);
    const auto b = rowColour (mirrow::skin::current(), i);
    return juce::String (weights[(size_t) i], 2) + ":" + withShare (b, 0.45f + 0.55f * strength).toString() + ":"
           + withShare (b, 0.4f + 0.6f * strength).toString();
}

juce::Rectangle<int> AnchorView::textArea (int i) const
{
    const auto r = rowHeight();
    const auto k = scale();
    const auto y0 = (float) i * r;
    const auto names = juce::Rectangle<float> (8.0f + dialSize (r, k) + 11.0f, y0, 72.0f * k, r / 2.0f);
    const auto right = 2.0f + (float) juce::jmax (getWidth() - 4, 0);
    const auto figure = juce::Rectangle<float> (right - 44.0f * k, y0, 44.0f * k, r);
    juce::RectangleList<int> area;
    area.add (names.getSmallestIntegerContainer().expanded (1));
    area.add (figure.getSmallestIntegerContainer().expanded (1));
    return area.getBounds().getIntersection (getLocalBounds());
}

juce::String AnchorView::bodyKey (const WaveArea& area) const
{
    const auto inks = bodyInks (mirrow::skin::current(), gravity, flash);
    juce::String key;
    key << bitsOf (gravity) << ":" << bitsOf (area.centre) << ":" << getWidth() << "x" << getHeight();
    for (auto c : inks.rings)
        key << ":" << c.toString();
    key << ":" << inks.line.toString() << ":" << inks.glyph.toString();
    return key;
}

juce::Rectangle<int> AnchorView::bodyArea (const WaveArea& area) const
{
    const auto r = rowHeight();
    const auto h = (float) getHeight();
    // The outermost ring, the disc and the glyph (1.2 x 0.82 R to each side, less than that up and down), each
    // with its line's half width and a pixel to spare.
    auto reach = juce::jmax (std::abs (0.7f * r + 2.35f * r * gravity), juce::jmin (0.46f * h, 2.35f * 0.82f * r),
                             1.2f * 0.82f * r)
                 + 2.0f;
    if (! std::isfinite (reach))
        return getLocalBounds();
    return juce::Rectangle<float> (2.0f * reach, 2.0f * reach)
        .withCentre ({ area.centre, h / 2.0f })
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

juce::RectangleList<int> AnchorView::tickArea() const
{
    juce::RectangleList<int> area (tickedBands);
    addWaveBands (area);
    area.add (bodyArea (waveArea()));
    return area;
}

void AnchorView::addWaveBands (juce::RectangleList<int>& into) const
{
    const auto area = waveArea();
    const auto r = rowHeight();
    const auto k = scale();
    const auto h = (float) getHeight();
    const auto namesRight = 8.0f + dialSize (r, k) + 11.0f + 72.0f * k;
    const auto start = juce::jmax (area.left, namesRight + 10.0f);
    const auto length = juce::jmax (area.right - start, 0.0f);
    if (length < 24.0f || ! std::isfinite (length))
        return;

    const auto bodyRadius = juce::jmin (0.46f * h, 2.35f * 0.82f * r);
    const auto pull = juce::jmax (r * 0.62f * gravity, bodyRadius + 6.0f);
    const auto falloff = juce::jmax ((area.right - area.left) * 0.34f, 120.0f);
    const auto centreY = h / 2.0f;
    const auto n = juce::jlimit (24, 180, (int) (length / 4.0f));
    // The band-limited saw overshoots its ends by less than a fifth; the stroke's mitres reach at most 3 widths
    // and a half past a point, and anti-aliasing a pixel more.
    constexpr float swing = 1.25f, edge = 6.0f;
    constexpr int pointsPerBox = 12;

    for (int i = 0; i < numRows; ++i)
    {
        const auto ym = (float) i * r + r / 2.0f;
        const auto w = juce::jlimit (0.0f, 1.0f, weights[(size_t) i]);
        const auto amplitude = (juce::jmin (2.2f * w, 1.0f) * 0.86f + 0.14f) * (juce::jmax (r - 6.0f, 0.0f) / 2.0f - 1.0f);
        const auto reach = swing * std::abs (amplitude) + edge;

        for (int first = 0; first < n; first += pointsPerBox)
        {
            const auto last = juce::jmin (first + pointsPerBox, n);
            auto low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
            for (int j = first; j <= last; ++j)
            {
                // The line the shape swings around: the row's middle, pulled toward the centre and pushed around
                // the body as the paint does.
                const auto x = start + (float) j * length / (float) n;
                const auto y = waveBaseline (x, ym, area.centre, centreY, falloff, pull, gravity);
                low = juce::jmin (low, y);
                high = juce::jmax (high, y);
            }
            const auto left = start + (float) first * length / (float) n - edge;
            const auto right = start + (float) last * length / (float) n + edge;
            const auto box = juce::Rectangle<float>::leftTopRightBottom (left, low - reach, right, high + reach);
            if (box.isFinite())
                into.add (box.getSmallestIntegerContainer().getIntersection (getLocalBounds()));
        }
    }
}

void AnchorView::paint (juce::Graphics& g)
{
    const auto area = waveArea();
    stillLayer.draw (g, getLocalBounds(), stillKey(), [this] (juce::Graphics& lg) {
        for (int i = 0; i < numRows; ++i)
            paintRowStill (lg, i);
    });
    for (int i = 0; i < numRows; ++i)
    {
        paintRowTexts (g, i);
        paintRowWave (g, i, area);
    }

    // While the gravity settles or a flash fades the body changes from frame to frame and is drawn in place; once
    // it has held still for a frame it is a picture, copied until it changes again.
    const auto key = bodyKey (area);
    if (key == paintedBodyKey)
    {
        bodyLayer.draw (g, bodyArea (area), key, [this, area] (juce::Graphics& lg) { paintBody (lg, area); });
    }
    else
    {
        paintedBodyKey = key;
        bodyLayer.clear();
        paintBody (g, area);
    }
}

void AnchorView::paintInPlace (juce::Graphics& g)
{
    const auto area = waveArea();
    for (int i = 0; i < numRows; ++i)
    {
        paintRowStill (g, i);
        paintRowTexts (g, i);
        paintRowWave (g, i, area);
    }
    paintBody (g, area);
}

void AnchorView::paintRowStill (juce::Graphics& g, int i)
{
    const auto& skin = mirrow::skin::current();
    const auto r = rowHeight();
    const auto k = scale();
    const auto y0 = (float) i * r;
    const auto ym = y0 + r / 2.0f;

    // The dial and its needle: full bias turns it 2.44 rad from straight up.
    const auto dot = dotBounds (i);
    const auto s = dot.getWidth();
    g.setColour (skin.screenLine.brighter (0.7f));
    g.drawEllipse (dot, 1.0f);

    const auto bias = biasOf (i);
    const auto biased = std::abs (bias) > 0.01f;
    const juce::Point<float> hub (8.0f + s / 2.0f, ym);
    const auto reach = s / 2.0f - 4.0f;
    g.setColour (biased ? accentInk() : skin.screenDim);
    g.drawLine ({ hub, { hub.x + std::sin (2.44f * bias) * reach, ym - std::cos (2.44f * bias) * reach } }, 1.6f);

    // The bias below the name.
    const juce::Rectangle<float> names (8.0f + s + 11.0f, y0, 72.0f * k, r / 2.0f);
    if (biased)
    {
        g.setFont (mirrow::theme::mono (8.4f * k));
        g.setColour (accentInk());
        g.drawText ((bias > 0.0f ? "+" : "") + params::displayFixed (bias, 2), names.withY (ym).withHeight (y0 + r - ym),
                    juce::Justification::centredLeft, true);
    }
}

void AnchorView::paintRowTexts (juce::Graphics& g, int i)
{
    const auto& skin = mirrow::skin::current();
    const auto r = rowHeight();
    const auto k = scale();
    const auto y0 = (float) i * r;
    const auto w = juce::jlimit (0.0f, 1.0f, weights[(size_t) i]);
    const auto strength = juce::jmin (2.4f * w, 1.0f);
    const auto b = rowColour (skin, i);

    // The name, in the top half of its column; it grows brighter with the weight.
    // Each text is laid out only when the clip reaches it: the waveforms' repaints leave the names out.
    const juce::Rectangle<float> names (8.0f + dialSize (r, k) + 11.0f, y0, 72.0f * k, r / 2.0f);
    if (g.clipRegionIntersects (names.getSmallestIntegerContainer().expanded (1)))
    {
        g.setFont (mirrow::theme::monoTracked (8.4f * k, 0.13f));
        g.setColour (withShare (b, 0.45f + 0.55f * strength));
        g.drawText (rows[(size_t) i].name, names, juce::Justification::centredLeft, true);
    }

    // The weight, at the right end of a row long enough to show its waveform.
    const auto area = waveArea();
    const auto start = juce::jmax (area.left, names.getRight() + 10.0f);
    if (area.right - start < 24.0f)
        return;
    const auto right = 2.0f + (float) juce::jmax (getWidth() - 4, 0);
    const juce::Rectangle<float> figure (right - 44.0f * k, y0, 44.0f * k, r);
    if (! g.clipRegionIntersects (figure.getSmallestIntegerContainer().expanded (1)))
        return;
    g.setFont (mirrow::theme::mono (8.8f * k));
    g.setColour (withShare (b, 0.4f + 0.6f * strength));
    g.drawText (params::displayFixed (weights[(size_t) i], 2), figure, juce::Justification::centredRight, true);
}

void AnchorView::paintRowWave (juce::Graphics& g, int i, const WaveArea& area)
{
    const auto& skin = mirrow::skin::current();
    const auto r = rowHeight();
    const auto k = scale();
    const auto h = (float) getHeight();
    const auto y0 = (float) i * r;
    const auto ym = y0 + r / 2.0f;
    const auto w = juce::jlimit (0.0f, 1.0f, weights[(size_t) i]);
    const auto strength = juce::jmin (2.4f * w, 1.0f);
    const auto b = rowColour (skin, i);
    const auto namesRight = 8.0f + dialSize (r, k) + 11.0f + 72.0f * k;

    // The waveform, pulled toward the centre line by gravity and pushed around the body.
    const auto start = juce::jmax (area.left, namesRight + 10.0f);
    const auto length = juce::jmax (area.right - start, 0.0f);
    if (length < 24.0f)
        return;

    g.setColour (skin.screenLine);
    g.fillRect (start, ym, length, 1.0f);

    const auto& anchor = engine::anchorVoicings[(size_t) i];
    const auto shape = juce::jlimit (0.0f, 1.0f, (1.0f - anchor.waveFrame) * 1.6f);
    const auto amplitude = (juce::jmin (2.2f * w, 1.0f) * 0.86f + 0.14f) * (juce::jmax (r - 6.0f, 0.0f) / 2.0f - 1.0f);
    const auto bodyRadius = juce::jmin (0.46f * h, 2.35f * 0.82f * r);
    const auto pull = juce::jmax (r * 0.62f * gravity, bodyRadius + 6.0f);
    const auto falloff = juce::jmax ((area.right - area.left) * 0.34f, 120.0f);
    const auto centreY = h / 2.0f;
    const auto n = juce::jlimit (24, 180, (int) (length / 4.0f));

    juce::Path wave;
    for (int j = 0; j <= n; ++j)
    {
        const auto x = start + (float) j * length / (float) n;
        const auto theta = (2.0f * (float) j / (float) n - phases[(size_t) i]) * juce::MathConstants<float>::twoPi;
        const auto sine = std::sin (theta);
        const auto y = waveBaseline (x, ym, area.centre, centreY, falloff, pull, gravity)
                       - (shape * saw (sine, std::cos (theta)) + (1.0f - shape) * sine) * amplitude;
        if (j == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    // The stroke is filled through a clip around its own rows and columns: the renderer works over every row of
    // the clip, and the waveform covers a fraction of the view. Its mitres reach at most 3 widths past a point.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (wave.getBounds().expanded (8.0f).getSmallestIntegerContainer());
    g.setColour (withShare (b, 0.3f + 0.7f * strength));
    g.strokePath (wave, juce::PathStrokeType (w > 0.3f ? 1.5f : 1.0f, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
}

void AnchorView::paintBody (juce::Graphics& g, const WaveArea& area)
{
    const auto& skin = mirrow::skin::current();
    const auto r = rowHeight();
    const juce::Point<float> body (area.centre, (float) getHeight() / 2.0f);
    const auto inks = bodyInks (skin, gravity, flash);

    for (int k = 5; k >= 1; --k)
    {
        const auto radius = 0.7f * r + 2.35f * r * gravity * (float) k / 5.0f;
        g.setColour (inks.rings[(size_t) (5 - k)]);
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (body));
    }

    const auto rho = juce::jmin (0.46f * (float) getHeight(), 2.35f * 0.82f * r);
    const auto disc = juce::Rectangle<float> (2.0f * rho, 2.0f * rho).withCentre (body);
    g.setColour (darkestScreen (skin).withAlpha ((juce::uint8) 140));
    g.fillEllipse (disc);
    g.setColour (skin.screenLine.brighter (0.28f));
    g.drawEllipse (disc, 1.0f);
    g.setColour (skin.screenLine);
    g.drawEllipse (disc.withSizeKeepingCentre (1.76f * rho, 1.76f * rho), 1.0f);

    const auto size = 0.82f * r;
    drawDish (g, body.x, body.y - 0.13f * size, size, inks.line, inks.glyph);
}
} // namespace sorvane
