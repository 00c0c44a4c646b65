// The anchor view's painting: the seven rows, then the sky body in the middle of the waveforms.

#include "views/AnchorView.h"

#include "engine/Voicing.h"
#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "plugin/ValueTexts.h"
#include "views/WaveStroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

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

/** The faintest ink of a row's texts that reads as text (4.5:1) on every shade of the screen: the row colour at
    the least alpha that does, or a lighter or darker colour when even the whole colour falls short. Worked out
    once a skin; message thread. */
juce::Colour faintestTextInk (const mirrow::skin::Skin& skin, int row)
{
    struct Memo
    {
        std::array<juce::uint32, 5> from {};
        juce::Colour ink;
    };
    static std::array<Memo, 7> memos;
    const auto colour = rowColour (skin, row);
    const auto shades = mirrow::skin::screenShades();
    const std::array<juce::uint32, 5> from { colour.getARGB(), shades[0].getARGB(), shades[1].getARGB(),
                                             shades[2].getARGB(), shades[3].getARGB() };
    auto& memo = memos[(size_t) juce::jlimit (0, 6, row)];
    if (memo.from != from || memo.ink.isTransparent())
    {
        memo.from = from;
        memo.ink = mirrow::skin::withContrast (colour.withAlpha ((juce::uint8) 0), shades, 4.5f);
    }
    return memo.ink;
}

/** The ink of a row's name or weight figure: the row colour at that share of its alpha, but never fainter than
    `faintestTextInk`. */
juce::Colour textInk (const mirrow::skin::Skin& skin, int row, float share)
{
    const auto ink = withShare (rowColour (skin, row), share);
    const auto faintest = faintestTextInk (skin, row);
    return faintest.withAlpha ((juce::uint8) 255) == ink.withAlpha ((juce::uint8) 255)
                   && ink.getAlpha() >= faintest.getAlpha()
               ? ink
               : faintest;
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

/** Blends the premultiplied pixels of from over those of into inside area; from's corner lies at corner. */
template <class Pixel>
void blendOver (juce::Image::BitmapData& into, const juce::Image::BitmapData& from, juce::Rectangle<int> area,
                juce::Point<int> corner)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* target = reinterpret_cast<Pixel*> (into.getPixelPointer (area.getX(), y));
        const auto* source = reinterpret_cast<const juce::PixelARGB*> (
            from.getPixelPointer (area.getX() - corner.x, y - corner.y));
        for (int x = 0; x < area.getWidth(); ++x)
            if (source[x].getAlpha() != 0)
                target[x].blend (source[x]);
    }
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
    const auto& skin = mirrow::skin::current();
    return juce::String (weights[(size_t) i], 2) + ":" + textInk (skin, i, 0.45f + 0.55f * strength).toString() + ":"
           + textInk (skin, i, 0.4f + 0.6f * strength).toString();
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

float AnchorView::waveStart (const WaveArea& area) const noexcept
{
    return juce::jmax (area.left, 8.0f + dialSize (rowHeight(), scale()) + 11.0f + 72.0f * scale() + 10.0f);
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
    juce::RectangleList<int> area;
    const auto now = waveBands();
    for (size_t i = 0; i < now.size(); ++i)
    {
        area.add (now[i]);
        area.add (tickedBands[i]);
    }
    area.add (bodyArea (waveArea()));
    return area;
}

