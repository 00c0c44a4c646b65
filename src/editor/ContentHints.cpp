/*
 * Picks the glowing hint dots that belong to a section, places them beside their controls, and
 * starts them one after another the first time that section is shown with hints on. Glows are
 * known by number, starting at 1. The processor keeps the sections already toured, so reopening
 * the editor does not repeat them.
 */
#include "editor/SorvaneContent.h"

#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
// Number 19 is skipped here and appears in none of the section lists below.
std::vector<HintGlow*> SorvaneContent::hintGlows()
{
    std::vector<HintGlow*> list;
    for (int n = 1; n <= (int) glows.size(); ++n)
        if (n != 19)
            list.push_back (&glow (n));
    return list;
}

// The order of the numbers is the order in which the glows start. With a take loaded the oscMixer
// list drops 1 and 2.
std::vector<HintGlow*> SorvaneContent::hintGlowsFor (int section)
{
    std::vector<int> numbers;
    switch (section)
    {
        case sky: numbers = { 3, 9, 22 }; break;
        case oscMixer:
            numbers = processor.currentTake() == nullptr
                          ? std::vector<int> { 4, 5, 1, 2, 8, 6, 7, 21, 24, 25, 27, 26 }
                          : std::vector<int> { 4, 5, 8, 6, 7, 21, 24, 25, 27, 26 };
            break;
        case texture: numbers = { 12, 13, 14, 15, 16, 17, 18, 10 }; break;
        case midi: numbers = { 11, 23 }; break;
        case noSection: numbers = { 20 }; break;
        default: break;
    }

    std::vector<HintGlow*> list;
    for (auto n : numbers)
        list.push_back (&glow (n));
    return list;
}

void SorvaneContent::showSectionHints (int section)
{
    if (! processor.hintsOn)
        return;

    const auto list = hintGlowsFor (section);
    if (list.empty())
        return;

    // One bit of a byte per section: section 2 tests mask 4, and a negative section uses bit 7.
    const auto bit = section < 0 ? 7 : section;
    if (bit >= 8 || (processor.touredPages & (1u << bit)) != 0)
        return;

    processor.touredPages = (std::uint8_t) (processor.touredPages | (1u << bit));
    settings::setHintsOn (false);
    layOutHintGlows();

    double start = 0.0;
    for (auto* g : list)
    {
        // Each clock starts at minus the sum of the earlier hand-offs: with hand-offs of 0.5 the
        // third glow starts at -1.0.
        g->clock = -start;
        g->level = 0.0f;
        g->setVisible (true);
        g->startTimer (33);
        start += g->handOff;
    }
}

void SorvaneContent::layOutHintGlows()
{
    // Cosine and sine of 30 degrees. As y grows downwards, a radius of 100 puts the glow 86.6
    // right of the centre and 50 below it.
    const auto cosA = 0.8660254f, sinA = 0.5f;
    const auto place = [this] (int number, const juce::Component& target, juce::Point<float> point)
    {
        const auto centre = getLocalPoint (&target, point);
        auto& g = glow (number);
        g.setBounds (juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre).getSmallestIntegerContainer());
        g.toFront (false);
    };
    const auto onRim = [&] (int number, const juce::Component& target, float radius)
    {
        const auto w = (float) target.getWidth(), h = (float) target.getHeight();
        place (number, target, { w / 2.0f + radius * cosA, h / 2.0f + radius * sinA });
    };

    {
        const auto w = (float) orbitView.getWidth();
        place (20, orbitView, { w / 2.0f + 202.0f * cosA, 182.0f + 202.0f * sinA });
    }
    {
        const auto side = (float) juce::jmin (radialMixer.getWidth(), radialMixer.getHeight());
        onRim (21, radialMixer, side * 0.5f * 0.78f + 6.0f);
    }
    {
        const auto side = (float) juce::jmin (weekRing.getWidth(), weekRing.getHeight());
        onRim (22, weekRing, side * 0.5f - 12.0f + 6.0f);
    }
    {
        const auto side = (float) juce::jmin (bendDisc.getWidth(), bendDisc.getHeight());
        // The radius stops growing at 104.5: a disc 264 wide would give 116, so the glow sits at
        // 110.5.
        onRim (23, bendDisc, juce::jmin (side * 0.5f - 16.0f, 104.5f) + 6.0f);
    }

    for (int source = 1; source <= sourceCount; ++source)
    {
        const auto& panel = groupFrame (source);
        const auto w = (float) panel.getWidth(), h = (float) panel.getHeight();
        // Sources count from 1, so their glows start at 24. A negative beadY means no bead
        // position, and 0.72 of the height is used.
        place (23 + source, panel, { panel.captionRight ? w - 0.5f + 6.0f : 0.5f - 6.0f,
                                     panel.beadY >= 0.0f ? panel.beadY : 0.72f * h });
    }
}

// The bounds are in the parent's coordinates, so glow and control must share a parent.
void SorvaneContent::placeGlow (HintGlow& g, const juce::Component& control, int m)
{
    g.setBounds (control.getBounds().expanded (m));
    g.toFront (false);
}
} // namespace sorvane
