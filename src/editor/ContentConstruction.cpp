/*
 * Builds the editor's content component: its constructor makes the child controls, binds many of
 * them to the processor's parameters and adds them hidden, apart from those shown on every page.
 * The build methods share three helpers: setUpKnob and addChooser prepare a control with its
 * caption and attachment, and setHint records its hover text and starts listening to its mouse.
 * From then on mouseEnter looks up the text in hintMap and showHint writes it to the status line,
 * which mouseExit clears again. The destructor needs those controls alive, since it walks the same
 * map and the learnable knobs to stop listening.
 */
#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/EditorGeometry.h"
#include "look/LabelStyles.h"
#include "patches/UserPatches.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "sky/BuiltInWeeks.h"

#include <algorithm>

namespace sorvane
{
// The position in this array is the section's number, shared with sectionHints and with the index
// that each tab passes to tabClicked. Reordering one list without the other would put the wrong
// hover text on a tab.
const std::array<const char*, 6> SorvaneContent::sectionNames { "SKY", "OSC MIXER", "ENVELOPE",
                                                                 "PATCHES", "TEXTURE", "MIDI" };

// "{factory}" in a hover text stands for the number of factory sounds, filled in from the banks when the text is set.
const std::array<const char*, 6> SorvaneContent::sectionHints {
    "The week driving the sound, where its numbers were measured, and what is going past right now.",
    "The four sources and how much of each you hear: the wave, the oscillator paired to it, your own recording and "
    "the noise.",
    "The envelope the patch asked for, the resonance control, and output level.",
    "Every slot in the instrument at once: the {factory} it came with, then yours, then any packs.",
    "The seven textures the sky moves between. Lean it toward or away from any of them.",
    "Which MIDI controller each control answers to.",
};

namespace
{
/** A hover text with "{factory}" replaced by the number of factory sounds in the embedded banks. */
juce::String withCounts (const char* text)
{
    // Text without the placeholder comes back unchanged, so every section hint can go through here
    // whether it mentions the count or not.
    return juce::String (text).replace ("{factory}", juce::String (UserPatches::factoryPatches().patches.size()));
}

/** One bottom-row knob as constructed: caption, parameter, decimals, hover text. */
struct BottomRowEntry
{
    // The text under the knob, which setUpKnob also uses as the slider's name.
    const char* caption;
    // The parameter the knob is attached to. It has to exist in the processor's parameter tree.
    const char* paramId;
    // Decimal places in the displayed value. buildChrome reads this too, for an inner knob that
    // sits in this one.
    int decimals;
    const char* hint;
};

// The order matters twice. Entry i sets up bottomRow[i], and the inner knobs in buildChrome name
// their host by position: 1 is TONE, 2 SPACE, 4 ATTACK and 5 RELEASE. Moving a row means changing
// those numbers as well.
const std::array<BottomRowEntry, 8> bottomRowEntries { {
    { "GRAVITY", "gravity", 2, "How much of the sky modulates the sound" },
    { "TONE", "tone", 2,
      "Opens or closes the filter on top of whatever the sky chose. Centred leaves the patch as it is." },
    { "SPACE", "space", 2, "How much of the reverb you hear. Fully down is dry." },
    { "EDGE", "edge", 2,
      "Everything that roughens the sound - drive, ring modulation and noise. At zero there is none of it." },
    { "ATTACK", "attack", 2,
      "Lengthens or shortens the attack the patch asked for. Centred leaves it as the week made it." },
    { "RELEASE", "release", 2, "Lengthens or shortens the release. Centred leaves it alone." },
    { "ABSORB", "absorb", 2,
      "Cuts the resonant peaks the tail rings at. The worst are always caught; turn up for more." },
    { "LEVEL", "level", 1, "Output level." },
} };

/** The LFO ID table: destination, depth, rate, sync, phase, shape for LFO 1 to 4. */
const std::array<std::array<const char*, 6>, 4> lfoIds { {
    { "lfoDest", "lfoDepth", "lfoRate", "lfoSync", "lfoPhase", "lfoShape" },
    { "lfo2Dest", "lfo2Depth", "lfo2Rate", "lfo2Sync", "lfo2Phase", "lfo2Shape" },
    { "lfo3Dest", "lfo3Depth", "lfo3Rate", "lfo3Sync", "lfo3Phase", "lfo3Shape" },
    { "lfo4Dest", "lfo4Depth", "lfo4Rate", "lfo4Sync", "lfo4Phase", "lfo4Shape" },
} };

} // namespace

SorvaneContent::Chooser::Chooser() = default;

// The views and the keyboard take the processor in the initialiser list, and the body then follows
// a fixed order: children first, then the state kept from an earlier editor, then skin and access,
// and at the end the clocks and the size. Steps that walk over finished controls, such as ordering
// the learnable knobs, have to stay after the build calls that make them.
SorvaneContent::SorvaneContent (SorvaneProcessor& processorToUse)
    : processor (processorToUse),
      orbitView (processorToUse),
      skyReadout (processorToUse),
      originDiagram (processorToUse),
      originCard (processorToUse),
      keyboard (processorToUse.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    const auto& skin = mirrow::skin::current();

    // The whole-screen view, the SKY page's readout and provenance views, and the status line.
    orbitView.onHint = [this] (const juce::String& text) { showHint (text); };
    // Children added later are drawn in front by default, so this view, added first, lies behind
    // the controls that follow.
    addAndMakeVisible (orbitView);
    addChildComponent (backdrop);
    skyReadout.onHint = [this] (const juce::String& text) { showHint (text); };
    addChildComponent (skyReadout);
    originCard.variant = 1;
    addChildComponent (originDiagram);
    addChildComponent (originCard);

    statusLine.setJustificationType (juce::Justification::centred);
    // The status line lies over other content at times, so it lets clicks through to whatever is
    // beneath it.
    statusLine.setInterceptsMouseClicks (false, false);
    statusLine.setFont (contentText::sans (12.0f, false, 0.06f));
    statusLine.setColour (juce::Label::textColourId, skin.accent.withAlpha (0.9f));
    addAndMakeVisible (statusLine);

    // The on-screen keyboard: notes 36 to 84, middle C as C4; shown with the deck only.
    keyboard.setAvailableRange (36, 84);
    keyboard.setLowestVisibleKey (36);
    // This only affects the names of the notes: 60 reads C4, so the lowest key, 36, reads C2 and
    // the highest, 84, reads C6.
    keyboard.setOctaveForMiddleC (4);
    keyboard.setScrollButtonsVisible (true);
    // Lets the keyboard ask which notes are held according to the processor, one bit per note in
    // two words of 64. Note 60 is bit 60 of word 0, and note 84 is bit 20 of word 1, from 84 / 64
    // = 1 and 84 % 64 = 20.
    keyboard.isHeld = [this] (int note)
    {
        // Keeps the word index at 0 or 1 and the shift from going negative, whatever number the
        // keyboard asks about.
        if (note < 0 || note > 127)
            return false;
        // The word is loaded once into a local, so the test below works on a single consistent
        // value even if the processor changes the notes meanwhile.
        const auto word = processor.readout.heldNoteWords[(size_t) (note / 64)].load();
        return ((word >> (note % 64)) & 1u) != 0;
    };
    addChildComponent (keyboard);

    buildChrome();
    buildSkyPage();
    buildSkyViews(); // SKY page views
    buildSelectors();
    // OSC MIXER page.
    buildMixerPage();
    // TEXTURE and MIDI pages
    buildTexturePage();
    buildMidiPage();
    wireChoiceMenus();

    // The hint glows: all added, shown by the tours.
    for (int n = 1; n <= (int) glows.size(); ++n)
    {
        // Glows are numbered from 1, not 0, and the ranges below use the same numbers: 12 to 18
        // and everything from 24 up are made quick.
        auto& g = glow (n);
        g.setComponentID ("hintGlow");
        if ((n >= 12 && n <= 18) || n >= 24)
            g.makeQuick();
        addChildComponent (g);
    }

    // An overlay left open in this session reopens open, without animating.
    mixerFocusProgress = processor.mixerFocus.load() ? 1.0f : 0.0f;
    // Unlike the other overlays, this one is kept as a number: 0 means that none is open, and a
    // positive value says which one is. The progress therefore tests for more than 0, while
    // focusedQuad keeps the number itself.
    quadFocusProgress = processor.quadFocus.load() > 0 ? 1.0f : 0.0f;
    focusedQuad = processor.quadFocus.load();
    skyChooserProgress = processor.skyChooserOpen.load() ? 1.0f : 0.0f;
    ringFlipProgress = processor.ringFlipped.load() ? 1.0f : 0.0f;
    discFlipProgress = processor.discFlipped.load() ? 1.0f : 0.0f;

    // The bottom row: always shown, on every page and with no page.
    for (size_t i = 0; i < bottomRow.size(); ++i)
    {
        const auto& entry = bottomRowEntries[i];
        setUpKnob (bottomRow[i], entry.paramId, entry.caption, noSection, {}, entry.decimals, entry.hint);
        setFlag (bottomRow[i], alwaysShown, true);
        bottomRow[i].slider.setVisible (true);
        bottomRow[i].caption.setVisible (true);
        bottomRow[i].value.setVisible (true);
    }

    // The learnable knobs, the bottom row first, in their fixed order.
    orderLearnableControls();

    // The patch bar, shown on every page.
    patchList.setJustificationType (juce::Justification::centred);
    patchList.getProperties().set ("textInsetLeft", 28);
    // The count is filled in once, when the hint is set, and the finished text is what hintMap
    // keeps.
    setHint (patchList, withCounts ("Every patch: the factory {factory}, your own, and any packs."));
    addAndMakeVisible (patchList);
    setHint (starButton, "Star this patch to keep it. STARRED on the PATCHES page then shows only the ones you "
                         "starred.");
    addAndMakeVisible (starButton);
    setHint (saveButton, "Save the current sound to this slot, with its SKY and ORBIT.");
    addAndMakeVisible (saveButton);
    setHint (initButton, "Reset the sound to its defaults. The sky and the slot are left alone.");
    initButton.onClick = [this] { initPatch(); };
    addAndMakeVisible (initButton);
    fileMenuButton.setButtonText (juce::String::fromUTF8 ("\xe2\x80\xa6"));
    setHint (fileMenuButton, "Export or import a patch, or a whole bank (JSON format).");
    addAndMakeVisible (fileMenuButton);
    // PATCHES page: the grid, the patch bar's callbacks, the file menu and the filled patch lists.
    buildPatchesPage();

    evaTimeValue.setName ("transitTime");
    evaTimeValue.getProperties().set ("onScreen", true);
    addChildComponent (evaTimeValue);
    moonTimeValue.setName ("moonTime");
    addChildComponent (moonTimeValue);
    updateTransitCaption();
    updateMoonTimeCaption();

    // The frame is added after the pages and bars so that it is drawn over them, and the about
    // panel after the frame so that it can cover both when it opens.
    addAndMakeVisible (frame);
    aboutPanel.onClose = [this] { aboutPanel.setVisible (false); };
    addChildComponent (aboutPanel);

    // A click on the content's own surface takes the keyboard focus, so that the undo keys reach it.
    setWantsKeyboardFocus (true);
    // Any press on the content or within it ends a kept file message; keys are heard once it is in a window.
    addMouseListener (&nextActionWatcher, true);

    // The keyboard choice is a property of the saved parameter state, so it comes back with the
    // project. A state without that property opens with the keyboard hidden.
    setKeyboardShown ((bool) processor.parameters.state.getProperty ("keyboard", false));
    // OSC MIXER page: the take as the processor has it.
    updateTakeStatus();
    applySkin();
    // What a project restored before the editor opened could not bring back.
    followRestoredState();
    setUpAccess();
    // The transitions tick with the window's display refresh, as the views' clocks do.
    for (auto* tween : { &mixerFocusTween, &quadFocusTween, &skyChooserTween, &ringFlipTween, &discFlipTween })
        tween->follow (*this);
    // Eight ticks a second, or one every 125 ms. It starts once the controls exist, so a tick
    // finds them all in place.
    startTimerHz (8);
    // JUCE calls resized() from within setSize when the size changes, so this comes last, when
    // there is a full set of children to lay out.
    setSize (geometry::designWidth, designHeight());
}

// The body runs while all members are still alive, which is what makes it possible to unhook the
// listeners here. Whatever calls back into the content is stopped or detached before the members
// start to go.
SorvaneContent::~SorvaneContent()
{
    // Stopped first, along with the transitions, so that no tick can reach a content that is being
    // taken apart.
    stopTimer();
    for (auto* tween : { &mixerFocusTween, &quadFocusTween, &skyChooserTween, &ringFlipTween, &discFlipTween })
        tween->stopTimer();
    // JUCE requires that a LookAndFeel is no longer in use by a component when it is destroyed, so
    // the content lets go of it first.
    setLookAndFeel (nullptr);
    removeMouseListener (&nextActionWatcher);
    // The learn target is kept in the processor, which lives on after the editor closes. Setting
    // it back to -1 keeps a learn begun in this editor from staying pending.
    processor.learnTarget.store (-1);

    for (auto* knob : learnableControls)
        knob->slider.removeMouseListener (this);
    // The map holds plain pointers, so a component given a hint must live as long as the content.
    // One destroyed earlier would leave a dangling key here.
    for (auto& [component, text] : hintMap)
        component->removeMouseListener (this);
}

// Sets up the controls around the pages: hold and kill, the keyboard switch, patch steps, undo,
// tabs, freeze and the inner knobs. Buttons bound to a parameter get an attachment, while the
// others act through onClick. The patch step buttons get only name and hint here, and their action
// is set elsewhere.
void SorvaneContent::buildChrome()
{
    // The chrome buttons.
    holdButton.setClickingTogglesState (true);
    setHint (holdButton, "Hold notes after the keys are let go. Play a new chord to change it.");
    addAndMakeVisible (holdButton);
    // The attachment keeps the toggle state and the parameter in step in both directions. It needs
    // a button that toggles itself on a click, which is why setClickingTogglesState comes first.
    holdAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters,
                                                                                              "hold", holdButton);

