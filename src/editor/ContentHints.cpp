#include "editor/SorvaneContent.h"

#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
std::vector<HintGlow*> SorvaneContent::hintGlows()
{
    std::vector<HintGlow*> list;
    for (int n = 1; n <= (int) glows.size(); ++n)
        if (n != 19)
            list.push_back (&glow (n));
    return list;
}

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

    const auto bit = section < 0 ? 7 : section;
    if (bit >= 8 || (processor.touredPages & (1u << bit)) != 0)
        return;

    processor.touredPages = (std::uint8_t) (processor.touredPages | (1u << bit));
    settings::setHintsOn (false);

    double start = 0.0;
    for (auto* g : list)
    {
        g->clock = -start;
        g->level = 0.0f;
        g->setVisible (true);
        g->startTimer (33);
        start += g->handOff;
    }
}

void SorvaneContent::placeGlow (HintGlow& g, const juce::Component& control, int m)
{
    g.setBounds (control.getBounds().expanded (m));
    g.toFront (false);
}
} // namespace sorvane
