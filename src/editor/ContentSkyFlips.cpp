#include "editor/SorvaneContent.h"

#include "editor/EditorGeometry.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** Cubic ease-out 1 - (1 - p)^3, for zooms. */
float easeOut (float p) noexcept
{
    const auto q = 1.0f - p;
    return 1.0f - q * q * q;
}
} // namespace

void SorvaneContent::animateOrSnap (Tween& tween, float& progress, bool on, bool onItsPage, juce::Component& secondFace,
                                    const std::function<void()>& update)
{
    if (onItsPage)
    {
        tween.startTimer (16);
        if (on)
            secondFace.grabKeyboardFocus();
        return;
    }

    tween.stopTimer();
    progress = on ? 1.0f : 0.0f;
    update();
}

void SorvaneContent::flipWeekRing (bool flipped)
{
    if (flipped && ringFlipProgress <= 0.0f)
    {
        snapshotRingFlip();
        focusVeil.snapshot = {};
    }

    processor.ringFlipped.exchange (flipped);
    animateOrSnap (ringFlipTween, ringFlipProgress, flipped, currentPage == sky, skyOrder,
                   [this] { updateRingFlip(); });
}

void SorvaneContent::closeRingFlip()
{
    flipWeekRing (false);
}

void SorvaneContent::snapshotRingFlip()
{
    weekRing.neighbourPictures.clear();
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&orbitKnob.slider, &globeCap, &orbitKnob.caption, &orbitKnob.value})
    {
        if (!c->isVisible() || c->getBounds().isEmpty())
            continue;

        const auto alpha = c->getAlpha();
        if (alpha < 1.0f)
            c->setAlpha (1.0f);
        weekRing.neighbourPictures.emplace_back (c->createComponentSnapshot (c->getLocalBounds(), true, 1.0f),
                                                 c->getPosition() - weekRing.getPosition());
        if (alpha < 1.0f)
            c->setAlpha (alpha);
    }
}

void SorvaneContent::updateRingFlip()
{
    const auto p = ringFlipProgress;
    const auto e = geometry::smoothstep (p);
    const auto c = easeOut (p);
    const auto onPage = currentPage == sky;

    // The ring turns over; the neighbours it carries fade and ORBIT stops taking clicks half-way.
    const auto amount = onPage ? e : 0.0f;
    if (weekRing.flip != amount)
    {
        weekRing.flip = amount;
        if (amount > 0.0f && weekRing.neighbourPictures.empty() && orbitKnob.slider.isVisible())
            snapshotRingFlip();
        weekRing.repaint();
    }
    for (juce::Component* n :
         std::initializer_list<juce::Component*>{&orbitKnob.slider, &globeCap, &orbitKnob.caption, &orbitKnob.value})
        n->setAlpha (1.0f - amount);
    orbitKnob.slider.setInterceptsMouseClicks (amount < 0.5f, amount < 0.5f);

    skyOrder.showOrder (processor.getSkyReverse(), processor.getSkyRandom());
    skyOrder.setVisible (onPage && p > 0.0f);

    // The zoom towards the target area.
    const auto ring = weekRing.getBounds().toFloat();
    const auto q = std::min (ring.getWidth(), ring.getHeight()) / 2.0f - 12.0f;
    const auto target = ringFlipTarget.toFloat();
    const auto zoom =
        (2.0f * q > 0.0f && !target.isEmpty()) ? std::max (1.0f, 0.86f * target.getHeight() / (2.0f * q)) : 1.0f;
    const auto scale = onPage ? (zoom - 1.0f) * c + 1.0f : 1.0f;
    const auto centre = ring.getCentre();
    const auto targetCentre = target.isEmpty() ? centre : target.getCentre();
    const auto transform =
        juce::AffineTransform::scale (scale, scale, centre.x, centre.y).translated ((targetCentre - centre) * c);

    const auto forward = onPage && p > 0.0f;
    weekRing.setTransform (forward ? transform : juce::AffineTransform());

    if (forward)
    {
        if (focusVeil.snapshot.isNull() && !capturing && getLocalBounds().intersects (ringFlipTarget))
        {
            // The page at rest, without the ring forward, is what the veil blurs.
            capturing = true;
            ringFlipProgress = 0.0f;
            updateRingFlip();
            auto picture = snapshotForFlip (ringFlipTarget);
            ringFlipProgress = p;
            capturing = false;
            focusVeil.snapshot = picture;
            updateRingFlip();
            return;
        }

        focusVeil.card = {};
        focusVeil.setBounds (ringFlipTarget);
        focusVeil.level = e;
        focusVeil.setVisible (true);
        focusVeil.repaint();
        focusVeil.toFront (false);
        weekRing.toFront (false);
    }
    else if (onPage)
    {
        focusVeil.level = 0.0f;
        focusVeil.setVisible (false);
        focusVeil.snapshot = {};
    }

    if (skyOrder.isVisible())
    {
        skyOrder.setTransform (transform);
        skyOrder.setAlpha (e);
        skyOrder.toFront (false);
    }
}

void SorvaneContent::setSkyChooserOpen (bool open)
{
    processor.skyChooserOpen.exchange (open);
    animateOrSnap (skyChooserTween, skyChooserProgress, open, currentPage == noSection, skyChooser,
                   [this] { animateSkyChooser(); });
}

void SorvaneContent::closeSkyChooser()
{
    setSkyChooserOpen (false);
}

void SorvaneContent::animateSkyChooser()
{
    const auto p = skyChooserProgress;
    const auto e = geometry::smoothstep (p);

    const auto fade = currentPage == noSection ? e : 0.0f;
    if (orbitView.skyFade != fade)
    {
        orbitView.skyFade = fade;
        orbitView.repaint();
    }

    if (currentPage != noSection || p <= 0.0f)
    {
        skyChooser.setVisible (false);
        return;
    }

    const auto m = 0.9f + 0.1f * easeOut (p);
    const auto centre = skyChooser.getBounds().toFloat().getCentre();
    skyChooser.setTransform (juce::AffineTransform::scale (m, m, centre.x, centre.y));
    skyChooser.setAlpha (e);
    skyChooser.setVisible (true);
    skyChooser.toFront (false);
}
} // namespace sorvane