std::array<juce::Rectangle<int>, AnchorView::numRows> AnchorView::waveBands() const
{
    std::array<juce::Rectangle<int>, numRows> bands {};
    const auto area = waveArea();
    const auto r = rowHeight();
    const auto h = (float) getHeight();
    const auto start = waveStart (area);
    const auto length = juce::jmax (area.right - start, 0.0f);
    if (length < 24.0f || ! std::isfinite (length))
        return bands;

    const auto bodyRadius = juce::jmin (0.46f * h, 2.35f * 0.82f * r);
    const auto pull = juce::jmax (r * 0.62f * gravity, bodyRadius + 6.0f);
    const auto falloff = juce::jmax ((area.right - area.left) * 0.34f, 120.0f);
    const auto centreY = h / 2.0f;
    const auto n = juce::jlimit (24, maxWavePoints - 1, (int) (length / 4.0f));
    const auto step = length / (float) n;
    // The band-limited saw overshoots its ends by less than a fifth, and it is steepest (at most 16/pi per radian)
    // where it falls; two turns span the length. The stroke is at most 1.5 wide, and reaches half of that square
    // to the line, which is further up and down where the line is steep; a pixel more for the edge's shading.
    constexpr float swing = 1.25f, sawSlope = 16.0f / juce::MathConstants<float>::pi;

    for (int i = 0; i < numRows; ++i)
    {
        const auto ym = (float) i * r + r / 2.0f;
        const auto w = juce::jlimit (0.0f, 1.0f, weights[(size_t) i]);
        const auto amplitude = (juce::jmin (2.2f * w, 1.0f) * 0.86f + 0.14f) * (juce::jmax (r - 6.0f, 0.0f) / 2.0f - 1.0f);
        const auto shape = juce::jlimit (0.0f, 1.0f, (1.0f - engine::anchorVoicings[(size_t) i].waveFrame) * 1.6f);
        const auto waveSlope = std::abs (amplitude) * (shape * sawSlope + (1.0f - shape))
                               * 2.0f * juce::MathConstants<float>::twoPi / length;

        // The line the shape swings around: the row's middle, pulled toward the centre and pushed around the body
        // as the paint does.
        auto low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
        auto steepest = 0.0f, previous = 0.0f;
        for (int j = 0; j <= n; ++j)
        {
            const auto y = waveBaseline (start + (float) j * step, ym, area.centre, centreY, falloff, pull, gravity);
            low = juce::jmin (low, y);
            high = juce::jmax (high, y);
            if (j > 0)
                steepest = juce::jmax (steepest, std::abs (y - previous) / step);
            previous = y;
        }
        const auto slope = steepest + waveSlope;
        const auto reach = swing * std::abs (amplitude) + 0.75f * std::sqrt (1.0f + slope * slope) + 1.0f;
        const auto box = juce::Rectangle<float>::leftTopRightBottom (start - 1.0f, low - reach, area.right + 1.0f,
                                                                     high + reach);
        if (box.isFinite())
            bands[(size_t) i] = box.getSmallestIntegerContainer().getIntersection (getLocalBounds());
    }
    return bands;
}

void AnchorView::setBackdrop (std::function<void (juce::Graphics&)> paintBelow)
{
    paintBackdrop = std::move (paintBelow);
    setOpaque (paintBackdrop != nullptr);
    backdropLayer = {};
    stillLayer.key.clear();
    repaint();
}

juce::String AnchorView::backdropKey() const
{
    if (paintBackdrop == nullptr)
        return "clear";
    const auto* parent = getParentComponent();
    return getBoundsInParent().toString() + " in "
           + (parent != nullptr ? parent->getLocalBounds().toString() : juce::String ("none"));
}

void AnchorView::paint (juce::Graphics& g)
{
    paintFrame (g, stillLayer, bodyLayer, withBodyLayer, frame);
}

void AnchorView::paintInPlace (juce::Graphics& g)
{
    Picture still, body, withBody;
    juce::Image pixels;
    paintFrame (g, still, body, withBody, pixels);
}

