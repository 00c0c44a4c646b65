#include "editor/SorvaneContent.h"

#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
const char* const skyChooserHint = "Choose the week of close approaches the instrument plays. Step through with the "
                                   "arrows or open the list.";
} // namespace

void SorvaneContent::stepTowards (float& progress, bool forward, float step, Tween& tween)
{
    const auto target = forward ? 1.0f : 0.0f;
    progress = target > progress ? std::min (target, progress + step) : std::max (target, progress - step);
    if (progress == target)
        tween.stopTimer();
}

void SorvaneContent::buildSkyViews()
{
    // The orbit view's sky button opens and closes the sky chooser.
    orbitView.onSkyButton = [this] { setSkyChooserOpen (!processor.skyChooserOpen.load()); };

    // "CHOOSE YOUR SKY" over the orbit view: the week stepper, the sky menu on the title, the GRAVITY dial.
    skyChooser.prevButton.onClick = [this] { stepChooser ("week", -1, weekChooser.box.getNumItems()); };
    skyChooser.nextButton.onClick = [this] { stepChooser ("week", 1, weekChooser.box.getNumItems()); };
    skyChooser.titleButton.onClick = [this] { showSkyMenu (&skyChooser.titleButton); };
    for (auto* button : {&skyChooser.prevButton, &skyChooser.nextButton, &skyChooser.titleButton})
        setHint (*button, skyChooserHint);
    skyChooser.gravityAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "gravity", skyChooser.gravitySlider);
    skyChooser.gravitySlider.onValueChange = [this] { flashGravityGlow(); };
    setHint (skyChooser.gravitySlider, "GRAVITY, the dial on the bottom left: how strongly the week moves the patch. "
                                       "At zero the sky is silent and the instrument is yours.");
    skyChooser.onClose = [this] { closeSkyChooser(); };
    addChildComponent (skyChooser);

    // The sky order behind the week ring closes on Escape; the ring flips to it.
    skyOrder.onClose = [this] { closeRingFlip(); };
    setHint (skyOrder.reverseButton, "Plays the week backwards: the last object to pass comes first. Every object "
                                     "keeps its distance, speed and size. Saved with the project.");
    setHint (skyOrder.randomButton, "Gives every object in this week a new moment, anywhere in the week. Each time "
                                    "you switch it on you get a new draw. Saved with the project.");

    weekRing.onFlip = [this] { flipWeekRing (!processor.ringFlipped.load()); };
    weekRing.onHover = [this] (bool on)
    {
        if (on)
            showHint (processor.ringFlipped.load() ? "Click to go back to the week."
                                                   : "Click to reverse or randomise the week.");
        else
            showHint ({});
    };

    // The week chooser's menu button and INSTALL A WEEK.
    weekChooser.menu.onClick = [this] { showSkyMenu (&weekChooser.menu); };
    installWeekButton.onClick = [this] { importDataset(); };

    // The animations, each at its flag's end value (set by the constructor) until a flag changes.
    ringFlipTween.onTick = [this]
    {
        stepTowards (ringFlipProgress, processor.ringFlipped.load(), 1.0f / 66.0f, ringFlipTween);
        updateRingFlip();
        overlayTicked (ringFlipTween);
    };
    skyChooserTween.onTick = [this]
    {
        stepTowards (skyChooserProgress, processor.skyChooserOpen.load(), 1.0f / 66.0f, skyChooserTween);
        animateSkyChooser();
        overlayTicked (skyChooserTween);
    };

    rescanDatasets();
    updateWeekStatus();
}

void SorvaneContent::layOutSkyChooser()
{
    skyChooser.setTransform ({});
    const auto centre =
        juce::Point<int> (orbitView.getX() + orbitView.getWidth() / 2, orbitView.getY() + (int)OrbitView::centreY);
    skyChooser.setBounds (juce::Rectangle<int> (344, 344).withCentre (centre));
    animateSkyChooser();
}

void SorvaneContent::showSkyViews (int previous, int section)
{
    const auto onSky = section == sky;
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&weekRing, &skyReadout, &originDiagram, &originCard, &globeCap})
        c->setVisible (onSky);

    // Leaving SKY puts a flipped ring back at once; showing any page closes the sky chooser at once.
    if (previous == sky && section != sky)
        updateRingFlip();
    if (section != noSection)
        animateSkyChooser();

    // The cards draw the passing approach afresh on the next tick.
    cardPassingIndex = -2;
}

void SorvaneContent::refreshSkyViews()
{
    // A new week (chosen, reordered, restored) redraws what shows it: the playhead that otherwise moves them stands
    // still while no audio runs.
    if (const auto shown = processor.currentWeek(); shown != nullptr && shown->serial != shownWeekSerial)
    {
        shownWeekSerial = shown->serial;
        orbitView.repaint();
        weekRing.repaint();
        repaint (1006, 63, 340, 16); // the title strip's object count
    }

    // The readout repaints itself only when what it shows moved beyond its threshold.
    if (currentPage == sky)
        skyReadout.refresh();

    // The provenance flash: a new approach passing while the sky is heard.
    const auto passing = processor.readout.passingIndex.load();
    const auto last = lastPassingIndex;
    lastPassingIndex = passing;
    const auto gravity = processor.parameters.getRawParameterValue ("gravity")->load();
    if (passing != last && passing >= 0 && gravity > 0.004f && !originDiagram.recentlyFlashed())
    {
        const auto pull = processor.readout.shownPull.load();
        const auto corona = processor.readout.shownCorona.load();
        originDiagram.flashStart = juce::Time::getMillisecondCounter();
        originDiagram.flashLevel = juce::jlimit (0.22f, 1.0f, std::max (pull, corona) * gravity * 2.2f);
        // The TEXTURE page's sky body glows with it.
        anchorView.raiseFlash (originDiagram.flashLevel);
    }

    // The cards: redrawn when the passing approach or the week changes, the diagram also while it flashes.
    if (currentPage == sky)
    {
        const auto week = processor.currentWeek();
        const auto changed = passing != cardPassingIndex || week.get() != cardWeek;
        cardPassingIndex = passing;
        cardWeek = week.get();
        if (changed)
            originCard.repaint();
        if (changed || originDiagram.recentlyFlashed())
            originDiagram.repaint();
    }

    // The sky chooser's title: the week's name without its date.
    auto title = processor.weekTitle();
    const auto dot = title.indexOf (juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")));
    if (dot > 0)
        title = title.substring (0, dot).trim();
    if (skyChooser.titleButton.getButtonText() != title)
        skyChooser.titleButton.setButtonText (title);

    skyOrder.showOrder (processor.getSkyReverse(), processor.getSkyRandom());
}

void SorvaneContent::flashGravityGlow()
{
    skyChooser.repaint();
    if (!skyChooser.isShowing())
        return;

    auto& g = glow (19);
    const auto knob = bottomRow[0].slider.getBounds();
    g.setBounds (knob.getX() - 4, knob.getY() - 4, std::max (0, knob.getWidth() + 8),
                 std::max (0, knob.getHeight() + 8));
    g.toFront (false);
    g.clock = 0.7;
    g.level = 1.0f;
    g.period = 1.4;
    g.setVisible (true);
    g.repaint();
    g.startTimer (33);
}
} // namespace sorvane