    setHint (killButton, "Silence the patch");
    // The click only raises a flag in the processor and silences nothing itself. Since it is a
    // single flag, two clicks before it is taken up amount to one request.
    killButton.onClick = [this] { processor.killRequest.exchange (true); };
    addAndMakeVisible (killButton);

    autoKillButton.setClickingTogglesState (true);
    autoKillButton.getProperties().set ("fontSize", 10.5);
    setHint (autoKillButton, "KILL every time you choose a patch, so each one is heard on its own. Off, the last "
                             "patch rings on under the new one.");
    addChildComponent (autoKillButton);
    autoKillAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, "autoKill", autoKillButton);

    setHint (keyboardButton, "Play TORVIK from a screen keyboard");
    keyboardButton.onClick = [this] { setKeyboardShown (! deckShown); };
    addAndMakeVisible (keyboardButton);

    patchPrevious.setName ("patchPrev");
    setHint (patchPrevious, "Step to the previous patch");
    addAndMakeVisible (patchPrevious);
    patchNext.setName ("patchNext");
    setHint (patchNext, "Step to the next patch");
    addAndMakeVisible (patchNext);

    aboutButton.setName ("about");
    setHint (aboutButton, "About TORVIK and its author.");
    aboutButton.onClick = [this]
    {
        aboutPanel.setVisible (true);
        aboutPanel.toFront (true);
    };
    // Over and down both count as lit. The state also changes between those two, so the comparison
    // with aboutHover limits the repaint to moments when the button goes from plain to lit or
    // back.
    aboutButton.onStateChange = [this]
    {
        const auto lit = aboutButton.getState() != juce::Button::buttonNormal;
        if (lit != aboutHover)
        {
            aboutHover = lit;
            repaint();
        }
    };
    addAndMakeVisible (aboutButton);

    undoButton.setName ("undo");
    undoButton.setTitle ("Undo");
    setHint (undoButton, "Undo the last change to the sound. A whole patch arriving is one step.");
    undoButton.onClick = [this]
    {
        // An undo step can be a whole patch, so the patch lists are refreshed along with the undo
        // and redo buttons. Redo does the same.
        processor.history.undo();
        updateHistoryButtons();
        refreshPatchLists();
    };
    addAndMakeVisible (undoButton);

    redoButton.setName ("redo");
    redoButton.setTitle ("Redo");
    setHint (redoButton, "Redo what UNDO took back.");
    redoButton.onClick = [this]
    {
        processor.history.redo();
        updateHistoryButtons();
        refreshPatchLists();
    };
    addAndMakeVisible (redoButton);

    // The page tabs.
    for (int i = 0; i < (int) tabs.size(); ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.getProperties().set ("tab", true);
        // The index is captured by value, so each tab keeps its own section number after the loop
        // has ended.
        tab.onClick = [this, i] { tabClicked (i); };
        addAndMakeVisible (tab);
        setHint (tab, withCounts (sectionHints[(size_t) i]));
    }

    // FREEZE: the capture ring snapshots the last seconds; the timer turns the snapshot into the take.
    freezeButton.getProperties().set ("fontSize", 13);
    setHint (freezeButton, "Keep the last sixteen seconds of what you just played and treat it as a take. Then the "
                           "fun begins. Experiment!");
    // Pressing the button only sets a request flag. The take appears later, once the snapshot has
    // been made and a timer tick has picked it up.
    freezeButton.onClick = [this] { processor.capture.freezeRequest.store (true); };
    addChildComponent (freezeButton);

    // The inner knobs nested in TONE, ATTACK, RELEASE and SPACE; each writes its value as its host knob does.
    struct InnerEntry
    {
        // A reference to the member itself, as is the attachment below. The table is local and is
        // gone after the loop, but what it sets up stays in the content.
        InnerSlider& slider;
        std::unique_ptr<SliderAttachment>& attachment;
        size_t host; // the bottom-row knob it sits in
        const char* caption;
        const char* paramId;
        const char* hint;
    };

    // The host numbers are positions in bottomRowEntries: TEMPERATURE sits in 1 (TONE), DECAY in 4
    // (ATTACK), SUSTAIN in 5 (RELEASE) and SHIMMER in 2 (SPACE). This order differs from that of
    // innerHover, so the two can't be indexed alike.
    const InnerEntry inner[] = {
        { innerTemperature, innerTemperatureAttachment, 1, "TEMPERATURE", "temperature",
          "The whole output tilted about 700 Hz - cool leans it to the lows, hot to the highs. TONE moves the "
          "filter; this balances what comes out of it, oscillators and space together." },
        { innerDecay, innerDecayAttachment, 4, "DECAY", "decay",
          "How long the note takes to settle from its loudest to where it holds. Short is a pluck; long is a swell "
          "that never quite arrives." },
        { innerSustain, innerSustainAttachment, 5, "SUSTAIN", "sustain",
          "Where the note holds while a key is down. Full is a pad; nothing is a bell, which rings and stops "
          "whatever you do with the key." },
        { innerShimmer, innerShimmerAttachment, 2, "SHIMMER", "shimmer",
          "An octave above rings the tail. Every texture carries a little; centre position accords to SKY, fully "
          "down takes it out altogether etc." },
    };

    for (const auto& entry : inner)
    {
        entry.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        entry.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Taking the decimals from the host's entry makes an inner value read in the same form as
        // the knob around it.
        entry.slider.setNumDecimalPlacesToDisplay (bottomRowEntries[entry.host].decimals);
        entry.slider.setName (entry.caption);
        addChildComponent (entry.slider);
        entry.slider.addMouseListener (this, false);
        entry.attachment = SliderAttachment::make (processor.parameters, entry.paramId, entry.slider);
        setHint (entry.slider, entry.hint);
    }
}

