#include "editor/EditorFixture.h"
#include "views/AboutPanel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sorvane
{
namespace
{
/** A software renderer that also notes every glyph it draws, with the font it draws it in. */
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    std::vector<std::pair<juce::Font, int>> glyphs;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        glyphs.emplace_back (getFont(), glyphNumber);
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    /** Whether the text's visible glyphs were drawn one after another in one font, as one drawn line gives them. */
    bool drew (const juce::String& text) const
    {
        for (size_t start = 0; start < glyphs.size(); ++start)
        {
            const auto& font = glyphs[start].first;
            // One glyph a character in these faces; blanks are laid out but never drawn.
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            font.getGlyphPositions (text, numbers, offsets);
            if (numbers.size() != text.length())
                continue;
            std::vector<int> wanted;
            for (int i = 0; i < text.length(); ++i)
                if (! juce::CharacterFunctions::isWhitespace (text[i]))
                    wanted.push_back (numbers[i]);

            auto at = start;
            for (const auto number : wanted)
            {
                if (at >= glyphs.size() || glyphs[at].first != font || glyphs[at].second != number)
                    break;
                ++at;
            }
            if (! wanted.empty() && at - start == wanted.size())
                return true;
        }
        return false;
    }
};

using ContentTitleStrip = torvik::testing::ContentTest;

TEST_F (ContentTitleStrip, TheVersionLineTakesThePlugInsOneVersionAndThePlayingWeeksCount)
{
    const auto separator = juce::String::fromUTF8 ("   \xc2\xb7   ");
    for (const auto count : { 43, 0 })
    {
        SCOPED_TRACE (count);
        processor.approachCount = count;
        juce::Image image (juce::Image::ARGB, 1400, 118, true);
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            content.paintTitleMarks (g);
        }
        EXPECT_TRUE (recorder.drew ("v" + AboutPanel::version() + separator + juce::String (count) + " obj"));
        // The recorder tells lines apart: the count of another week is not found.
        EXPECT_FALSE (recorder.drew ("v" + AboutPanel::version() + separator + juce::String (count + 1) + " obj"));
    }
}
} // namespace
} // namespace sorvane
