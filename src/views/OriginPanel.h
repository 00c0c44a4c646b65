#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "sky/Provenance.h"
#include "sky/Week.h"

#include <cstdint>

namespace sorvane
{
class SorvaneProcessor;

/** The provenance of the approach passing the playhead: where its object was discovered and how it has been
    observed, from the module's provenance registry. Variant 0 is a narrow diagram that plays a short animation when
    the editor starts a flash; variant 1 is a card with a world map of the discovery site. No timer of its own: the
    editor repaints it. Message thread only. */
class OriginPanel : public juce::Component
{
public:
    /** What is known of an object's observations: its own feed record when it has one, else the registry's. */
    struct Observations
    {
        juce::String first, last;
        int count = 0;
        int arcDays = 0;
        bool known = false;
    };

    static constexpr std::uint32_t flashLengthMs = 1800;

    explicit OriginPanel (SorvaneProcessor& processorToUse);

    void paint (juce::Graphics& g) override;

    /** True while fewer than 1800 ms have passed since the last flash started (never for a panel that never flashed).
     */
    bool recentlyFlashed() const;

    /** The observation facts of an approach. */
    static Observations observationsOf (const ostvel::Approach& approach);

    /** The diagram's caption under the glyph: "IN ORBIT", the site, "SINCE" and a year, or "UNKNOWN"; at most 30
        characters. */
    static juce::String diagramCaption (const ostvel::Approach* approach);

    /** The texts of the card's discovery row and radar row: label, value and sub-text. */
    struct RowTexts
    {
        juce::String label, value, sub;
        bool known = false; ///< drawn in the brighter value colour
    };
    static RowTexts discoveryRow (const ostvel::Approach* approach);
    static RowTexts radarRow (const ostvel::Approach* approach);

    /** The width of the card's label column for a text area of the given width at text scale q: the card's usual
        column (86 or 66 pixels, scaled), widened when the longest row label in the current skin's font would
        otherwise run into the values beside it. */
    static int cardLabelWidth (int textAreaWidth, float q);

    /** The font of the card's row labels at text scale q. */
    static juce::Font cardLabelFont (float q);

    /** The distinct discovery sites of a week's approaches in approach order, or "no attributable object". */
    static juce::String weekSites (const std::vector<ostvel::Approach>& approaches);

    /** 0 draws the diagram, 1 the card. */
    int variant = 0;
    float spareA = -1.0f, spareB = -1.0f;
    /** The millisecond counter at the start of the last flash, 0 for none. */
    std::uint32_t flashStart = 0;
    /** Strength of the last flash, 0..1. */
    float flashLevel = 0.0f;
    SorvaneProcessor* processor;

private:
    void paintDiagram (juce::Graphics& g, const ostvel::Approach* approach, float phase);
    void paintCard (juce::Graphics& g, const ostvel::Approach* approach, const ostvel::Week* week);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OriginPanel)
};
} // namespace sorvane