void SorvaneContent::buildSkyPage()
{
    // The week chooser, with its menu button in place of the list.
    juce::StringArray weekTitles;
    // A week without a title still takes a place in the array, as an empty string. The positions
    // of the weeks after it therefore don't shift, and the count given to the step buttons stays
    // the number of weeks.
    for (const auto& week : builtInWeeks)
        weekTitles.add (week.title != nullptr ? juce::String::fromUTF8 (week.title) : juce::String());

    // Has to be set before addChooser, which reads it to decide whether to add the menu button and
    // give it the hint.
    weekChooser.hasMenu = true;
    static_assert (builtInWeeks.size() == 30, "the week chooser's hover text counts thirty weeks");
    addChooser (weekChooser, "week", "SKY MODULATOR", sky, weekTitles,
                "Which week of real close approaches is moving the patch. Thirty are built in.");

    setHint (installWeekButton, "Install a week of real close approaches from a file. It is checked before it goes "
                                "in, and then it is in the SKY menu for good.");
    addChildComponent (installWeekButton);

    weekStatus.setJustificationType (juce::Justification::topLeft);
    weekStatus.setFont (contentText::sans (11.0f));
    weekStatus.setInterceptsMouseClicks (false, false);
    addChildComponent (weekStatus);

    setUpKnob (orbitKnob, "orbit", "ORBIT", sky, {}, 0,
               "How many bars one week takes to pass. It follows the host transport, so a bounce matches playback.");
    setFlag (orbitKnob, onPagePanel, true);
    // The parameter holds a position in the list of lengths, not the number of bars. A value of 3
    // shows as "16 bars". The cast drops any fraction, and the limit keeps the index within the
    // six entries.
    orbitKnob.slider.textFromValueFunction = [] (double value)
    {
        static constexpr int lengths[] = { 2, 4, 8, 16, 32, 64 };
        const auto n = juce::jlimit (0, 5, (int) value);
        return juce::String (lengths[n]) + " bars";
    };
    // Giving the slider a new text function does not refresh the text it already holds, so it is
    // asked to do so here.
    orbitKnob.slider.updateText();

    // The week ring around ORBIT, the globe drawn as ORBIT's cap, and the sky order behind the ring.
    weekRing.processor = &processor;
    addChildComponent (weekRing);
    globeCap.attach (orbitKnob.slider);
    addChildComponent (globeCap);
    // The order is shown before the callback is set, so this first filling can't write back to the
    // processor.
    skyOrder.showOrder (processor.getSkyReverse(), processor.getSkyRandom());
    skyOrder.onOrderChanged = [this] (bool reverse, bool random) { processor.setWeekOrder (reverse, random); };
    addChildComponent (skyOrder);

    // The LFO panel: four LFO rows, the envelope row and their tabs.
    styleHeading (lfoHeading, "LFO");
    addChildComponent (lfoHeading);
    styleCaption (assignedTo, "ASSIGNED TO");
    addChildComponent (assignedTo);

    for (size_t n = 0; n < lfoRows.size(); ++n)
    {
        auto& row = lfoRows[n];
        const auto& ids = lfoIds[n];
        const auto number = juce::String ((int) n + 1);

        // Component names number all four rows, while the parameter IDs leave the first one
        // unnumbered. The second row is named "lfoDest2" but drives "lfo2Dest", so one can't be
        // derived from the other by adding a digit.
        row.destination.setName ("lfoDest" + number);
        setHint (row.destination, "What this LFO moves. The list never changes order, so a patch always comes back "
                                  "to the same destination. Pointed at its own intensity or rate it does nothing - "
                                  "but it can take hold of another one's.");
        addChildComponent (row.destination);

        // Copied into a string that both step lambdas capture by value, so each row's buttons keep
        // stepping their own parameter after the loop.
        const juce::String destId = ids[0];
        row.previous.onClick = [this, destId] { stepDestinationParameter (destId, -1); };
        row.next.onClick = [this, destId] { stepDestinationParameter (destId, 1); };
        setHint (row.previous, "The destination before this one.");
        setHint (row.next, "The destination after this one.");
        addChildComponent (row.previous);
        addChildComponent (row.next);

        row.sync.setName ("lfoSync" + number);
        row.sync.setClickingTogglesState (true);
        setHint (row.sync, "Hand the depth to the week. GRAVITY and whatever is passing say how much of INTENSITY "
                           "arrives, so at GRAVITY 0 it stops.");
        addChildComponent (row.sync);
        // The numbers into ids follow the columns of lfoIds: 0 destination, 1 depth, 2 rate, 3
        // sync, 4 phase. The shape column is not used here, because one rail serves all four LFOs.
        row.syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameters, ids[3], row.sync);

        setUpKnob (row.intensity, ids[1], "INTENSITY", sky, {}, 2,
                   "How far it swings whatever it is pointed at. At zero it is not running.");
        setUpKnob (row.rate, ids[2], "RATE", sky, {}, 2, "How fast. Under a hertz is a drift; above it is a tremble.");
        setUpKnob (row.phase, ids[4], "PHASE", sky, {}, 0, "Where in its own cycle this one starts.");
        for (auto* knob : { &row.intensity, &row.rate, &row.phase })
            setFlag (*knob, onPagePanel, true);
    }

    const char* captionTexts[] = { "INTENSITY", "RATE", "PHASE" };
    for (size_t i = 0; i < lfoCaptions.size(); ++i)
    {
        styleCaption (lfoCaptions[i], captionTexts[i]);
        lfoCaptions[i].setJustificationType (juce::Justification::centred);
        addChildComponent (lfoCaptions[i]);
    }
    styleCaption (shapeName, "SINE");
    shapeName.setJustificationType (juce::Justification::centred);
    addChildComponent (shapeName);

    shapeRail.setName ("lfoShape");
    shapeRail.setTitle ("LFO shape");
    // The parameter is looked up on each call, so the one rail follows whichever LFO is shown. The
    // limit matters because the envelope tab shows modulator 4, one past the end of the four IDs,
    // and that value is held to 3.
    shapeRail.getParameter = [this]() -> juce::RangedAudioParameter*
    {
        static const char* const ids[] = { "lfoShape", "lfo2Shape", "lfo3Shape", "lfo4Shape" };
        return processor.parameters.getParameter (ids[juce::jlimit (0, 3, shownModulator)]);
    };
    setHint (shapeRail, "The LFO's shape: sine, triangle, saw, square, or S&H - a new level held for each cycle, the "
                        "same steps every time the song plays.");
    addChildComponent (shapeRail);

    lfoDestinationCaption.setJustificationType (juce::Justification::centredLeft);
    lfoDestinationCaption.setFont (contentText::mono (10.5f));
    lfoDestinationCaption.setInterceptsMouseClicks (false, false);
    addChildComponent (lfoDestinationCaption);

    for (int n = 0; n < (int) lfoTabs.size(); ++n)
    {
        auto& tab = lfoTabs[(size_t) n];
        tab.setButtonText (juce::String (n + 1));
        tab.setName ("lfoPick" + juce::String (n + 1));
        tab.getProperties().set ("bare", true);
        // The LFO tabs pass 0 to 3 and the envelope tab passes 4, so the envelope comes straight
        // after the last LFO. A fifth LFO would collide with that number.
        tab.onClick = [this, n] { showModulator (n); };
        setHint (tab, "Show this LFO. A lit number is one that is running.");
        addChildComponent (tab);
    }

    envTab.setName ("envPick");
    envTab.getProperties().set ("bare", true);
    envTab.onClick = [this] { showModulator (4); };
    setHint (envTab, "Show the envelope. It starts on every note and lets go with the last key, over the note's own "
                     "RELEASE. Lit when it is moving something.");
    addChildComponent (envTab);

    envDestination.setName ("envDest");
    setHint (envDestination, "What the envelope moves - the same list the LFOs choose from.");
    addChildComponent (envDestination);
    envPrevious.onClick = [this] { stepDestinationParameter ("envDest", -1); };
    envNext.onClick = [this] { stepDestinationParameter ("envDest", 1); };
    setHint (envPrevious, "The destination before this one.");
    setHint (envNext, "The destination after this one.");
    addChildComponent (envPrevious);
    addChildComponent (envNext);

    struct EnvEntry
    {
        const char* paramId;
        const char* caption;
        const char* hint;
    };
    // Entry i sets up envKnobs[i], so the order here decides which knob gets which parameter, and
    // the table needs at least as many entries as there are knobs.
    const EnvEntry envEntries[] = {
        { "envAmount", "INTENSITY",
          "How far the envelope moves its destination, and which way. At zero it does nothing." },
        { "envAttack", "ATTACK", "How long it takes to climb to the top after a note starts." },
        { "envDecay", "DECAY", "How long it takes to fall from the top to SUSTAIN." },
        { "envSustain", "SUSTAIN", "Where it rests while a key is held. It lets go over the note's own RELEASE." },
    };
    for (size_t i = 0; i < envKnobs.size(); ++i)
    {
        setUpKnob (envKnobs[i], envEntries[i].paramId, envEntries[i].caption, sky, {}, 2, envEntries[i].hint);
        setFlag (envKnobs[i], onPagePanel, true);
    }
}

