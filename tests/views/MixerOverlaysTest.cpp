/*
 * Renders the small components that belong to the mixer and the group frames, and probes single
 * pixels at points worked out from their geometry. Alpha 0 in a snapshot means nothing was drawn
 * there; other pixels are compared with inks taken from the current skin, so a ScopedSkin has to
 * be in place before the inks are read and the picture is taken. The click targets are driven by
 * calling their mouse handlers directly, without a message loop. The horizon needs more around it,
 * so its fixture puts it over a real mixer on a shared page.
 */
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"
#include "views/ClickTargets.h"
#include "views/Frames.h"
#include "views/GhostRim.h"
#include "views/Horizon.h"
#include "views/MixerFixture.h"
#include "views/TiltGhost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace torvik::testing;

namespace
{
const char* const skins[] = { "GRAPHITE", "BONE" };

/** Whether a pixel carries a colour's ink, at least partly covered (its alpha ignored otherwise). */
bool inked (juce::Colour pixel, juce::Colour ink)
{
    // getPixelAt returns the colour without its alpha multiplied in, so a half covered edge pixel
    // still shows the ink's own red, green and blue. At low alpha that division magnifies
    // rounding: at alpha 60 one stored level is worth about four, hence the lower limit and the
    // tolerance of 12.
    return pixel.getAlpha() > 60
           && colourDistance (pixel.withAlpha ((juce::uint8) 255), ink.withAlpha ((juce::uint8) 255)) < 12;
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    // Floor rather than a plain cast, which would turn -0.5 into column 0; floor gives -1, which
    // lies outside the image and reads as transparent.
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

//======================================================================================================================
TEST (TiltGhost, RepaintsOnlyWhenAValueMovesPastTheThreshold)
{
    sorvane::TiltGhost ghost;
    // Step by step from the call before: the second call moves the first value by 0.0015, too
    // little for a repaint; the third moves the second value by 0.004, which is enough; the last
    // moves only the third value, by 0.299. So a change in one value alone can ask for the
    // repaint.
    EXPECT_FALSE (ghost.setTilt (0.001f, 0.001f, 0.001f));
    EXPECT_FLOAT_EQ (ghost.base, 0.001f); // stored either way
    EXPECT_FALSE (ghost.setTilt (0.0025f, 0.001f, 0.001f));
    EXPECT_TRUE (ghost.setTilt (0.0025f, 0.0050f, 0.001f));
    EXPECT_TRUE (ghost.setTilt (0.0025f, 0.0050f, 0.3f));
}

TEST (TiltGhost, DrawsTheSwingAndTheLiveValueOnlyWhileItSwings)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    sorvane::TiltGhost ghost;
    ghost.setBounds (0, 0, 200, 200);

    EXPECT_TRUE (isUniform (snapshot (ghost))); // not attached
    ghost.attach (&knob, 87.0f, 7.0f, 3.4f, false);
    // The third argument is the swing. At 0.004 it counts as none, so even the live value of 0.5
    // gets no dot.
    ghost.setTilt (0.0f, 0.5f, 0.004f);
    EXPECT_TRUE (isUniform (snapshot (ghost))); // no dot either

    for (const auto* name : skins)
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        ghost.setTilt (0.0f, 0.5f, 0.6f);
        const auto image = snapshot (ghost);
        const juce::Point<float> c (100.0f, 100.0f);
        const auto dotAngle = ghost.angleFor (0.5f);
        // Rotary angles run clockwise from twelve o'clock and y grows downwards, hence (sin,
        // -cos): angle 0 would give (100, 13). The 87 is the radius handed to attach.
        const auto dot = c + juce::Point<float> (std::sin (dotAngle), -std::cos (dotAngle)) * 87.0f;
        const auto dotInk = mirrow::skin::current().screenText.withAlpha ((juce::uint8) 235);
        EXPECT_LT (colourDistance (pixelAt (image, dot), dotInk),
                   12);

        // On the arc (base - tilt), faint; outside the swing (the knob's far end), nothing.
        const auto inside = ghost.angleFor (-0.55f);
        const juce::Point<float> onArc (std::sin (inside), -std::cos (inside));
        EXPECT_GT (pixelAt (image, c + onArc * 87.0f).getAlpha(), 20);
        // With base 0 and a swing of 0.6 the arc reaches down to -0.6, so -0.55 above is just
        // inside it and -0.9 is well past its end.
        const auto outside = ghost.angleFor (-0.9f);
        const juce::Point<float> offArc (std::sin (outside), -std::cos (outside));
        EXPECT_EQ (pixelAt (image, c + offArc * 87.0f).getAlpha(), 0);
    }
}

