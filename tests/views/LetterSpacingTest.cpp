/*
 * Paints a SkyChooser and a GroupFrame twice each under the GRAPHITE skin, with the current skin's
 * letterSpacing at 1.7 and then at 0, and expects at least one pixel to differ.
 */
#include "look/Fonts.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"
#include "views/Frames.h"
#include "views/SkyChooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sorvane
{
namespace
{
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Compared first because getPixelAt answers transparent for a point outside an image, so the
    // loops alone could miss a difference in size.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (LetterSpacing, TrackedTextsOfTheViewsFollowTheSkinsLetterSpacing)
{
    // A painter whose tracked text ignored the skin's letter spacing would paint the same pixels with and without it.
    const struct
    {
        const char* what;
        std::function<juce::Image()> paint;
    } cases[] = {
        { "sky chooser",
          []
          {
              // The component is made anew in each call, so nothing it might keep from the tracked
              // paint can reach the plain one; the same goes for the frame below.
              SkyChooser chooser;
              chooser.setSize (420, 260);
              return torvik::testing::paintInto (420, 260, [&] (juce::Graphics& g) { chooser.paint (g); });
          } },
        { "group frame",
          []
          {
              GroupFrame frame;
              frame.caption = "BINARY STAR";
              frame.setSize (320, 120);
              return torvik::testing::paintInto (320, 120, [&] (juce::Graphics& g) { frame.paint (g); });
          } },
    };

    torvik::testing::ScopedSkin skin ("GRAPHITE");
    for (const auto& c : cases)
    {
        mirrow::skin::current().letterSpacing = 1.7f;
        const auto tracked = c.paint();
        mirrow::skin::current().letterSpacing = 0.0f;
        const auto plain = c.paint();
        EXPECT_FALSE (samePixels (tracked, plain)) << c.what;
    }
    mirrow::skin::current().letterSpacing = 1.7f;
}
} // namespace
} // namespace sorvane
