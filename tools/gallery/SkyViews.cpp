// The SKY page's views for the gallery: one sheet per skin, painted on a real processor with the first built-in week.

#include "SkyViews.h"
#include "TemporaryHome.h"

#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "views/EarthCap.h"
#include "views/FocusVeil.h"
#include "views/OrbitView.h"
#include "views/OriginPanel.h"
#include "views/SkyChooser.h"
#include "views/SkyOrder.h"
#include "views/SkyReadout.h"
#include "views/WeekRing.h"
#include "views/SkyFixtures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
using namespace sorvane;

/** Paints a view on a display window at a place of the sheet. */
void place (juce::Graphics& g, juce::Component& view, juce::Point<int> at)
{
    // Puts the origin back on return; otherwise the offsets of successive views would add up.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (at);
    // The window goes under the view and reaches 6 px past it on each side, so a view at x 20 has
    // its window from 14.
    mirrow::skin::drawScreen (g, view.getLocalBounds().toFloat().expanded (6.0f), 10.0f);
    view.paintEntireComponent (g, true);
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 that the host call
// expects. The id must name an existing parameter.
void setValue (SorvaneProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** An approach of an object the provenance registry knows, by its small-body id. */
ostvel::Approach knownObject (const char* id, double hours, bool hazardous)
{
    auto a = torvik::testing::approachAt (hours, "(" + juce::String (id) + ")", hazardous);
    a.url = "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=" + juce::String (id);
    return a;
}

} // namespace

int writeSkyViewSheets (const juce::File& folder)
{
    // Made before the first processor and, as the outermost local, destroyed after the last, so
    // each processor lives wholly within the temporary HOME.
    TemporaryHome home;
    // The skin is global: both returns below put this one back.
    const auto skinBefore = mirrow::skin::current().name;
    int written = 0;
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        mirrow::skin::setCurrent (name);
        SorvaneProcessor p;
        p.loadBuiltInWeek (0);
        setValue (p, "gravity", 0.6f);
        setValue (p, "edge", 0.8f);
        setValue (p, "space", 0.9f);
        p.readout.passingIndex = 5;
        // Takes the position from the same event as the passing index, so the two agree. The week
        // must be loaded already and hold at least six events.
        p.readout.shownPosition = p.currentWeek()->events[5].phase;
        p.readout.shownPull = 0.8f;
        p.readout.shownSpeed = 0.45f;
        p.readout.shownMass = 0.3f;
        p.readout.shownCorona = 0.6f;
        for (size_t k = 0; k < p.readout.anchorWeights.size(); ++k)
            p.readout.anchorWeights[k] = k == 2 ? 0.6f : 0.1f;

        juce::Image sheet (juce::Image::ARGB, 1420, 1500, true);
        juce::Graphics g (sheet);
        g.fillAll (mirrow::skin::current().panel);

        // Each view at rest and in its second state: the orbit view with its rim hovered and half faded to the
        // chooser with the sky button hovered; the week ring at rest and part-way through its flip.
        for (const auto fade : { 0.0f, 0.5f })
        {
            OrbitView orbit (p);
            orbit.setSize (1292, 448);
            // Steps the timer by hand, as no message loop runs between making the view and
            // painting it. The fade and hover are set after the steps, so that these cannot change
            // them.
            for (int i = 0; i < 90; ++i)
                orbit.timerCallback();
            orbit.skyFade = fade;
            orbit.hoverPart = fade > 0.0f ? OrbitView::skyButtonPart : OrbitView::rimPart;
            // 448 px high from y 20, the first ends at 468; with the window margins, 10 px stay
            // clear before the second at 490.
            place (g, orbit, { 20, fade > 0.0f ? 490 : 20 });
        }

        for (const auto flip : { 0.0f, 0.6f })
        {
            WeekRing ring;
            ring.setSize (240, 240);
            ring.processor = &p;
            ring.innerRadius = 54.0f;
            ring.timerCallback();
            ring.flip = flip;
            ring.hovering = flip > 0.0f;
            place (g, ring, { flip > 0.0f ? 280 : 20, 960 });
        }
        SkyOrder order;
        order.setSize (240, 240);
        order.showOrder (true, false);
        place (g, order, { 280, 960 });

        SkyReadout readout (p);
        readout.setSize (300, 150);
        place (g, readout, { 540, 960 });

        OriginPanel diagram (p);
        diagram.setSize (150, 185);
        diagram.flashStart = juce::Time::getMillisecondCounter() - 300;
        diagram.flashLevel = 0.9f;
        place (g, diagram, { 860, 960 });

        std::vector<ostvel::Approach> known;
        for (const auto* id : { "2099942", "2003200", "2231937" })
        {
            // The arguments are read before the push: the size so far gives 0, 30 and 60 hours,
            // and only the first object is hazardous.
            known.push_back (knownObject (id, (double) known.size() * 30.0, known.empty()));
        }
        // A second processor holds this week, since installing it in p would replace the week
        // whose title the chooser shows below.
        SorvaneProcessor q;
        q.installWeek (known);
        q.readout.passingIndex = 0;
        OriginPanel card (q);
        card.variant = 1;
        card.setSize (640, 185);
        place (g, card, { 20, 1230 });

        SkyChooser chooser;
        chooser.setSize (344, 344);
        chooser.titleButton.setButtonText (p.weekTitle());
        chooser.gravitySlider.setValue (0.6);
        place (g, chooser, { 1040, 960 });

        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 5.0, 1.0);
        knob.setValue (2.0);
        EarthCap cap;
        cap.setSize (60, 60);
        // The knob itself is not painted. Declared before the cap, it outlives the cap attached to
        // it.
        cap.attach (knob);
        place (g, cap, { 700, 1260 });

        FocusVeil veil;
        veil.setBounds (0, 0, 600, 240);
        veil.level = 1.0f;
        veil.card = { 200.0f, 60.0f, 220.0f, 120.0f };
        veil.beadLit = true;
        place (g, veil, { 800, 1250 });

        const auto file = folder.getChildFile ("sky-views-" + juce::String (name).toLowerCase() + ".png");
        // JUCE's file stream appends to an existing file, so an older picture has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (sheet, stream))
        {
            std::cerr << "Could not write " << file.getFullPathName() << ".\n";
            mirrow::skin::setCurrent (skinBefore);
            return -1;
        }
        std::cout << file.getFullPathName() << "\n";
        ++written;
    }
    mirrow::skin::setCurrent (skinBefore);
    return written;
}
