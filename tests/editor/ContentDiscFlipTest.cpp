#include "EditorFixture.h"

#include <cmath>

namespace torvik::testing
{
namespace
{
using Content = sorvane::SorvaneContent;

/** Runs the disc flip's tween tick by tick until it stops (at most `ticks` ticks), as its timer would. */
int tickDiscFlip (Content& content, int ticks = 200)
{
    int n = 0;
    while (n < ticks && content.discFlipTween.isTimerRunning())
    {
        content.discFlipTween.onTick();
        ++n;
    }
    return n;
}

/** The disc's bounds in the content after its transform. */
juce::Rectangle<float> shownDisc (Content& content)
{
    return content.bendDisc.getBounds().toFloat().transformedBy (content.bendDisc.getTransform());
}

/** Sum of the channel differences between two pictures over an area. */
double difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue());
        }
    return sum;
}

class DiscFlip : public ContentTest
{
protected:
    void SetUp() override { content.showSection (Content::midi); }

    /** Puts the flip at a progress, as a tween step would. */
    void showAt (float progress)
    {
        processor.discFlipped.store (progress > 0.0f);
        content.discFlipProgress = progress;
        content.updateDiscFlip();
    }
};
} // namespace

TEST_F (DiscFlip, TheDiscZoomsTowardsItsTargetWhileThePickerFadesInOverTheVeil)
{
    const auto rest = content.bendDisc.getBounds().toFloat();
    const auto target = content.discFlipTarget.toFloat();
    ASSERT_FALSE (target.isEmpty());
    ASSERT_GT (target.getHeight(), rest.getHeight());

    // Progress, how far the zoom has gone (cubic ease-out) and how far the fades have (smoothstep).
    struct Case
    {
        float progress, zoomed, faded;
    };
    for (const auto& c : { Case { 0.0f, 0.0f, 0.0f }, Case { 0.5f, 0.875f, 0.5f }, Case { 1.0f, 1.0f, 1.0f },
                           Case { 0.25f, 0.578125f, 0.15625f } })
    {
        SCOPED_TRACE (c.progress);
        showAt (c.progress);

        // The disc travels towards the target's centre and grows until it is a little taller than the target.
        const auto shown = shownDisc (content);
        const auto centre = rest.getCentre() + (target.getCentre() - rest.getCentre()) * c.zoomed;
        EXPECT_NEAR (shown.getCentreX(), centre.x, 0.01f);
        EXPECT_NEAR (shown.getCentreY(), centre.y, 0.01f);
        EXPECT_NEAR (shown.getHeight(), rest.getHeight() + (1.02f * target.getHeight() - rest.getHeight()) * c.zoomed,
                     0.01f);
        EXPECT_TRUE (content.bendDisc.isVisible());
        EXPECT_FLOAT_EQ (content.bendDisc.flipAmount, c.faded);

        // The picker rides on the disc with the same transform and fades in; the bend-range labels fade out.
        EXPECT_EQ (content.temperPick.isVisible(), c.progress > 0.0f);
        if (c.progress > 0.0f)
        {
            EXPECT_TRUE (content.temperPick.getTransform() == content.bendDisc.getTransform());
            EXPECT_NEAR (content.temperPick.getAlpha(), c.faded, 0.01f);
        }
        EXPECT_NEAR (content.bendRangeSelector.caption.getAlpha(), 1.0f - c.faded, 0.01f);
        EXPECT_NEAR (content.bendRangeSelector.value.getAlpha(), 1.0f - c.faded, 0.01f);

        // The veil darkens the target area over a blurred picture of the page at rest.
        EXPECT_EQ (content.focusVeil.isVisible(), c.progress > 0.0f);
        if (c.progress > 0.0f)
        {
            EXPECT_EQ (content.focusVeil.getBounds(), content.discFlipTarget);
            EXPECT_FLOAT_EQ (content.focusVeil.level, c.faded);
            EXPECT_FALSE (content.focusVeil.snapshot.isNull());
            EXPECT_EQ (content.focusVeil.snapshot.getWidth(), content.discFlipTarget.getWidth() / 4);
            EXPECT_TRUE (content.focusVeil.card.isEmpty());
        }
        else
        {
            EXPECT_TRUE (content.bendDisc.getTransform().isIdentity());
            EXPECT_TRUE (content.focusVeil.snapshot.isNull());
        }
    }

    // The picker is in front of the disc, and the disc in front of the veil.
    showAt (1.0f);
    const auto order = [this] (juce::Component& c) { return content.getIndexOfChildComponent (&c); };
    EXPECT_GT (order (content.temperPick), order (content.bendDisc));
    EXPECT_GT (order (content.bendDisc), order (content.focusVeil));
}