//======================================================================================================================
TEST (GhostRim, IsAThinCircleInTheSecondaryText)
{
    sorvane::GhostRim rim;
    rim.setBounds (0, 0, 60, 60);
    rim.radius = 20.0f;
    for (const auto* name : skins)
    {
        ScopedSkin skin (name);
        const auto image = snapshot (rim);
        // The centre is (30, 30) and the radius 20, so the circle's top crosses pixel (30, 10).
        // The empty centre shows that the circle is not filled.
        EXPECT_TRUE (inked (image.getPixelAt (30, 10), mirrow::skin::current().textDim));
        EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);
    }
}

//======================================================================================================================
TEST (GroupFrame, DrawsNothingWhenSmall)
{
    sorvane::GroupFrame frame;
    frame.caption = "WAVES";
    frame.meter = 0.5f;
    // A width of 20 is enough to suppress the whole frame however tall it is, and the meter's area
    // goes empty with it although a meter is set. A height of 21 draws again.
    frame.setBounds (0, 0, 20, 200);
    EXPECT_TRUE (isUniform (snapshot (frame)));
    EXPECT_TRUE (frame.meterArea().isEmpty());
    frame.setBounds (0, 0, 200, 21);
    EXPECT_FALSE (isUniform (snapshot (frame)));
}

TEST (GroupFrame, OutlineWithTheCaptionsGapAndTheMeter)
{
    sorvane::GroupFrame frame;
    frame.caption = "BINARY STAR";
    frame.setBounds (0, 0, 300, 120);
    EXPECT_TRUE (frame.meterArea().isEmpty());

    for (const auto* name : skins)
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto line = mirrow::skin::current().screenLine.brighter (0.28f);
        const auto accent = sorvane::accentInk(); // the accent as it reads on a screen

        // Set before meterArea is asked, which is empty as long as the frame has no meter. The
        // area is fetched once and serves for the other levels below.
        frame.meter = 0.01f;
        const auto area = frame.meterArea();
        ASSERT_FALSE (area.isEmpty());
        EXPECT_FLOAT_EQ (area.getWidth(), 44.0f);
        // The meter sits on the outline's top edge, so its middle row also gives the y at which
        // that edge is probed.
        const auto top = area.getCentreY();
        auto image = snapshot (frame);

        EXPECT_TRUE (inked (image.getPixelAt (0, 60), line));              // the left edge
        EXPECT_TRUE (inked (image.getPixelAt (280, (int) top), line));     // the top edge past the gap
        EXPECT_EQ (image.getPixelAt (14, (int) top).getAlpha(), 0);        // the gap's start: no line
        // 0.01 of the 44 px width is only 0.44 px, so the fill is widened to 2 px to stay visible:
        // ink at 1 px from the left, none at 4 px.
        EXPECT_LT (colourDistance (image.getPixelAt ((int) area.getX() + 1, (int) top), accent), 30); // a 2 px fill
        EXPECT_GT (colourDistance (image.getPixelAt ((int) area.getX() + 4, (int) top), accent), 60);

        // Below some level between 0.001 and 0.01 the minimum fill is dropped too, so silence
        // shows an empty meter.
        frame.meter = 0.001f;
        image = snapshot (frame);
        EXPECT_GT (colourDistance (image.getPixelAt ((int) area.getX() + 1, (int) top), accent), 60);

        frame.meter = 1.0f;
        image = snapshot (frame);
        EXPECT_LT (colourDistance (image.getPixelAt ((int) area.getRight() - 2, (int) top), accent), 30);

        frame.drawOutline = false;
        image = snapshot (frame);
        EXPECT_EQ (image.getPixelAt (0, 60).getAlpha(), 0);
        // Put back because the same frame is drawn again under the next skin.
        frame.drawOutline = true;
    }
}