//======================================================================================================================
void SorvaneContent::setHint (juce::Component& control, const juce::String& text)
{
    // Keyed by the control's address, so a second call for the same control replaces its text.
    hintMap[&control] = text;
    // Removing the listener first leaves exactly one registration however often the hint is set,
    // even where setUpKnob has already added one. With false, events from the control's own
    // children are not reported.
    control.removeMouseListener (this);
    control.addMouseListener (this, false);
}

juce::String SorvaneContent::hintFor (juce::Component& control) const
{
    // Uses find so that asking about a control without a hint returns an empty string and adds no
    // entry to the map.
    const auto found = hintMap.find (&control);
    return found != hintMap.end() ? found->second : juce::String();
}

// JUCE calls this when the content or one of its ancestors gets a new parent or loses it. Without
// a parent, getTopLevelComponent would return the content itself, so the watcher is given null
// then and has no window to listen to.
void SorvaneContent::parentHierarchyChanged()
{
    // The keys that no control takes end at the window, not here: the watcher listens there.
    nextActionWatcher.watchKeysOf (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
    keyPreview.follow();
}

void SorvaneContent::showHint (const juce::String& text)
{
    // A file's outcome outlasts the hovers: a control's text shows over it, and it comes back when the hover ends.
    const auto kept = text.isEmpty() && fileMessage.isNotEmpty();
    // The colour is set before the early return below, because the same text can need a different
    // colour, for instance when a file message changes ink without changing its words.
    statusLine.setColour (juce::Label::textColourId,
                          kept ? fileMessageInk() : mirrow::skin::current().accent.withAlpha (0.9f));

    const auto& shown = kept ? fileMessage : text;
    // Skips the label when the text is already showing, as when the pointer moves between a
    // chooser's box and its arrows, which share one hint.
    if (shown == shownHint)
        return;

    shownHint = shown;
    statusLine.setText (shown, juce::dontSendNotification);
}

void SorvaneContent::mouseEnter (const juce::MouseEvent& event)
{
    auto* c = event.eventComponent;
    // The content gets its own mouse events here as well as those of the controls it listens to,
    // and its own surface has no hint to show.
    if (c == nullptr || c == this)
        return;

    const auto found = hintMap.find (c);
    // retellRingButtonHint is asked only for a control that has a hint. When it returns true, the
    // text from the map is not shown.
    if (found != hintMap.end() && ! retellRingButtonHint())
        showHint (found->second);

    // The order fixes the meaning of innerHover: 0 TEMPERATURE, 1 SHIMMER, 2 DECAY, 3 SUSTAIN.
    // mouseExit uses the same numbers directly, so both must change together.
    const std::array<juce::Component*, 4> inner { &innerTemperature, &innerShimmer, &innerDecay, &innerSustain };
    for (size_t i = 0; i < inner.size(); ++i)
        if (c == inner[i])
            innerHover[i] = true;

    if (c == &retrogradeKnob)
    {
        retrogradeHover = true;
        updateRetrogradeCaption();
    }
}

void SorvaneContent::mouseExit (const juce::MouseEvent& event)
{
    // An empty text clears the line or, if a file message is being kept, brings that message back.
    showHint ({});

    // TEMPERATURE and SHIMMER keep their mark while dragged; DECAY and SUSTAIN drop theirs whatever was left.
    auto* c = event.eventComponent;
    const auto held = event.mods.isAnyMouseButtonDown();
    if (c == &innerTemperature && ! held)
        innerHover[0] = false;
    if (c == &innerShimmer && ! held)
        innerHover[1] = false;
    // Cleared on leaving any control. JUCE reports the exit from the old component before the
    // entry into the new one, so going from DECAY to SUSTAIN clears both marks and then sets
    // SUSTAIN's.
    innerHover[2] = innerHover[3] = false;

    if (c == &retrogradeKnob && ! held)
    {
        retrogradeHover = false;
        updateRetrogradeCaption();
    }
}

//======================================================================================================================
void SorvaneContent::addChooser (Chooser& chooser, const juce::String& paramId, const juce::String& captionText,
                                 int page, const juce::StringArray& items, const juce::String& hint)
{
    chooser.page = page;
    chooser.paramId = paramId;

    // IDs start at 1 because a ComboBox uses 0 for nothing selected.
    chooser.box.addItemList (items, 1);
    addChildComponent (chooser.box);

    styleCaption (chooser.caption, captionText);
    addChildComponent (chooser.caption);

    if (chooser.hasMenu)
    {
        addChildComponent (chooser.menu);
        if (hint.isNotEmpty())
            setHint (chooser.menu, hint);
    }

    // Both lambdas copy the number of items given here, so the arrows step through that many
    // entries whatever is added to the box later.
    const auto count = items.size();
    chooser.previous.onClick = [this, paramId, count] { stepChooser (paramId, -1, count); };
    chooser.next.onClick = [this, paramId, count] { stepChooser (paramId, 1, count); };
    addChildComponent (chooser.previous);
    addChildComponent (chooser.next);

    // Made after the items are in. The attachment selects the entry for the parameter's current
    // value as it is created, and an empty box would have nothing to select.
    chooser.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processor.parameters, paramId, chooser.box);

    if (hint.isNotEmpty())
    {
        setHint (chooser.box, hint);
        setHint (chooser.previous, hint);
        setHint (chooser.next, hint);
    }
}