TEST_F (DiscFlip, TheVeilsPictureIsThePageAtRestTakenOncePerFlip)
{
    showAt (0.5f);
    const auto taken = content.focusVeil.snapshot;
    ASSERT_TRUE (taken.isValid());

    // Later steps keep it.
    showAt (0.6f);
    EXPECT_TRUE (content.focusVeil.snapshot == taken);

    // The screen the page stands on is in it, though the editor paints that below the content: the picture covers
    // what the veil hides instead of letting the controls show through.
    ASSERT_TRUE (content.staticLayersPaintedBelow);
    const auto w = taken.getWidth(), h = taken.getHeight();
    for (auto at : { juce::Point<int> (w / 8, h / 4), juce::Point<int> (w / 2, h * 7 / 8),
                     juce::Point<int> (w * 7 / 8, h / 2) })
        EXPECT_EQ (taken.getPixelAt (at.x, at.y).getAlpha(), 255) << at.toString();

    // It is the page without the flip: the same as a picture taken with the disc at rest.
    showAt (0.0f);
    EXPECT_TRUE (content.focusVeil.snapshot.isNull());
    const auto atRest = content.snapshotForFlip (content.discFlipTarget);
    ASSERT_EQ (atRest.getBounds(), taken.getBounds());
    EXPECT_EQ (difference (taken, atRest, taken.getBounds()), 0.0);
}

TEST_F (DiscFlip, TheLabelsPicturesTravelWithTheDiscAndGoAfterTheFlip)
{
    auto& caption = content.bendRangeSelector.caption;
    auto& value = content.bendRangeSelector.value;
    ASSERT_TRUE (caption.isVisible());
    ASSERT_TRUE (value.isVisible());
    EXPECT_TRUE (content.bendDisc.neighbourPictures.empty());

    content.bendDisc.onFlip();
    ASSERT_EQ (content.bendDisc.neighbourPictures.size(), 2u);
    const auto disc = content.bendDisc.getPosition();
    for (auto [label, k] : { std::pair { &caption, 0 }, std::pair { &value, 1 } })
    {
        const auto& [picture, offset] = content.bendDisc.neighbourPictures[(size_t) k];
        EXPECT_EQ (picture.getBounds(), label->getLocalBounds());
        EXPECT_EQ (offset, label->getPosition() - disc);
    }

    // Half-way the pictures are still those taken at the start and the labels are faded under them.
    for (int i = 0; i < 33; ++i)
        content.discFlipTween.onTick();
    EXPECT_TRUE (content.discFlipTween.isTimerRunning());
    EXPECT_NEAR (content.discFlipProgress, 0.5f, 1.0e-4f);
    EXPECT_EQ (content.bendDisc.neighbourPictures.size(), 2u);

    // At the end of the flip the disc draws the pictures into its turned-over face: without them it looks otherwise.
    EXPECT_NEAR (tickDiscFlip (content), 33, 1); // the float steps may leave a last sliver of a tick
    EXPECT_FLOAT_EQ (content.discFlipProgress, 1.0f);
    EXPECT_FLOAT_EQ (caption.getAlpha(), 0.0f);
    const auto area = shownDisc (content).getSmallestIntegerContainer();
    const auto with = content.createComponentSnapshot (area, true, 1.0f);
    const auto pictures = content.bendDisc.neighbourPictures;
    content.bendDisc.neighbourPictures.clear();
    const auto without = content.createComponentSnapshot (area, true, 1.0f);
    content.bendDisc.neighbourPictures = pictures;
    EXPECT_GT (difference (with, without, with.getBounds()), 0.0);

    // Turned back, the disc is at rest again and lets the pictures go.
    content.bendDisc.onFlip();
    EXPECT_EQ (content.bendDisc.neighbourPictures.size(), 2u);
    EXPECT_NEAR (tickDiscFlip (content), 66, 1);
    EXPECT_EQ (content.discFlipProgress, 0.0f);
    EXPECT_TRUE (content.bendDisc.neighbourPictures.empty());
    EXPECT_TRUE (content.bendDisc.getTransform().isIdentity());
    EXPECT_FALSE (content.temperPick.isVisible());
    EXPECT_FALSE (content.focusVeil.isVisible());
    EXPECT_TRUE (content.focusVeil.snapshot.isNull());
    EXPECT_FLOAT_EQ (caption.getAlpha(), 1.0f);
}

