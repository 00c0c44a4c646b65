#include "editor/EditorFixture.h"
#include "editor/EditorGeometry.h"
#include "platform/Skin.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{
using torvik::testing::EditorFixture;

double storedScale (SorvaneProcessor& processor)
{
    return (double) processor.parameters.state.getProperty ("editorScaleDeck", 0.0);
}

TEST (EditorWindow, OpensAtTheStoredScaleAndScalesTheContent)
{
    EditorFixture f;
    auto& content = f.open (0.9);

    EXPECT_EQ (f.editor->getWidth(), 1260);
    EXPECT_EQ (f.editor->getHeight(), 774);
    EXPECT_EQ (content.getComponentID(), "content");
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1400, 860));
    EXPECT_NEAR (content.getTransform().mat00, 0.9f, 1.0e-6f);
    EXPECT_NEAR (content.getTransform().mat11, 0.9f, 1.0e-6f);
    EXPECT_TRUE (f.editor->isResizable());
}

TEST (EditorWindow, EveryResizeRewritesTheStoredScale)
{
    EditorFixture f;
    f.open (1.0);

    f.editor->setSize (1120, 688);
    EXPECT_NEAR (storedScale (*f.processor), 0.8, 1.0e-6);
    EXPECT_NEAR (f.editor->getContent().getTransform().mat00, 0.8f, 1.0e-6f);
}

TEST (EditorWindow, TheConstrainerKeepsTheAspectAndTheWidthLimits)
{
    EditorFixture f;
    f.open (1.0);
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    EXPECT_EQ (constrainer->getMinimumWidth(), 868);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2240);
    EXPECT_EQ (constrainer->getMinimumHeight(), 533);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1376);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1400.0 / 860.0, 1.0e-9);

    // A host asking for 700 wide gets the least width the constrainer allows.
    juce::Rectangle<int> asked { 0, 0, 700, 430 };
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    constrainer->checkBounds (asked, f.editor->getBounds(), screen, false, false, true, true);
    EXPECT_EQ (asked.getWidth(), 868);
}

TEST (EditorWindow, TheDeckAddsItsHeightTimesTheScale)
{
    for (double scale : { 1.0, 0.9, 1.5 })
    {
        SCOPED_TRACE (scale);
        EditorFixture f;
        auto& content = f.open (scale);
        const auto width = f.editor->getWidth();
        const auto height = f.editor->getHeight();

        content.setKeyboardShown (true);
        EXPECT_EQ (f.editor->getWidth(), width);
        EXPECT_NEAR (f.editor->getHeight() - height, 118.0 * scale, 1.0);
        EXPECT_EQ (content.getHeight(), 978);
        EXPECT_EQ (f.editor->getConstrainer()->getMinimumHeight(), 606);
        EXPECT_TRUE ((bool) f.processor->parameters.state.getProperty ("keyboard"));

        content.setKeyboardShown (false);
        EXPECT_EQ (f.editor->getHeight(), height);
        EXPECT_EQ (content.getHeight(), 860);
    }
}

TEST (EditorWindow, AShownWindowStaysInsideItsDisplaysWorkArea)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";
    const auto area = display->userArea;

    // Stored at a scale the display cannot hold: until it is shown, the editor keeps the stored width.
    EditorFixture f;
    f.open (2.0);
    ASSERT_EQ (f.editor->getWidth(), 2240);

    // A window of its own with a title bar, as the Standalone gives it.
    juce::DocumentWindow window ("TORVIK", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (30);
    window.setContentNonOwned (f.editor.get(), true);
    window.setVisible (true);

    const auto fitsTheDisplay = [&]
    {
        EXPECT_LE (window.getWidth(), area.getWidth());
        EXPECT_LE (window.getHeight(), area.getHeight());
        EXPECT_NEAR (f.editor->getHeight(), f.editor->getWidth() / geometry::aspect (false), 1.0);
        // What a host reads of the limits keeps the window on the display too.
        EXPECT_LE (f.editor->getConstrainer()->getMaximumHeight() + window.getHeight() - f.editor->getHeight(),
                   area.getHeight());
    };
    fitsTheDisplay();
    EXPECT_GT (window.getHeight(), area.getHeight() - 4); // as large as the display holds

    // Asked for the screen's whole width (what the Standalone asks of its editor when its window is made that wide):
    // the height is the limit and the width follows it; the window, placed so that it sticks out, comes back inside.
    f.editor->setSize (1260, 774);
    window.setTopLeftPosition (area.getX() + 330, area.getY() + 100);
    f.editor->setBoundsConstrained ({ f.editor->getX(), f.editor->getY(), area.getWidth(), 1179 });
    fitsTheDisplay();
    for (int i = 0; i < 50 && ! area.contains (window.getBounds()); ++i)
        torvik::testing::pumpMessages (20);
    EXPECT_TRUE (area.contains (window.getBounds())) << window.getBounds().toString();
}

