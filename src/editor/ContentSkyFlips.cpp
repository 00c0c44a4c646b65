/*
 * Turns the week ring over to the sky order and fades the sky chooser in over the orbit view. Both
 * work alike: a flag in the processor says which end is wanted, a progress value between 0 and 1
 * moves towards it, and an update method derives the look from progress and current page. That is
 * why page changes can call the update methods too, outside the animation.
 */
#include "editor/SorvaneContent.h"

#include "editor/EditorGeometry.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
void SorvaneContent::flipWeekRing (bool flipped)
{
    if (flipped && ringFlipProgress <= 0.0f)
    {
        // The pictures are taken only from rest, before the neighbours start to fade; a flip
        // reversed half-way keeps the ones it has.
        snapshotRingFlip();
        focusVeil.snapshot = {};
    }

    // Stored before the animation starts, since each tick reads the flag for its direction.
    // Changed at progress 0.5, an animated flip turns back from there and needs 33 ticks of 1/66.
    processor.ringFlipped.exchange (flipped);
    animateOrSnap (ringFlipTween, ringFlipProgress, processor.ringFlipped, currentPage == sky, skyOrder,
                   [this] { updateRingFlip(); });
}

void SorvaneContent::closeRingFlip()
{
    flipWeekRing (false);
}

void SorvaneContent::snapshotRingFlip()
{
    pictureNeighbours (weekRing.neighbourPictures, weekRing,
                       {&orbitKnob.slider, &globeCap, &orbitKnob.caption, &orbitKnob.value}, true);
}

void SorvaneContent::updateRingFlip()
{
    const auto onPage = currentPage == sky;

    // The ring turns over; the neighbours it carries fade and ORBIT stops taking clicks half-way. Their pictures go
    // once the ring is back at rest with no flip asked for.
    const auto amount = onPage ? geometry::smoothstep (ringFlipProgress) : 0.0f;
    if (weekRing.flip != amount)
    {
        weekRing.flip = amount;
        if (amount > 0.0f && weekRing.neighbourPictures.empty() && orbitKnob.slider.isVisible())
            snapshotRingFlip();
        weekRing.repaint();
    }
    // At progress zero the flag tells a flip just starting, which still needs its pictures, from
    // one that has finished closing.
    if (amount <= 0.0f && !capturing && !processor.ringFlipped.load())
        weekRing.neighbourPictures.clear();
    for (juce::Component* n :
         std::initializer_list<juce::Component*>{&orbitKnob.slider, &globeCap, &orbitKnob.caption, &orbitKnob.value})
        n->setAlpha (1.0f - amount);
    orbitKnob.slider.setInterceptsMouseClicks (amount < 0.5f, amount < 0.5f);

    skyOrder.showOrder (processor.getSkyReverse(), processor.getSkyRandom());

    // The ring grows until its circle fills most of the target's height.
    const auto q = std::min (weekRing.getWidth(), weekRing.getHeight()) / 2.0f - 12.0f;
    // A ring 224 wide and high gives q = 100, and a target 500 high then gives 0.86 * 500 / 200 =
    // 2.15. A ring of 24 or less would make the divisor zero or negative, so it keeps a zoom of 1.
    const auto zoom = (2.0f * q > 0.0f && !ringFlipTarget.isEmpty())
                          ? std::max (1.0f, 0.86f * (float) ringFlipTarget.getHeight() / (2.0f * q))
                          : 1.0f;
    zoomFlip (ringFlipProgress, onPage, zoom, weekRing, skyOrder, ringFlipTarget, [this] { updateRingFlip(); });
}

void SorvaneContent::setSkyChooserOpen (bool open)
{
    processor.skyChooserOpen.exchange (open);
    animateOrSnap (skyChooserTween, skyChooserProgress, processor.skyChooserOpen, currentPage == noSection, skyChooser,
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

    const auto m = 0.9f + 0.1f * geometry::easeOut (p);
    // getBounds leaves the transform out, so this centre stays put from tick to tick while the
    // scale grows from 0.9 to 1.
    const auto centre = skyChooser.getBounds().toFloat().getCentre();
    skyChooser.setTransform (juce::AffineTransform::scale (m, m, centre.x, centre.y));
    skyChooser.setAlpha (e);
    skyChooser.setVisible (true);
    skyChooser.toFront (false);
}
} // namespace sorvane
