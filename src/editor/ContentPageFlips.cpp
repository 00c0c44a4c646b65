// What the week ring's and the bend disc's flips share: starting or snapping the animation, the pictures of the
// neighbours a view carries while it turns, and the zoom towards the target area with the veil over the blurred page
// behind and the second face fading in on top.

#include "editor/SorvaneContent.h"

#include "editor/EditorGeometry.h"

namespace sorvane
{
void SorvaneContent::animateOrSnap (Tween& tween, float& progress, const std::atomic<bool>& flag, bool onItsPage,
                                    juce::Component& secondFace, const std::function<void()>& update)
{
    const auto on = flag.load();
    refreshHint();
    if (onItsPage)
    {
        tween.startTimer (16);
        if (on)
            focusWhenShown (secondFace, [&flag] { return flag.load(); });
        return;
    }

    tween.stopTimer();
    progress = on ? 1.0f : 0.0f;
    update();
}

void SorvaneContent::pictureNeighbours (NeighbourPictures& pictures, const juce::Component& view,
                                        std::initializer_list<juce::Component*> neighbours, bool opaque)
{
    pictures.clear();
    for (auto* c : neighbours)
    {
        if (!c->isVisible() || c->getBounds().isEmpty())
            continue;

        const auto alpha = c->getAlpha();
        const auto lift = opaque && alpha < 1.0f;
        if (lift)
            c->setAlpha (1.0f);
        pictures.emplace_back (c->createComponentSnapshot (c->getLocalBounds(), true, 1.0f),
                               c->getPosition() - view.getPosition());
        if (lift)
            c->setAlpha (alpha);
    }
}

void SorvaneContent::zoomFlip (float& progress, bool onPage, float zoom, juce::Component& view,
                               juce::Component& secondFace, juce::Rectangle<int> target,
                               const std::function<void()>& update)
{
    const auto p = progress;
    const auto e = geometry::smoothstep (p);
    const auto c = geometry::easeOut (p);
    const auto forward = onPage && p > 0.0f;
    secondFace.setVisible (forward);

    // The view grows about its centre by up to `zoom` while its centre travels to the target's.
    const auto scale = onPage ? (zoom - 1.0f) * c + 1.0f : 1.0f;
    const auto centre = view.getBounds().toFloat().getCentre();
    const auto targetCentre = target.isEmpty() ? centre : target.toFloat().getCentre();
    const auto transform =
        juce::AffineTransform::scale (scale, scale, centre.x, centre.y).translated ((targetCentre - centre) * c);
    view.setTransform (forward ? transform : juce::AffineTransform());

    if (forward)
    {
        if (focusVeil.snapshot.isNull() && !capturing && getLocalBounds().intersects (target))
        {
            // The page at rest, without the view forward, is what the veil blurs. The second face is hidden for
            // the picture and takes back the keyboard focus it had.
            const auto faceHadFocus = secondFace.hasKeyboardFocus (true);
            capturing = true;
            progress = 0.0f;
            update();
            auto picture = snapshotForFlip (target);
            progress = p;
            capturing = false;
            focusVeil.snapshot = picture;
            update();
            if (faceHadFocus && secondFace.isShowing() && ! secondFace.hasKeyboardFocus (true))
                secondFace.grabKeyboardFocus();
            return;
        }

        focusVeil.card = {};
        focusVeil.setBounds (target);
        focusVeil.level = e;
        focusVeil.setVisible (true);
        focusVeil.repaint();
        focusVeil.toFront (false);
        view.toFront (false);
    }
    else if (onPage)
    {
        focusVeil.level = 0.0f;
        focusVeil.setVisible (false);
        focusVeil.snapshot = {};
    }

    if (secondFace.isVisible())
    {
        secondFace.setTransform (transform);
        secondFace.setAlpha (e);
        secondFace.toFront (false);
    }
}
} // namespace sorvane
