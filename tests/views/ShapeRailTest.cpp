/*
 * Checks a rail of five equal cells that sets a shape parameter on a mouse press. The rail holds
 * no parameter of its own: it asks its getParameter function, which the fixture answers from the
 * current id, so a test can switch parameters or take them away between clicks.
 */
#include "views/ShapeRail.h"
#include "views/ViewFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::mouseAt;

class ShapeRailTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        rail.setBounds (0, 0, 200, 40);
        // The lambda reads id when it is called, so changing id is enough to point the rail
        // elsewhere.
        rail.getParameter = [this] { return tree.parameters.getParameter (id); };
    }

    void click (float x, float y = 20.0f) { rail.mouseDown (mouseAt (rail, { x, y })); }

    juce::String id { "lfoShape" };
    ShapeRail rail;
};

TEST_F (ShapeRailTest, AClickSetsTheShapeOfItsCellAsOneStep)
{
    // Cells are 200 / 5 = 40 pixels wide: 41 falls in cell 1, 90 in cell 2 and 199 in cell 4.
    for (const auto& [x, shape] : { std::pair { 10.0f, 0 }, { 90.0f, 2 }, { 199.0f, 4 }, { 41.0f, 1 } })
    {
        click (x);
        EXPECT_EQ (rail.selectedShape(), shape) << x;
        EXPECT_FLOAT_EQ (tree.real ("lfoShape"), (float) shape);
    }
    EXPECT_EQ (undoSteps(), 3u); // the first click set the shape it already had

    click (41.0f); // the lit cell: a gesture without a change
    click (90.0f, 45.0f); // below the rail
    EXPECT_EQ (undoSteps(), 3u);

    id = "lfo3Shape"; // the rail follows the editor's current tab
    click (130.0f);
    EXPECT_FLOAT_EQ (tree.real ("lfo3Shape"), 3.0f);
    EXPECT_FLOAT_EQ (tree.real ("lfoShape"), 1.0f);
}

TEST_F (ShapeRailTest, ValuesBetweenShapesAndMissingParameters)
{
    parameter ("lfoShape").setValueNotifyingHost (0.6f); // 2.4 snaps to 2
    EXPECT_EQ (rail.selectedShape(), 2);

    // With an unknown id or no function at all, the rail reads as shape 0 and a click changes
    // nothing.
    id = "noSuchShape";
    EXPECT_EQ (rail.selectedShape(), 0);
    click (150.0f);
    rail.getParameter = nullptr;
    EXPECT_EQ (rail.selectedShape(), 0);
    click (150.0f);
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (ShapeRailTest, HoverScreenReaderAndPicture)
{
    rail.mouseMove (mouseAt (rail, { 170.0f, 10.0f }, {}));
    EXPECT_EQ (rail.hover, 4);
    rail.mouseExit (mouseAt (rail, { 250.0f, 10.0f }, {}));
    EXPECT_EQ (rail.hover, -1);

    click (90.0f);
    auto handler = rail.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Saw");
    handler->getValueInterface()->setValueAsString ("Sine");
    EXPECT_EQ (rail.selectedShape(), 2);

    // The lit cell carries a faint fill; the others are clear between their glyph strokes.
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        torvik::testing::ScopedSkin skin (name);
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = torvik::testing::snapshot (rail, scale);
            // Both points lie 3 pixels inside their cell's top left corner, clear of the glyph: x
            // 83 in lit cell 2, x 43 in unlit cell 1.
            EXPECT_GT (image.getPixelAt ((int) (83 * scale), (int) (3 * scale)).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt ((int) (43 * scale), (int) (3 * scale)).getAlpha(), 0);
        }
    }
}
} // namespace
} // namespace sorvane