// Prepares the slider and its caption and value labels, adds all three hidden and attaches the
// parameter. Whoever calls it decides about visibility and flags afterwards. An empty hint leaves
// the knob without hover text, but its mouse is still listened to.
void SorvaneContent::setUpKnob (Knob& knob, const juce::String& paramId, const juce::String& captionText, int page,
                                const juce::String& suffix, int decimals, const juce::String& hint)
{
    const auto& skin = mirrow::skin::current();

    knob.name = captionText;
    knob.paramId = paramId;
    // A knob set up a second time stays listed once, so a walk over knobsMade meets it a single
    // time.
    if (std::find (knobsMade.begin(), knobsMade.end(), &knob) == knobsMade.end())
        knobsMade.push_back (&knob);
    knob.page = page;

    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A negative number of decimals counts as none for the slider.
    knob.slider.setNumDecimalPlacesToDisplay (std::max (decimals, 0));
    if (knob.slider.getTextValueSuffix() != suffix)
        knob.slider.setTextValueSuffix (suffix);
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, skin.accent);
    knob.slider.setColour (juce::Slider::rotarySliderOutlineColourId, skin.track);
    knob.slider.setColour (juce::Slider::thumbColourId, skin.text);
    knob.slider.setColour (juce::Slider::textBoxTextColourId, skin.caption);
    knob.slider.setName (captionText);
    // Registered here and not left to setHint, so mouseEnter and mouseExit also hear a knob that
    // has no hint.
    knob.slider.addMouseListener (this, false);
    addChildComponent (knob.slider);

    knob.caption.setJustificationType (juce::Justification::centred);
    knob.caption.setColour (juce::Label::textColourId, skin.caption);
    knob.caption.setFont (contentText::mono (8.5f, 0.16f));
    // Neither label takes clicks, so a press on the text goes to whatever lies beneath it.
    knob.caption.setInterceptsMouseClicks (false, false);
    addChildComponent (knob.caption);

    knob.value.setJustificationType (juce::Justification::centred);
    knob.value.setColour (juce::Label::textColourId, skin.text);
    knob.value.setFont (contentText::sans (21.0f));
    knob.value.setInterceptsMouseClicks (false, false);
    addChildComponent (knob.value);

    knob.attach (processor.parameters, paramId);
    if (hint.isNotEmpty())
        setHint (knob.slider, hint);
}
} // namespace sorvane
