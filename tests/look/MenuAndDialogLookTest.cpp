/*
 * Checks the fonts and colours that HaverinLookAndFeel gives popup menus and alert windows. Fonts
 * are caught by drawing through FontRecorder, which notes each one on its way to the real
 * renderer, and their face names are compared with those of the loaded typefaces. Colours are read
 * back with findColour and tested for contrast or for equality with the current skin. In each test
 * the ScopedSkin comes before the look, so that the look is made while the skin it is compared
 * with is in force.
 */
#include "look/Fonts.h"
#include "look/HaverinLookAndFeel.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;

/** A software renderer that remembers every font the drawing sets. */
class FontRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FontRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFont (const juce::Font& font) override
    {
        fonts.push_back (font);
        // The call has to be passed on: the software renderer draws text with the font held in its
        // own state, so recording alone would change what is drawn.
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    std::vector<juce::Font> fonts;
};

/** The fonts a drawing sets, drawn into a scratch image. */
std::vector<juce::Font> fontsSetBy (const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, 240, 40, true, juce::SoftwareImageType());
    // The recorder draws into the image and the Graphics refers to the recorder, so the three are
    // declared in this order and torn down in reverse.
    FontRecorder recorder (image);
    juce::Graphics g (recorder);
    draw (g);
    return recorder.fonts;
}

class MenuAndDialogLook : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so sansName() and semiboldName()
    // dereference the typefaces only after loading has reported success.
    void SetUp() override { ASSERT_TRUE (mirrow::theme::loadTypefaces()); }

    static juce::String sansName() { return mirrow::theme::typefaces().sans->getName(); }
    static juce::String semiboldName() { return mirrow::theme::typefaces().sansSemibold->getName(); }
};

TEST_F (MenuAndDialogLook, MenuItemsAndHeadersAreDrawnInTheEmbeddedSans)
{
    ScopedSkin skin ("GRAPHITE");
    HaverinLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 240, 24);

    struct Row
    {
        const char* what;
        std::function<void (juce::Graphics&)> draw;
        juce::String face;
    };
    const std::vector<Row> rows {
        { "item", [&] (juce::Graphics& g)
          { look.drawPopupMenuItem (g, area, false, true, false, false, false, "Show hints", {}, nullptr, nullptr); },
          sansName() },
        { "highlighted ticked item", [&] (juce::Graphics& g)
          { look.drawPopupMenuItem (g, area, false, true, true, true, true, "Skin", {}, nullptr, nullptr); },
          sansName() },
        { "header", [&] (juce::Graphics& g) { look.drawPopupMenuSectionHeader (g, area, "FACTORY 1"); },
          semiboldName() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto fonts = fontsSetBy (row.draw);
        // Without this a row that sets no font would pass, since the loop below would have nothing
        // to compare.
        ASSERT_FALSE (fonts.empty());
        for (const auto& font : fonts)
            EXPECT_EQ (font.getTypefaceName(), row.face);
    }

    // The menu measures its items in the same face it draws them in.
    EXPECT_EQ (look.getPopupMenuFont().getTypefaceName(), sansName());
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ("Show presets folder", false, 0, width, height);
    // The width is the text plus two item heights of room: a text 120 px wide in an item 20 px
    // high asks for 160. The height is the one the call above filled in, with 0 passed as the
    // standard height.
    EXPECT_EQ (width, look.getPopupMenuFont().getStringWidth ("Show presets folder") + 2 * height);
}

TEST_F (MenuAndDialogLook, MenuTextsReadAgainstWhatIsBehindThemInBothSkins)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        HaverinLookAndFeel look;
        const auto colour = [&look] (int id) { return look.findColour (id); };
        using M = juce::PopupMenu;
        EXPECT_GE (mirrow::skin::contrastRatio (colour (M::textColourId), colour (M::backgroundColourId)), 4.5f);
        EXPECT_GE (mirrow::skin::contrastRatio (colour (M::headerTextColourId), colour (M::backgroundColourId)), 4.5f);
        EXPECT_GE (mirrow::skin::contrastRatio (colour (M::highlightedTextColourId),
                                                colour (M::highlightedBackgroundColourId)),
                   4.5f);
    }
}

TEST_F (MenuAndDialogLook, DialogsTakeTheSkinsColoursAndTheEmbeddedFaces)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto& s = mirrow::skin::current();
        HaverinLookAndFeel look;

        EXPECT_EQ (look.findColour (juce::AlertWindow::backgroundColourId), s.base);
        EXPECT_EQ (look.findColour (juce::AlertWindow::textColourId), s.text);
        EXPECT_EQ (look.findColour (juce::TextEditor::textColourId), s.text);
        EXPECT_GE (mirrow::skin::contrastRatio (s.text, s.base), 4.5f);
        EXPECT_GE (mirrow::skin::contrastRatio (s.text, s.panel), 4.5f); // a field's text on the field

        for (const auto& font : { look.getAlertWindowMessageFont(), look.getAlertWindowFont() })
            EXPECT_EQ (font.getTypefaceName(), sansName());
        EXPECT_EQ (look.getAlertWindowTitleFont().getTypefaceName(), semiboldName());

        // A dialog drawn in the look: its window in the base colour.
        juce::AlertWindow alert ("Save patch", "The sound.", juce::MessageBoxIconType::NoIcon);
        // The dialog does not own the look, so it is detached again below before either goes out
        // of scope.
        alert.setLookAndFeel (&look);
        alert.setSize (300, 160);
        const auto image = torvik::testing::snapshot (alert);
        // The sampled point is mid-width and 10 px above the bottom edge, low in the window, away
        // from the title and message.
        EXPECT_LE (torvik::testing::colourDistance (image.getPixelAt (150, 150), s.base), 1);
        alert.setLookAndFeel (nullptr);
    }
}
} // namespace
} // namespace sorvane