TEST (GroupFrame, ALongCaptionStaysInsideTheGap)
{
    sorvane::GroupFrame frame;
    frame.caption = "A CAPTION FAR TOO LONG FOR THIS SMALL FRAME TO HOLD";
    frame.setBounds (0, 0, 120, 60);
    const auto image = snapshot (frame);
    // The right edge's column is the outline's, untouched by the caption's text.
    const auto line = mirrow::skin::current().screenLine.brighter (0.28f);
    EXPECT_TRUE (inked (image.getPixelAt (119, 40), line));
    // These 24 pixels lie in the top right corner, which the outline leaves empty; a caption
    // running past its gap to the frame's edge would put ink in them.
    for (int x = 114; x < 120; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (GroupFrame, TheKeptOutlineFollowsTheFrameAndAPartialRepaintMatchesAFullOne)
{
    sorvane::GroupFrame frame;
    frame.caption = "WAVES";
    frame.meter = 0.4f;
    frame.setBounds (0, 0, 300, 120);
    // Builds a frame with the same state but no outline kept from earlier paints, as the reference
    // picture. A property that a new row of the changes alters has to be copied here too, or the
    // two frames will differ for that reason alone.
    auto fresh = [&] {
        auto other = std::make_unique<sorvane::GroupFrame>();
        other->caption = frame.caption;
        other->meter = frame.meter;
        other->captionRight = frame.captionRight;
        other->setBounds (frame.getBounds());
        return other;
    };

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up, as the frame is never reset: the last row draws a 260 by 150 frame
    // captioned BINARY STAR on the right, without a meter. Each row is drawn at two scales, so the
    // kept outline has to follow the scale as well.
    const Change changes[] = {
        { "nothing", [] {} },
        { "the size", [&] { frame.setSize (260, 150); } },
        { "the caption", [&] { frame.caption = "BINARY STAR"; } },
        { "the caption's side", [&] { frame.captionRight = true; } },
        { "no meter", [&] { frame.meter = -1.0f; } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.apply();
        for (const auto scale : { 1.0f, 0.9f })
        {
            const auto full = snapshot (frame, scale);
            EXPECT_EQ (differingPixels (full, snapshot (*fresh(), scale)), 0);

            // A repaint of the lower right corner (the caption and meter far away) draws the same pixels there.
            const auto corner = juce::Rectangle<int> (full.getWidth() - 40, full.getHeight() - 30, 40, 30);
            // createCopy is needed because juce::Image shares its pixels when assigned; clearing a
            // plain copy would wipe the corner of the full picture too.
            auto part = full.createCopy();
            part.clear (corner);
            {
                juce::Graphics g (part);
                // The corner is in image pixels, so the clip is set before the scale is added; at
                // 0.9 the later order would shrink its 40 px width to 36.
                g.reduceClipRegion (corner);
                g.addTransform (juce::AffineTransform::scale (scale));
                frame.paintEntireComponent (g, true);
            }
            // (The renderer may round the outline's coverage a level apart in the pixels along the clip's inner
            // edges.)
            juce::RectangleList<int> outside (full.getBounds());
            // Takes out of the list all of the corner but its first column and row, 39 by 29
            // pixels.
            outside.subtract (corner.withTrimmedLeft (1).withTrimmedTop (1));
            EXPECT_EQ (differingPixels (full, part, &outside), 0);
            // A blank image must differ under the same list, so the 0 above can't come from
            // comparing empty pixels with empty ones.
            EXPECT_GT (differingPixels (full, juce::Image (juce::Image::ARGB, full.getWidth(), full.getHeight(), true),
                                        &outside),
                       10); // the outline's corner is in it
        }
    }
}

//======================================================================================================================
TEST (BeadTarget, ClicksAndHover)
{
    sorvane::BeadTarget target;
    int clicks = 0;
    std::vector<bool> hovers;
    target.onClick = [&] (const juce::MouseEvent&) { ++clicks; };
    target.onHover = [&] (bool on) { hovers.push_back (on); };

    // The click is reported on the press, and for the left button only; no mouseUp is sent in this
    // test.
    target.mouseDown (mouseAt (target, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 0);
    target.mouseDown (mouseAt (target, { 5.0f, 5.0f }));
    EXPECT_EQ (clicks, 1);
    target.mouseEnter (mouseAt (target, { 5.0f, 5.0f }));
    target.mouseExit (mouseAt (target, { 5.0f, 5.0f }));
    EXPECT_EQ (hovers, (std::vector<bool> { true, false }));

    sorvane::TitleTarget title;
    int doubles = 0;
    title.onDoubleClick = [&] (const juce::MouseEvent& e) { doubles += e.getNumberOfClicks(); };
    title.mouseDoubleClick (mouseAt (title, { 1.0f, 1.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    // One call with an event of two clicks adds 2; a callback that was missed would leave 0 and
    // one called twice would give 4.
    EXPECT_EQ (doubles, 2);
}

TEST (BeadTarget, DrawsItsFramesBeadAtItsCentre)
{
    // Declared before the target, which keeps a plain pointer to it, so the frame is destroyed
    // last.
    sorvane::GroupFrame frame;
    sorvane::BeadTarget target;
    target.setBounds (0, 0, 24, 40);
    EXPECT_TRUE (isUniform (snapshot (target)));
    target.frame = &frame;
    EXPECT_TRUE (isUniform (snapshot (target))); // the frame shows no bead

    frame.beadShown = true;
    for (const auto* name : skins)
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto& s = mirrow::skin::current();
        // The outline's ink moved 45 percent of the way to the main text, or 75 percent when lit:
        // a channel of 100 with a text of 200 gives about 145 and 175.
        const auto bead = s.screenLine.brighter (0.28f).interpolatedWith (s.text, 0.45f);
        for (const bool right : { false, true })
        {
            frame.captionRight = right;
            const auto image = snapshot (target);
            EXPECT_LT (colourDistance (image.getPixelAt (12, 20), bead), 40);
        }
        frame.beadLit = true;
        const auto lit = snapshot (target);
        const auto litBead = s.screenLine.brighter (0.28f).interpolatedWith (s.text, 0.75f);
        EXPECT_LT (colourDistance (lit.getPixelAt (12, 20), litBead),
                   40);
        frame.beadLit = false;
    }

    // The frame still shows its bead, so the empty picture is due to the transform alone.
    target.setTransform (juce::AffineTransform::scale (1.5f));
    EXPECT_TRUE (isUniform (snapshot (target)));
}

//======================================================================================================================
class HorizonView : public MixerFixture
{
protected:
    void SetUp() override
    {
        // Has to run first, as it creates the mixer that is placed here.
        MixerFixture::SetUp();
        page.setBounds (0, 0, 600, 500);
        // The 400 by 400 mixer then has its centre at 100 + 200 = 300 and 50 + 200 = 250, where
        // the horizon is centred too.
        mixer->setTopLeftPosition (100, 50);
        page.addAndMakeVisible (*mixer);
        page.addAndMakeVisible (horizon);
        horizon.setBounds (300 - 40, 250 - 40, 80, 80); // centred on the mixer's hub
        knob.setRange (0.0, 1.0);
        knob.setValue (0.0);
    }

    juce::Point<float> fromCentre (float degrees, float distance) const
    {
        // Clockwise from +x, in the horizon's own coordinates: 270 degrees at 24.5 gives (40,
        // 15.5), straight above the centre.
        const auto radians = juce::degreesToRadians (degrees);
        const juce::Point<float> direction (std::cos (radians), std::sin (radians));
        return juce::Point<float> (40.0f, 40.0f) + direction * distance;
    }

    // The page holds its children without owning them. These members are destroyed before the base
    // fixture's, so the horizon is gone before the mixer it points to.
    juce::Component page;
    sorvane::Horizon horizon;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};

TEST_F (HorizonView, NeedsTheMixerAndTheKnob)
{
    EXPECT_TRUE (isUniform (snapshot (horizon)));
    horizon.mixer = mixer.get();
    EXPECT_TRUE (isUniform (snapshot (horizon)));
    horizon.knob = &knob;
    EXPECT_FALSE (isUniform (snapshot (horizon)));
    // Both start as true so that the call has to clear them. The horizon lies on top of the mixer,
    // and clicks must pass through it.
    bool self = true, children = true;
    horizon.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST_F (HorizonView, DrawsTheHubButNotOnTheArms)
{
    horizon.mixer = mixer.get();
    horizon.knob = &knob;
    for (const auto* name : skins)
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        for (const float level : { 0.0f, 1.0f })
        {
            // Written straight to the arms, without the processor, to draw them at their shortest
            // and their longest.
            for (auto& arm : mixer->arms)
                arm.level = level;
            const auto image = snapshot (horizon);
            EXPECT_EQ (pixelAt (image, { 44.0f, 44.0f }).getARGB(), juce::Colours::black.getARGB()); // the disc
            // The glowing rings at radius 24.5: drawn between the arms, clipped away on them.
            EXPECT_GT (pixelAt (image, fromCentre (270.0f, 24.5f)).getAlpha(), 100);
            EXPECT_EQ (pixelAt (image, fromCentre (225.0f, 24.5f)).getAlpha(), 0);
            EXPECT_EQ (pixelAt (image, fromCentre (45.0f, 30.0f)).getAlpha(), 0);
        }
    }

    // The needle follows the knob: at 0 it lies at the knob's start angle, at 1 it has left it.
    const auto rotary = knob.getRotaryParameters();
    const auto a = rotary.startAngleRadians;
    // With the slider's default start angle of 1.2 pi (216 degrees) this is about (35.3, 46.5), at
    // the lower left and within the black disc. Any brightness there is therefore the needle's,
    // and once the needle has moved on, only black is left.
    const auto start = juce::Point<float> (40.0f, 40.0f) + juce::Point<float> (std::sin (a), -std::cos (a)) * 8.0f;
    knob.setValue (0.0);
    EXPECT_GT (pixelAt (snapshot (horizon), start).getBrightness(), 0.2f);
    knob.setValue (1.0);
    EXPECT_LT (pixelAt (snapshot (horizon), start).getBrightness(), 0.05f);
}
} // namespace
