// Bringing the mixer or one source panel forward over the OSC MIXER page, the veil's blurred backdrop behind it and
// sending it back. The flags live in the processor (saved with the project); the content keeps only the progress.

#include "editor/SorvaneContent.h"

#include "editor/EditorGeometry.h"
#include "plugin/SorvaneProcessor.h"

#include <algorithm>

namespace sorvane
{
namespace
{
constexpr float focusStep = 1.0f / 18.0f;
} // namespace

void SorvaneContent::tickMixerFocus()
{
    stepTowards (mixerFocusProgress, processor.mixerFocus.load(), focusStep, mixerFocusTween);
    layOutSection();
    overlayTicked (mixerFocusTween);
}

void SorvaneContent::tickQuadFocus()
{
    stepTowards (quadFocusProgress, processor.quadFocus.load() > 0, focusStep, quadFocusTween);
    layOutSection();
    overlayTicked (quadFocusTween);
}

void SorvaneContent::toggleQuadFocus (int quad)
{
    setQuadFocus (processor.quadFocus.load() == quad ? 0 : quad, true);
}

void SorvaneContent::setMixerFocus (bool on, bool animate)
{
    if (on)
    {
        if (processor.quadFocus.load() > 0)
            setQuadFocus (0, false);
        if (mixerFocusProgress <= 0.0f)
            captureBackdrop();
    }

    processor.mixerFocus.exchange (on);

    if (animate && currentPage == oscMixer)
    {
        if (! mixerFocusTween.isTimerRunning())
            mixerFocusTween.startTimer (16);
        if (on)
        {
            focusVeil.setVisible (true);
            focusWhenShown (focusVeil, [this] { return processor.mixerFocus.load(); });
        }
    }
    else
    {
        mixerFocusTween.stopTimer();
        mixerFocusProgress = on ? 1.0f : 0.0f;
        layOutSection();
    }
    refreshHint();
}

void SorvaneContent::setQuadFocus (int quad, bool animate)
{
    quad = juce::jlimit (0, sourceCount, quad);

    if (quad <= 0)
    {
        processor.quadFocus.exchange (0);
    }
    else
    {
        if (processor.mixerFocus.exchange (false))
        {
            mixerFocusTween.stopTimer();
            mixerFocusProgress = 0.0f;
            layOutSection();
        }
        if (quadFocusProgress <= 0.0f)
            captureBackdrop();
        processor.quadFocus.exchange (quad);
        focusedQuad = quad;
    }

    if (animate && currentPage == oscMixer)
    {
        if (! quadFocusTween.isTimerRunning())
            quadFocusTween.startTimer (16);
        if (quad > 0)
        {
            focusVeil.setVisible (true);
            focusWhenShown (focusVeil, [this] { return processor.quadFocus.load() > 0; });
        }
    }
    else
    {
        quadFocusTween.stopTimer();
        quadFocusProgress = quad > 0 ? 1.0f : 0.0f;
        layOutSection();
    }
    refreshHint();
}

void SorvaneContent::layOutQuadFocus (juce::Rectangle<int> area)
{
    for (auto* moved : focusMoved)
        moved->setTransform ({});
    focusMoved.clear();

    for (int s = 1; s <= sourceCount; ++s)
    {
        groupFrame (s).drawOutline = true;
        groupFrame (s).beadShown = true;
    }

    const auto e = pageFlipEase();
    const auto focusing = e > 0.0f && currentPage == oscMixer && focusedQuad > 0;
    for (int s = 1; s <= sourceCount; ++s)
        levelFaders[(size_t) s - 1].setVisible (focusing && focusedQuad == s);
    if (! focusing)
        return;

    const auto quad = juce::jlimit (1, sourceCount, focusedQuad);
    auto& fader = levelFaders[(size_t) quad - 1];
    fader.setAlpha (e);

    auto& frameToMove = groupFrame (quad);
    const auto r = frameToMove.getBounds().toFloat();
    const auto a = area.toFloat();
    const auto F = (std::min (0.78f * a.getHeight() / r.getHeight(), 0.86f * a.getWidth() / r.getWidth()) - 1.0f) * e
                   + 1.0f;
    const auto c = r.getCentre();
    const auto to = c + (a.getCentre() - c) * e;
    const auto transform = juce::AffineTransform::scale (F, F, c.x, c.y).translated (to - c);

    // Everything that lies on the panel moves with it, but not the mixer and its hub, the veil or the targets.
    std::vector<juce::Component*> excluded { &radialMixer, &retrogradeKnob, &ghostRim, &horizon, &focusVeil,
                                             &glow (6), &glow (7) };
    for (size_t i = 0; i < 4; ++i)
    {
        excluded.push_back (&titleTargets[i]);
        excluded.push_back (&beadTargets[i]);
    }

    const auto frameBounds = frameToMove.getBounds();
    for (auto* child : getChildren())
    {
        if (! child->isVisible() || std::find (excluded.begin(), excluded.end(), child) != excluded.end())
            continue;
        const auto b = child->getBounds();
        if (frameBounds.contains (b.getCentre()) && b.getWidth() <= frameBounds.getWidth()
            && b.getHeight() <= frameBounds.getHeight())
            focusMoved.push_back (child);
    }
    focusMoved.push_back (&titleTargets[(size_t) quad - 1]);
    for (auto* moved : focusMoved)
        moved->setTransform (transform);

    // The veil draws the raised card and its bead in place of the frame's own.
    const auto card = r.transformedBy (transform).translated ((float) -focusVeil.getX(), (float) -focusVeil.getY());
    focusVeil.card = card;
    focusVeil.mirrorBead = frameToMove.captionRight;
    focusVeil.beadLit = frameToMove.beadLit;
    frameToMove.drawOutline = false;
    frameToMove.beadShown = false;

    const auto bx = frameToMove.captionRight ? card.getX() - 22.0f + std::max (card.getWidth() + 44.0f, 0.0f) - 6.0f
                                             : card.getX() - 22.0f + 6.0f;
    const auto by = card.getY() - 20.0f + 0.72f * std::max (card.getHeight() + 40.0f, 0.0f);
    auto& bead = beadTargets[(size_t) quad - 1];
    bead.setBounds (juce::Rectangle<float> (18.0f * F, 38.0f * F)
                        .withCentre ({ (float) focusVeil.getX() + bx, (float) focusVeil.getY() + by })
                        .getSmallestIntegerContainer());
    bead.toFront (false);

    frameToMove.repaint();
    focusVeil.repaint();
}

juce::Image SorvaneContent::snapshotForFlip (juce::Rectangle<int> area)
{
    area = area.getIntersection (getLocalBounds());
    if (area.isEmpty())
        return {};

    // The plate and the screen belong in the picture even where the editor paints them below the content.
    juce::Image picture;
    {
        const juce::ScopedValueSetter<bool> withScreen (staticLayersPaintedBelow, false);
        picture = createComponentSnapshot (area, true, 1.0f);
    }
    juce::Image small (juce::Image::ARGB, std::max (1, area.getWidth() / 4), std::max (1, area.getHeight() / 4), true);
    {
        juce::Graphics g (small);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (picture, small.getBounds().toFloat());
    }

    // The kernel's loop forms pixel addresses up to half its size left of each pixel it works out: the picture sits
    // in a transparent margin that wide, which adds nothing to the sums, and the blur is cut back out of it.
    constexpr int kernelSize = 7;
    constexpr int margin = kernelSize / 2;
    juce::Image padded (juce::Image::ARGB, small.getWidth() + 2 * margin, small.getHeight(), true);
    {
        juce::Graphics g (padded);
        g.drawImageAt (small, margin, 0);
    }

    juce::Image blurred (juce::Image::ARGB, padded.getWidth(), padded.getHeight(), true);
    juce::ImageConvolutionKernel kernel (kernelSize);
    kernel.createGaussianBlur (2.0f);
    kernel.applyToImage (blurred, padded, padded.getBounds().reduced (margin, 0));
    return blurred.getClippedImage (small.getBounds().translated (margin, 0)).createCopy();
}

void SorvaneContent::captureBackdrop()
{
    if (capturing || currentPage != oscMixer || getWidth() <= 0)
        return;

    // Hidden for the picture, the veil would hand the keyboard focus to the content for good: it takes it back.
    const auto veilHadFocus = focusVeil.hasKeyboardFocus (true);
    capturing = true;
    const auto mixerWas = mixerFocusProgress;
    const auto quadWas = quadFocusProgress;
    mixerFocusProgress = quadFocusProgress = 0.0f;
    layOutSection();
    focusVeil.setVisible (false);

    auto picture = snapshotForFlip (veilRect);
    if (! (picture == focusVeil.snapshot))
        focusVeil.snapshot = picture;

    mixerFocusProgress = mixerWas;
    quadFocusProgress = quadWas;
    layOutSection();
    capturing = false;
    if (veilHadFocus && focusVeil.isShowing() && ! focusVeil.hasKeyboardFocus (true))
        focusVeil.grabKeyboardFocus();
}

void SorvaneContent::sendBack()
{
    // The flips of SKY and MIDI go back first (their tweens and updates belong to those pages).
    if (currentPage == midi && processor.discFlipped.load())
    {
        processor.discFlipped.exchange (false);
        discFlipTween.startTimer (16);
        return;
    }
    if (currentPage == sky && processor.ringFlipped.load())
    {
        processor.ringFlipped.exchange (false);
        ringFlipTween.startTimer (16);
        return;
    }

    if (processor.quadFocus.load() > 0)
    {
        processor.quadFocus.exchange (0);
        if (currentPage == oscMixer)
        {
            if (! quadFocusTween.isTimerRunning())
                quadFocusTween.startTimer (16);
        }
        else
        {
            quadFocusTween.stopTimer();
            quadFocusProgress = 0.0f;
            layOutSection();
        }
    }

    if (processor.mixerFocus.load())
    {
        processor.mixerFocus.exchange (false);
        if (currentPage == oscMixer)
        {
            if (! mixerFocusTween.isTimerRunning())
                mixerFocusTween.startTimer (16);
        }
        else
        {
            mixerFocusTween.stopTimer();
            mixerFocusProgress = 0.0f;
            layOutSection();
        }
    }
}
} // namespace sorvane