TEST_F (DiscFlip, FlippingBackMidwayTurnsRoundFromWhereItIs)
{
    content.flipBendDisc (true);
    for (int i = 0; i < 20; ++i)
        content.discFlipTween.onTick();
    const auto reached = content.discFlipProgress;
    const auto pictures = content.bendDisc.neighbourPictures;
    ASSERT_EQ (pictures.size(), 2u);

    content.flipBendDisc (false);
    EXPECT_EQ (content.discFlipProgress, reached) << "no jump when the direction changes";
    content.discFlipTween.onTick();
    EXPECT_NEAR (content.discFlipProgress, reached - 1.0f / 66.0f, 1.0e-5f);
    EXPECT_TRUE (content.bendDisc.neighbourPictures[0].first == pictures[0].first) << "the pictures are kept";
    EXPECT_NEAR (tickDiscFlip (content), 19, 1);
    EXPECT_EQ (content.discFlipProgress, 0.0f);
    EXPECT_TRUE (content.bendDisc.neighbourPictures.empty());
}

TEST_F (DiscFlip, LeavingThePageOrClosingTheEditorMidFlipLeavesNothingBehind)
{
    content.bendDisc.onFlip();
    for (int i = 0; i < 30; ++i)
        content.discFlipTween.onTick();
    ASSERT_TRUE (content.focusVeil.isVisible());

    content.showSection (Content::texture);
    EXPECT_FALSE (processor.discFlipped.load());
    EXPECT_FALSE (content.discFlipTween.isTimerRunning());
    EXPECT_EQ (content.discFlipProgress, 0.0f);
    EXPECT_FALSE (content.bendDisc.isVisible());
    EXPECT_FALSE (content.temperPick.isVisible());
    EXPECT_FALSE (content.focusVeil.isVisible());
    EXPECT_TRUE (content.bendDisc.getTransform().isIdentity());
    EXPECT_TRUE (content.bendDisc.neighbourPictures.empty());

    // Back on MIDI the disc is at rest; turning it over off its page snaps without showing anything.
    content.showSection (Content::midi);
    EXPECT_TRUE (content.bendDisc.isVisible());
    EXPECT_EQ (content.bendDisc.flipAmount, 0.0f);
    EXPECT_FALSE (content.focusVeil.isVisible());
    content.showSection (Content::texture);
    content.flipBendDisc (true);
    EXPECT_EQ (content.discFlipProgress, 1.0f);
    EXPECT_FALSE (content.temperPick.isVisible());
    EXPECT_TRUE (content.bendDisc.getTransform().isIdentity());
    content.flipBendDisc (false);
    EXPECT_EQ (content.discFlipProgress, 0.0f);

    // Closed mid-flip: the tween dies with the content and nothing fires later.
    content.showSection (Content::midi);
    content.flipBendDisc (true);
    ASSERT_TRUE (pumpUntil ([&] { return content.discFlipProgress > 0.0f; })) << "the timer steps the flip";
    ASSERT_TRUE (content.discFlipTween.isTimerRunning());
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    pumpMessages (200);

    // A reopened editor shows the picker at once on MIDI.
    auto& reopened = f.open (1.0);
    EXPECT_EQ (reopened.discFlipProgress, 1.0f);
    reopened.showSection (Content::midi);
    EXPECT_TRUE (reopened.temperPick.isVisible());
    EXPECT_FLOAT_EQ (reopened.temperPick.getAlpha(), 1.0f);
    EXPECT_TRUE (reopened.focusVeil.isVisible());
    EXPECT_FALSE (reopened.focusVeil.snapshot.isNull());
    EXPECT_NEAR (shownDisc (reopened).getCentreY(), reopened.discFlipTarget.toFloat().getCentreY(), 0.01f);
}

TEST_F (DiscFlip, TheVeilsDismissAndEscapeTurnTheDiscBack)
{
    content.flipBendDisc (true);
    tickDiscFlip (content);
    ASSERT_TRUE (content.focusVeil.isVisible());
    content.focusVeil.onDismiss();
    EXPECT_FALSE (processor.discFlipped.load());
    tickDiscFlip (content);
    EXPECT_FALSE (content.focusVeil.isVisible());
    EXPECT_FALSE (content.temperPick.isVisible());

    content.flipBendDisc (true);
    tickDiscFlip (content);
    EXPECT_TRUE (content.temperPick.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (processor.discFlipped.load());
    tickDiscFlip (content);
    EXPECT_EQ (content.discFlipProgress, 0.0f);
    EXPECT_TRUE (content.bendDisc.getTransform().isIdentity());
}
} // namespace torvik::testing