void AnchorView::paintFrame (juce::Graphics& g, Picture& still, Picture& body, Picture& withBody, juce::Image& pixels)
{
    const auto clipBounds = g.getClipBounds().getIntersection (getLocalBounds());
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (clipBounds.isEmpty() || ! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    // The pictures are in the device's own pixels, placed as the view's corner falls on them, so that the frame is
    // copied to the device, not resampled.
    const auto fraction = devicePixelFraction (g, {}, scale);
    const auto width = (int) std::ceil ((float) getWidth() * scale + fraction.x);
    const auto height = (int) std::ceil ((float) getHeight() * scale + fraction.y);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return;
    const auto toPixels = juce::AffineTransform::scale (scale).translated (fraction);
    const juce::Rectangle<int> all (width, height);
    const auto place = juce::String (width) + "x" + juce::String (height) + "/" + bitsOf (scale) + "/"
                       + bitsOf (fraction.x) + "," + bitsOf (fraction.y) + "/" + mirrow::skin::current().name;

    // What lies below, when the view paints it; then what holds still over it: the dials, the needles, the bias
    // figures and the waveforms' baselines. With a backdrop every pixel is opaque and the pictures are RGB, which
    // the renderer puts into the window for less than ARGB ones.
    const auto format = paintBackdrop != nullptr ? juce::Image::RGB : juce::Image::ARGB;
    const auto backdropNow = backdropKey() + "/" + place;
    if (paintBackdrop != nullptr && (backdropLayer.image.isNull() || backdropLayer.key != backdropNow))
    {
        backdropLayer.image = juce::Image (format, width, height, true);
        juce::Graphics layer (backdropLayer.image);
        layer.addTransform (toPixels);
        paintBackdrop (layer);
        backdropLayer.key = backdropNow;
        ++backdropLayer.redraws;
    }
    const auto area = waveArea();
    const auto stillNow = stillKey() + "/" + bitsOf (area.left) + "," + bitsOf (area.right) + "/" + backdropNow;
    if (still.image.isNull() || still.key != stillNow)
    {
        still.image = paintBackdrop != nullptr ? backdropLayer.image.createCopy()
                                               : juce::Image (format, width, height, true);
        juce::Graphics layer (still.image);
        layer.addTransform (toPixels);
        for (int i = 0; i < numRows; ++i)
        {
            paintRowStill (layer, i);
            paintBaseline (layer, i, area);
        }
        still.key = stillNow;
        ++still.redraws;
    }

    // The sky body, over its box; drawn again when the gravity, the flash or the size change it.
    const auto bodyBox = bodyArea (area).toFloat().transformedBy (toPixels).getSmallestIntegerContainer().getIntersection (all);
    const auto bodyNow = bodyKey (area) + "/" + bodyBox.toString() + "/" + place;
    if (bodyBox.isEmpty())
    {
        body = {};
    }
    else if (body.image.isNull() || body.key != bodyNow)
    {
        body.image = juce::Image (juce::Image::ARGB, bodyBox.getWidth(), bodyBox.getHeight(), true);
        juce::Graphics layer (body.image);
        layer.addTransform (toPixels.translated ((float) -bodyBox.getX(), (float) -bodyBox.getY()));
        paintBody (layer, area);
        body.key = bodyNow;
        ++body.redraws;
    }

    // The still picture with the body over it, for the frames to start from.
    const auto withBodyNow = still.key + "|" + (body.image.isValid() ? body.key : juce::String());
    if (withBody.image.isNull() || withBody.key != withBodyNow)
    {
        withBody.image = still.image.createCopy();
        if (body.image.isValid())
        {
            juce::Image::BitmapData to (withBody.image, juce::Image::BitmapData::readWrite);
            const juce::Image::BitmapData from (body.image, juce::Image::BitmapData::readOnly);
            if (format == juce::Image::RGB)
                blendOver<juce::PixelRGB> (to, from, bodyBox, bodyBox.getPosition());
            else
                blendOver<juce::PixelARGB> (to, from, bodyBox, bodyBox.getPosition());
        }
        withBody.key = withBodyNow;
    }

    // The frame, only where the clip reaches: that picture, with the waveforms stroked into it as if below the body.
    const auto region = clipBounds.toFloat().transformedBy (toPixels).getSmallestIntegerContainer().getIntersection (all);
    if (region.isEmpty())
        return;
    if (pixels.isNull() || pixels.getWidth() != width || pixels.getHeight() != height || pixels.getFormat() != format)
        pixels = juce::Image (format, width, height, false);
    {
        juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
        {
            const juce::Image::BitmapData from (withBody.image, juce::Image::BitmapData::readOnly);
            for (int y = region.getY(); y < region.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (region.getX(), y), from.getPixelPointer (region.getX(), y),
                             (size_t) region.getWidth() * (size_t) to.pixelStride);
        }
        std::optional<juce::Image::BitmapData> over;
        if (body.image.isValid())
            over.emplace (body.image, juce::Image::BitmapData::readOnly);
        for (int i = 0; i < numRows; ++i)
            paintRowWave (to, region, toPixels, i, area, over ? &*over : nullptr, bodyBox.getPosition());
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (pixels.getClippedImage (region),
                                juce::AffineTransform::translation ((float) region.getX() - fraction.x,
                                                                    (float) region.getY() - fraction.y)
                                    .scaled (1.0f / scale));
    }

    // The names and weight figures, whose inks follow the weights, over the frame.
    for (int i = 0; i < numRows; ++i)
        paintRowTexts (g, i);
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

    // The name, in the top half of its column; it grows brighter with the weight.
    // Each text is laid out only when the clip reaches it: the waveforms' repaints leave the names out.
    const juce::Rectangle<float> names (8.0f + dialSize (r, k) + 11.0f, y0, 72.0f * k, r / 2.0f);
    if (g.clipRegionIntersects (names.getSmallestIntegerContainer().expanded (1)))
    {
        g.setFont (mirrow::theme::monoTracked (8.4f * k, 0.13f));
        g.setColour (textInk (skin, i, 0.45f + 0.55f * strength));
        g.drawText (rows[(size_t) i].name, names, juce::Justification::centredLeft, true);
    }

    // The weight, at the right end of a row long enough to show its waveform.
    const auto area = waveArea();
    const auto start = waveStart (area);
    if (area.right - start < 24.0f)
        return;
    const auto right = 2.0f + (float) juce::jmax (getWidth() - 4, 0);
    const juce::Rectangle<float> figure (right - 44.0f * k, y0, 44.0f * k, r);
    // The figure sits at the column's right end; the waveforms' repaints reach the column's left edge only.
    const auto text = params::displayFixed (weights[(size_t) i], 2);
    const auto font = mirrow::theme::mono (8.8f * k);
    const auto inked = figure.withLeft (juce::jmax (figure.getX(), figure.getRight() - font.getStringWidthFloat (text) - 2.0f));
    if (! g.clipRegionIntersects (inked.getSmallestIntegerContainer().expanded (1)))
        return;
    g.setFont (font);
    g.setColour (textInk (skin, i, 0.4f + 0.6f * strength));
    g.drawText (text, figure, juce::Justification::centredRight, true);
}

void AnchorView::paintBaseline (juce::Graphics& g, int i, const WaveArea& area)
{
    const auto r = rowHeight();
    const auto start = waveStart (area);
    const auto length = juce::jmax (area.right - start, 0.0f);
    if (length < 24.0f)
        return;
    g.setColour (mirrow::skin::current().screenLine);
    g.fillRect (start, (float) i * r + r / 2.0f, length, 1.0f);
}

void AnchorView::paintRowWave (juce::Image::BitmapData& into, juce::Rectangle<int> region,
                               const juce::AffineTransform& toPixels, int i, const WaveArea& area,
                               const juce::Image::BitmapData* body, juce::Point<int> bodyCorner)
{
    const auto& skin = mirrow::skin::current();
    const auto r = rowHeight();
    const auto h = (float) getHeight();
    const auto y0 = (float) i * r;
    const auto ym = y0 + r / 2.0f;
    const auto w = juce::jlimit (0.0f, 1.0f, weights[(size_t) i]);
    const auto strength = juce::jmin (2.4f * w, 1.0f);
    const auto b = rowColour (skin, i);

    // The waveform, pulled toward the centre line by gravity and pushed around the body.
    const auto start = waveStart (area);
    const auto length = juce::jmax (area.right - start, 0.0f);
    if (length < 24.0f)
        return;

    const auto& anchor = engine::anchorVoicings[(size_t) i];
    const auto shape = juce::jlimit (0.0f, 1.0f, (1.0f - anchor.waveFrame) * 1.6f);
    const auto amplitude = (juce::jmin (2.2f * w, 1.0f) * 0.86f + 0.14f) * (juce::jmax (r - 6.0f, 0.0f) / 2.0f - 1.0f);
    const auto bodyRadius = juce::jmin (0.46f * h, 2.35f * 0.82f * r);
    const auto pull = juce::jmax (r * 0.62f * gravity, bodyRadius + 6.0f);
    const auto falloff = juce::jmax ((area.right - area.left) * 0.34f, 120.0f);
    const auto centreY = h / 2.0f;
    const auto n = juce::jlimit (24, maxWavePoints - 1, (int) (length / 4.0f));

    for (int j = 0; j <= n; ++j)
    {
        const auto x = start + (float) j * length / (float) n;
        const auto theta = (2.0f * (float) j / (float) n - phases[(size_t) i]) * juce::MathConstants<float>::twoPi;
        const auto sine = std::sin (theta);
        const auto y = waveBaseline (x, ym, area.centre, centreY, falloff, pull, gravity)
                       - (shape * saw (sine, std::cos (theta)) + (1.0f - shape) * sine) * amplitude;
        wavePoints[(size_t) j] = juce::Point<float> (x, y).transformedBy (toPixels);
    }

    strokeWaveform (into, region, wavePoints.data(), n + 1,
                    (w > 0.3f ? 1.5f : 1.0f) * std::sqrt (std::abs (toPixels.getDeterminant())),
                    withShare (b, 0.3f + 0.7f * strength), body, bodyCorner);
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