TEST (EditorWindow, AProjectSavedWithTheDeckOpensWithIt)
{
    EditorFixture f;
    auto& content = f.open (1.0, true);
    EXPECT_TRUE (content.isDeckShown());
    EXPECT_EQ (f.editor->getHeight(), 978);
    EXPECT_TRUE (content.keyboard.isVisible());
    EXPECT_EQ (content.keyboard.getBounds(), juce::Rectangle<int> (54, 870, 1292, 90));
}

TEST (EditorWindow, AStoredScaleThatIsNotANumberCountsAsAbsent)
{
    for (double damaged : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        EditorFixture f;
        f.open (damaged);
        EXPECT_GE (f.editor->getWidth(), 868);
        EXPECT_LE (f.editor->getWidth(), 1260);
        EXPECT_TRUE (std::isfinite (storedScale (*f.processor)));
    }
}

TEST (EditorWindow, TwoInstancesKeepTheirOwnEditorState)
{
    EditorFixture first, second;
    auto& a = first.open (1.0, true);
    auto& b = second.open (0.8, false);

    EXPECT_TRUE (a.isDeckShown());
    EXPECT_FALSE (b.isDeckShown());
    EXPECT_EQ (first.editor->getHeight(), 978);
    EXPECT_EQ (second.editor->getHeight(), 688);

    a.showSection (SorvaneContent::sky);
    b.showSection (SorvaneContent::midi);
    first.processor->ringFlipped.store (true);
    b.showSection (SorvaneContent::texture);
    EXPECT_TRUE (first.processor->ringFlipped.load()); // only the first content's own page change clears it
    a.showSection (SorvaneContent::texture);
    EXPECT_FALSE (first.processor->ringFlipped.load());
}

TEST (EditorWindow, ClosingTheEditorCancelsAWaitingMidiLearn)
{
    EditorFixture f;
    f.open();
    f.processor->learnTarget.store (5);
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    EXPECT_EQ (f.processor->learnTarget.load(), -1);
}

TEST (EditorWindow, ClosingWithAClickPendingIsSafe)
{
    // A click is posted to the message loop and runs on its next turn. One still pending when the editor closes must
    // die with its button: run, it would act through a content that is gone.
    for (const bool closeFirst : { false, true })
    {
        SCOPED_TRACE (closeFirst ? "closed with the clicks pending" : "left open");
        EditorFixture f;
        auto& content = f.open();
        auto& processor = *f.processor;
        auto* space = processor.parameters.getRawParameterValue ("space");
        const auto before = space->load();
        {
            const History::Transaction step (processor.history);
            torvik::testing::setParameter (processor, "space", before < 0.5f ? 0.9f : 0.1f);
        }
        const auto changed = space->load();
        const auto steps = processor.history.undoStack.size();
        ASSERT_NE (changed, before);

        content.undoButton.triggerClick();
        content.tabs[0].triggerClick();
        EXPECT_EQ (space->load(), changed) << "a click waits for the loop";
        if (closeFirst)
        {
            processor.editorBeingDeleted (f.editor.get());
            f.editor.reset();
        }
        torvik::testing::pumpMessages();

        if (closeFirst)
        {
            EXPECT_EQ (space->load(), changed) << "the undo click died with the editor";
            EXPECT_EQ (processor.history.undoStack.size(), steps);
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }
        else
        {
            EXPECT_EQ (space->load(), before) << "the same click, the editor open, undoes";
            EXPECT_EQ (processor.history.undoStack.size(), steps - 1);
        }
    }
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
juce::Image paintEditor (SorvaneEditor& editor)
{
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

TEST (EditorPicture, TheCachedPlateAndScreenMatchTheContentsOwnAndFollowTheSkin)
{
    torvik::testing::EditorFixture f;
    auto& content = f.open (1.0);
    const auto original = mirrow::skin::current().name;

    // Points on the plate, the screen and the surround, away from text and controls.
    const juce::Point<int> points[] = { { 700, 100 }, { 20, 400 }, { 700, 250 }, { 1200, 500 }, { 0, 0 } };

    for (auto skinName : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (skinName);
        mirrow::skin::setCurrent (skinName);
        content.applySkin();

        const auto throughEditor = paintEditor (*f.editor);
        content.staticLayersPaintedBelow = false;
        const auto alone = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        content.staticLayersPaintedBelow = true;

        for (auto p : points)
            EXPECT_EQ (throughEditor.getPixelAt (p.x, p.y).getARGB(), alone.getPixelAt (p.x, p.y).getARGB())
                << p.toString();
    }

    // The two skins give the plate different colours, so a stale picture would show.
    mirrow::skin::setCurrent ("GRAPHITE");
    content.applySkin();
    const auto graphite = paintEditor (*f.editor).getPixelAt (700, 100);
    mirrow::skin::setCurrent ("BONE");
    content.applySkin();
    const auto bone = paintEditor (*f.editor).getPixelAt (700, 100);
    EXPECT_NE (graphite.getARGB(), bone.getARGB());

    mirrow::skin::setCurrent (original);
    content.applySkin();
}
} // namespace
} // namespace sorvane
