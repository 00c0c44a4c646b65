/*
 * Builds, shows and lays out the MIDI page: the bend disc with the temperament picker on its other
 * side, and the lists, knobs and toggles around it. buildMidiPage has to run first, since it fills
 * the lists, ties controls to parameters and sets the callbacks; showTextureAndMidiControls then
 * sets visibility, and layOutMidiPage sets positions. The turning disc rests on shared state:
 * processor.discFlipped holds the side asked for and discFlipProgress how far the turn has come.
 * updateDiscFlip draws from those two, so the tween, a page change and a new layout can each call
 * it.
 */
#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/EditorGeometry.h"
#include "editor/PlacementRules.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/ControllerProfiles.h"
#include "plugin/Destinations.h"
#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/Temperament.h"

namespace sorvane
{
namespace
{
/** The pressure and slide lists: the destination table's sections, headed where they have a name. */
void fillDestinationList (juce::ComboBox& box)
{
    const auto names = params::destinationNames();
    for (const auto& section : params::destinationSections())
    {
        if (section.name != nullptr)
            box.addSectionHeading (section.name);
        // Ids are the destination index plus one, because a ComboBox keeps 0 for "nothing
        // selected": index 0 has id 1.
        for (auto d : section.indices)
            box.addItem (names[d], d + 1);
    }
}

/** The wheel list: "off" and the tremolo, then the named sections with the destinations one place further on. */
void fillWheelList (juce::ComboBox& box)
{
    // The wheel's names have one more entry in front than the destinations do. Destination 3 is
    // therefore names[4], with id 5, and id 2 is the tremolo, which updateTremoloRateDim relies
    // on.
    const auto names = params::wheelDestinationNames();
    box.addItem (names[0], 1);
    box.addItem (names[1], 2);
    for (const auto& section : params::destinationSections())
    {
        // The section without a name is left out, as the two rows added by hand already open the
        // list.
        if (section.name == nullptr)
            continue;
        box.addSectionHeading (section.name);
        for (auto d : section.indices)
            box.addItem (names[d + 1], d + 2);
    }
}

void setUpPageToggle (SorvaneContent& content, juce::TextButton& button, const char* name, const char* paramId,
                      const juce::String& hint)
{
    button.setClickingTogglesState (true);
    button.setName (name);
    button.getProperties().set ("fontSize", 10.5f);
    content.setHint (button, hint);
    content.addChildComponent (button);
    // The attachment links button and parameter only while it lives, so it is stored with the
    // content. It holds a reference to the button, which must outlive it.
    content.pageButtonAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (content.processor.parameters, paramId,
                                                                                button));
}
} // namespace

// Everything goes in with addChildComponent, which leaves a component hidden, so nothing of this
// page appears until its section is shown. Lists are filled before their attachments are made, and
// the first call of updateTremoloRateDim waits until the wheel list and the rate knob are both set
// up.
void SorvaneContent::buildMidiPage()
{
    bendDisc.processor = &processor;
    // The disc asks only for a turn. Which way it goes is read from the processor's flag at that
    // moment, so a press during a turn sends it back.
    bendDisc.onFlip = [this] { flipBendDisc (! processor.discFlipped.load()); };
    bendDisc.onButtonHover = [this] (bool on)
    {
        showHint (! on ? juce::String()
                       : processor.discFlipped.load() ? juce::String ("Click to go back to BEND RANGE.")
                                                      : juce::String ("Click to choose a temperament."));
    };
    setHint (bendDisc, bendDiscHoverText());
    addChildComponent (bendDisc);

    temperPick.processor = &processor;
    const juce::String temperamentHint ("How the twelve notes are tuned against each other. Equal is the tuning every "
                                        "keyboard uses; the others make some keys sweeter and others stranger.");
    const juce::String rootHint ("ROOT: the key the tuning is pure in. Play in that key for the sweetest chords.");
    for (auto* b : { &temperPick.nameButton, &temperPick.prevTemperament, &temperPick.nextTemperament })
        setHint (*b, temperamentHint);
    for (auto* b : { &temperPick.prevRoot, &temperPick.nextRoot })
        setHint (*b, rootHint);
    temperPick.prevTemperament.onClick = [this] { stepTemperament (-1); };
    temperPick.nextTemperament.onClick = [this] { stepTemperament (1); };
    temperPick.prevRoot.onClick = [this] { temperPick.stepRoot (-1); };
    temperPick.nextRoot.onClick = [this] { temperPick.stepRoot (1); };
    temperPick.nameButton.onClick = [this] { showMenuAt (temperamentMenu(), temperPick.nameButton,
                                                         [] (SorvaneContent& c, int id) { c.temperamentMenuChosen (id); }); };
    temperPick.onClose = [this] { flipBendDisc (false); };
    // While the bend side is showing, its hover text does not depend on the temperament, so a
    // change needs no new hint.
    temperPick.onTemperamentChanged = [this]
    {
        if (! processor.discFlipped.load())
            return;
        setHint (bendDisc, bendDiscHoverText());
        showHint (bendDiscHoverText());
    };
    addChildComponent (temperPick);

    midiNote.setText ("Right-click any control to assign a MIDI controller.\nExpression starts on SPACE.",
                      juce::dontSendNotification);
    midiNote.setJustificationType (juce::Justification::centred);
    midiNote.setFont (contentText::sans (11.5f));
    midiNote.setColour (juce::Label::textColourId, mirrow::skin::current().caption);
    // The note lets the mouse through to whatever lies beneath it.
    midiNote.setInterceptsMouseClicks (false, false);
    addChildComponent (midiNote);

    autoKillButton.getProperties().set ("fontSize", 10.5f);
    setUpPageToggle (*this, monoButton, "mono", "mono",
                     "One note at a time. A new note while a key is still down slurs into it without starting the "
                     "envelope again, so a line played legato is one phrase rather than a row of separate notes.");
    setUpPageToggle (*this, mpeButton, "mpe", "mpe",
                     "MPE: each note on its own channel, so a finger can bend its own note and SLIDE moves the sound. "
                     "Turn on for a Seaboard, Linnstrument, Osmose or any MPE controller.");

    // The lists and their steppers.
    struct ListEntry
    {
        MidiList& list;
        const char* name;
        const char* caption;
        const char* paramId;
        const char* hint;
    };
    // One row per list, so the loop below can set them up alike. The null parameter id marks the
    // controller list, which gets no attachment: its choice goes through chooseControllerProfile
    // instead.
    const ListEntry entries[] = {
        { slideList, "mpeSlide", "SLIDE MOVES", "mpeSlideDest",
          "What sliding a finger up and down the key moves (CC74). In the middle it moves nothing." },
        { bendList, "mpeBend", "NOTE BEND", "mpeBend",
          "How far one note bends when its finger moves sideways. Match it to the controller; 48 is the MPE "
          "standard." },
        { pressureList, "pressureDest", "AFTERTOUCH MOVES", "pressureDest",
          "What pressing harder into a held key moves. Choose a control, then set how far with AMOUNT." },
        { wheelList, "modWheelDest", "MODWHEEL MOVES", "modWheelDest",
          "What the mod wheel moves. TREMOLO pulses the level; or choose a control, then set how far with AMOUNT." },
        { controllerList, "controllerProfile", "CONTROLLER", nullptr,
          "Your keyboard's knobs, already pointed at TORVIK. Choose yours and its filter, envelope and level knobs "
          "play these controls. none puts back the assignments you had before." },
    };

    // Items have to exist before the loop attaches the lists, as an attachment can only select an
    // id that is already there. The four bend ranges get ids 1 to 4 in the order given.
    fillDestinationList (slideList.box);
    bendList.box.addItemList ({ "12 st", "24 st", "48 st", "96 st" }, 1);
    fillDestinationList (pressureList.box);
    fillWheelList (wheelList.box);
    for (int i = 0; i < profiles::numProfiles; ++i)
        controllerList.box.addItem (profiles::name (i), i + 1);

    for (const auto& entry : entries)
    {
        auto& list = entry.list;
        list.box.setName (entry.name);
        list.box.setJustificationType (juce::Justification::centred);
        setHint (list.box, entry.hint);
        addChildComponent (list.box);
        styleCaption (list.caption, entry.caption);
        styleCaptionSize (list.caption, 10.5f);
        list.caption.setJustificationType (juce::Justification::centred);
        addChildComponent (list.caption);
        for (auto* b : { &list.previous, &list.next })
        {
            b->getProperties().set ("fontSize", 10.5f);
            addChildComponent (*b);
        }
        if (entry.paramId != nullptr)
            list.attachment = ChoiceIdAttachment::make (processor.parameters, entry.paramId, list.box);
    }

    slideList.previous.onClick = [this] { stepMpeChoice ("mpeSlideDest", -1); };
    slideList.next.onClick = [this] { stepMpeChoice ("mpeSlideDest", 1); };
    bendList.previous.onClick = [this] { stepMpeChoice ("mpeBend", -1); };
    bendList.next.onClick = [this] { stepMpeChoice ("mpeBend", 1); };
    pressureList.previous.onClick = [this] { stepDestinationParameter ("pressureDest", -1); };
    pressureList.next.onClick = [this] { stepDestinationParameter ("pressureDest", 1); };
    setHint (pressureList.previous, "The destination before this one.");
    setHint (pressureList.next, "The destination after this one.");
    // The dimming is refreshed here as well as in onChange, so it is right after a step even if
    // the list changes without sending a notification.
    wheelList.previous.onClick = [this] { stepWheelDestination (-1); updateTremoloRateDim(); };
    wheelList.next.onClick = [this] { stepWheelDestination (1); updateTremoloRateDim(); };
    wheelList.box.onChange = [this] { updateTremoloRateDim(); };
    setHint (wheelList.previous, "The destination before this one.");
    setHint (wheelList.next, "The destination after this one.");
    // Ids are one higher than profile indices. The steppers below start from the processor's
    // profile, not from the list's selection, and leave the limits to chooseControllerProfile.
    controllerList.box.onChange = [this] { chooseControllerProfile (controllerList.box.getSelectedId() - 1); };
    controllerList.previous.onClick = [this] { chooseControllerProfile (processor.getControllerProfile() - 1); };
    controllerList.next.onClick = [this] { chooseControllerProfile (processor.getControllerProfile() + 1); };
    setHint (controllerList.previous, "The keyboard before this one.");
    setHint (controllerList.next, "The keyboard after this one.");
    // onChange is already set, so a notification here would choose the profile again merely
    // because the page was built, and could rewrite the remembered default.
    controllerList.box.setSelectedId (processor.getControllerProfile() + 1, juce::dontSendNotification);

    // The knobs.
    setUpKnob (pressureAmountKnob, "pressureAmount", "AMOUNT", midi, {}, 2,
               "How far pressure moves it, and which way. Centre is off; either side of it the same lean can open a "
               "thing or close it.");
    setUpKnob (velocityCurveKnob, "velocityCurve", "CURVE", midi, {}, 2,
               "How hard you have to play. Centre is velocity straight through, which is what it always did; left "
               "makes a loud note easier to reach, right harder.");
    setUpKnob (velocityToToneKnob, "velocityToTone", "TO TONE", midi, {}, 2,
               "Velocity into the filter, so a soft note is soft rather than merely quiet.");
    setUpKnob (glideKnob, "glide", "TIME", midi, {}, 0, "How long a new note takes to arrive from the one before it.");
    setUpKnob (wheelAmountKnob, "modWheelAmount", "AMOUNT", midi, {}, 2,
               "How far the wheel moves it. On TREMOLO, how deep the pulse goes with the wheel all the way up: 0.60 "
               "dips the level by about 8 dB.");
    setUpKnob (tremoloRateKnob, "tremoloRate", "RATE", midi, {}, 1,
               "How fast the tremolo pulses. Five a second is the classic electric-piano speed.");
    for (auto* knob : { &pressureAmountKnob, &velocityCurveKnob, &velocityToToneKnob, &glideKnob, &wheelAmountKnob,
                        &tremoloRateKnob })
    {
        setFlag (*knob, onPagePanel, true);
        styleCaptionSize (knob->caption, 10.5f);
    }
    updateTremoloRateDim();

    for (auto* label : { &velocityCaption, &glideCaption })
    {
        styleCaption (*label, label == &velocityCaption ? "VELOCITY" : "GLIDE");
        styleCaptionSize (*label, 10.5f);
        addChildComponent (*label);
    }

    rememberButton.setName ("rememberController");
    // A click must not light the button by itself. updateRememberButton sets it from the stored
    // default, so a failed write does not leave it looking remembered.
    rememberButton.setClickingTogglesState (false);
    rememberButton.getProperties().set ("fontSize", 10.5f);
    rememberButton.onClick = [this] { rememberControllerClicked(); };
    setHint (rememberButton, "Remember this keyboard: every new TORVIK, and any project saved without one, opens on "
                             "it. Press again to forget it.");
    addChildComponent (rememberButton);
    updateRememberButton();

    // Each tick moves the progress towards the side asked for, with a step of 1/66 of the turn,
    // and then redraws from the new value. The target is read afresh each time, so a change of
    // mind in mid-turn takes effect on the next tick.
    discFlipTween.onTick = [this]
    {
        stepTowards (discFlipProgress, processor.discFlipped.load(), 1.0f / 66.0f, discFlipTween);
        updateDiscFlip();
        overlayTicked (discFlipTween);
    };
}

// Each call sets both pages, so entering one also hides the other, and any other section hides the
// two together. A control added to either page must join its list here or be shown elsewhere.
void SorvaneContent::showTextureAndMidiControls (int section)
{
    const auto onTexture = section == texture;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &anchorView, &temperatureKnob, &resonanceKnob, &temperatureCaption, &resonanceCaption,
             &temperatureReadout, &resonanceReadout, &tailHeading, &embersButton, &moonbounceButton,
             &pingPongButton, &moonTimeCaption, &moonTimePrevious, &moonTimeValue, &moonTimeNext, &tempLfoHeading,
             &tempLfoSyncButton, &textureTiltGhost })
        c->setVisible (onTexture);
    // Copies the visibility of innerTemperature, so that has to be settled before this method is
    // called.
    innerTiltGhost.setVisible (innerTemperature.isVisible());

    const auto onMidi = section == midi;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &midiNote, &monoButton, &mpeButton, &rememberButton, &velocityCaption, &glideCaption,
             &bendRangeSelector.caption, &bendRangeSelector.value })
        c->setVisible (onMidi);
    for (auto* list : { &slideList, &bendList, &pressureList, &wheelList, &controllerList })
        for (juce::Component* c : std::initializer_list<juce::Component*> { &list->box, &list->caption,
                                                                            &list->previous, &list->next })
            c->setVisible (onMidi);
    // The disc is not in the lists above; it gets its visibility here, from currentPage rather
    // than from the section passed in.
    updateDiscFlip();
}

juce::String SorvaneContent::bendDiscHoverText() const
{
    // Turned over, the disc lies under the temperament picker, which passes the pointer through to it.
    if (processor.discFlipped.load())
    {
        const auto* raw = processor.parameters.getRawParameterValue ("temperament");
        // The parameter's float is cut to a whole number and held between 0 and 5, so the table
        // needs at least six entries. A missing parameter reads as entry 0.
        const auto& t = temperaments[(size_t) juce::jlimit (0, 5, raw != nullptr ? (int) raw->load() : 0)];
        return juce::String (t.name) + ": " + t.description + ".";
    }
    return "How far the pitch wheel bends: click a number on the arc. Inside, the needle is your pitch wheel and the "
           "arc along the foot your mod wheel.";
}

// Starts a turn to the given side. The order matters: pictures first, then the flag, then the hint
// and the animation, which both read the flag.
void SorvaneContent::flipBendDisc (bool flipped)
{
    // The labels are pictured only when the turn starts from rest, while they are still fully
    // opaque. In mid-turn they are half faded, so the pictures already held are kept.
    if (flipped && discFlipProgress <= 0.0f)
    {
        pictureNeighbours (bendDisc.neighbourPictures, bendDisc,
                           { &bendRangeSelector.caption, &bendRangeSelector.value }, false);
        focusVeil.snapshot = {};
    }

    processor.discFlipped.exchange (flipped);
    setHint (bendDisc, bendDiscHoverText());
    animateOrSnap (discFlipTween, discFlipProgress, processor.discFlipped, currentPage == midi, temperPick,
                   [this] { updateDiscFlip(); });
}

// Works from the current state alone and can be called at any time. Away from this page the amount
// is 0, which puts the disc back to its front and the labels back to full opacity.
void SorvaneContent::updateDiscFlip()
{
    const auto onPage = currentPage == midi;
    bendDisc.setVisible (onPage);

    // The disc turns over carrying the pictures of the bend-range labels, which fade where they stand. The pictures
    // go once the disc is back at rest with no flip asked for.
    const auto amount = onPage ? geometry::smoothstep (discFlipProgress) : 0.0f;
    // Repaints only when the amount has changed, since page changes and layouts come through here
    // too.
    if (bendDisc.flipAmount != amount)
    {
        bendDisc.flipAmount = amount;
        bendDisc.repaint();
    }
    // The flag is part of the test because a turn begins at progress 0: without it the pictures
    // just taken would be dropped before the disc had moved.
    if (amount <= 0.0f && ! capturing && ! processor.discFlipped.load())
        bendDisc.neighbourPictures.clear();
    // The labels fade out as the disc turns: at an amount of 0.25 they stand at 0.75 opacity.
    for (auto* label : { &bendRangeSelector.caption, &bendRangeSelector.value })
        label->setAlpha (1.0f - amount);

    // The disc grows until it is a little taller than the target.
    const auto target = discFlipTarget;
    // A disc 264 high with a target 528 high gives 1.02 * 528 / 264 = 2.04. The outer max keeps a
    // low target from shrinking the disc, and the size tests avoid a division by zero before the
    // first layout.
    const auto zoom = bendDisc.getWidth() > 0 && bendDisc.getHeight() > 0 && target.getWidth() > 0
                              && target.getHeight() > 0
                          ? std::max (1.0f, 1.02f * (float) target.getHeight() / (float) bendDisc.getHeight())
                          : 1.0f;
    zoomFlip (discFlipProgress, onPage, zoom, bendDisc, temperPick, target, [this] { updateDiscFlip(); });
}

// Positions are fixed numbers in the content's coordinates. The band g, 104 high, lies in the
// middle of a0 from y 277 to 381, so the upper part u ends at 389 and is 243 high. The disc is
// centred in it at (700, 267) and reaches slightly past it above and below.
void SorvaneContent::layOutMidiPage()
{
    const auto a0 = juce::Rectangle<int> (92, 146, 1216, 366);
    const auto g = a0.withSizeKeepingCentre (1216, 104);
    const auto u = a0.withBottom (g.getBottom() + 8);

    const auto disc = juce::Rectangle<int> (264, 264).withCentre (u.getCentre());
    // The transforms of an earlier turn are cleared before the bounds are set; updateDiscFlip
    // applies the current one afterwards.
    bendDisc.setTransform ({});
    temperPick.setTransform ({});
    bendDisc.setBounds (disc);
    temperPick.setBounds (disc);
    // The target depends on orbitView, which must have its bounds by now, and it has to be set
    // before updateDiscFlip reads it for the zoom.
    discFlipTarget = a0.withBottom (orbitView.getBottom() - 8);
    updateDiscFlip();

    // The selector itself takes no room: its caption and value are placed one by one on the disc
    // and raised above it.
    bendRangeSelector.setBounds ({});
    const auto dc = disc.getCentre();
    bendRangeSelector.caption.setJustificationType (juce::Justification::centred);
    bendRangeSelector.value.setJustificationType (juce::Justification::centred);
    bendRangeSelector.caption.setBounds (dc.x - 60, dc.y + 14, 120, 14);
    bendRangeSelector.value.setBounds (dc.x - 60, dc.y + 29, 120, 18);
    bendRangeSelector.caption.toFront (false);
    bendRangeSelector.value.toFront (false);

    // Centred between the left edge of the area and the disc: (568 + 92) / 2 - 75 puts the left
    // edge at 255.
    autoKillButton.setBounds ((disc.getX() + u.getX()) / 2 - 75, dc.y - 17, 150, 34);

    // The middle of the space to the right of the disc, (832 + 1308) / 2 = 1070, on which the
    // controls on that side are lined up.
    const auto hx = (disc.getRight() + u.getRight()) / 2;
    // The shift of 23 is half of the 8 gap and 38 button added on the right, so chooser and
    // remember button together, 917 to 1223, are centred on 1070.
    auto q = juce::Rectangle<int> (260, 26).withCentre ({ hx - 23, dc.y });
    rememberButton.setBounds (q.getRight() + 8, q.getY(), 38, q.getHeight());
    controllerList.caption.setBounds (q.getX(), q.getY() - 20, q.getWidth(), 14);
    // removeFromLeft and removeFromRight cut pieces off q, so the button and caption, which need
    // its full width, are placed before this. The list gets what remains, 260 - 56 = 204.
    controllerList.previous.setBounds (q.removeFromLeft (24));
    q.removeFromLeft (4);
    controllerList.next.setBounds (q.removeFromRight (24));
    q.removeFromRight (4);
    controllerList.box.setBounds (q);

    midiNote.setBounds (hx - 170, dc.y + 22, 340, 40);

    // A captioned chooser: caption above, "<" list ">" in a row.
    auto chooserRow = [] (MidiList& list, int x, int y, int width)
    {
        list.caption.setBounds (x, y - 22, width + 56, 14);
        list.previous.setBounds (x, y, 24, 26);
        list.box.setBounds (x + 28, y, width, 26);
        list.next.setBounds (x + 28 + width + 4, y, 24, 26);
    };
    // The 74 leaves room for midiNote and the captions 22 above the row. Toggle and choosers then
    // run from 858 to 1282 with gaps of 22, again centred on 1070.
    const auto y = controllerList.box.getBottom() + 74;
    mpeButton.setBounds (hx - 212, y, 64, 26);
    chooserRow (slideList, hx - 126, y, 120);
    chooserRow (bendList, hx + 72, y, 84);

    // The bottom row of four groups.
    const auto w = u.withTop (g.getBottom() + 22).withHeight (96);
    // 956 is the sum of the four group widths used below, 284 + 360 + 152 + 160, and must change
    // with them. The gap is (1216 - 956) / 3 = 86 after rounding down, so the last group ends 2
    // short of the right edge.
    const auto gap = (w.getWidth() - 956) / 3;
    auto smallKnob = [] (Knob& knob, int x, int top)
    { placement::smallKnob (knob.slider, knob.caption, knob.value, x, top); };
    // The row is 24 + 4 + 144 + 4 + 24 = 200 wide, which leaves 8 before the knob that the callers
    // place at x + 208.
    auto destinationRow = [] (MidiList& list, int x, int middle)
    {
        list.previous.setBounds (x, middle - 13, 24, 26);
        list.box.setBounds (x + 28, middle - 13, 144, 26);
        list.next.setBounds (x + 176, middle - 13, 24, 26);
    };

    auto x = w.getX();
    pressureList.caption.setBounds (x, w.getY(), 284, 14);
    destinationRow (pressureList, x, w.getY() + 50);
    smallKnob (pressureAmountKnob, x + 208, w.getY() + 20);

    x += 284 + gap;
    wheelList.caption.setBounds (x, w.getY(), 360, 14);
    destinationRow (wheelList, x, w.getY() + 50);
    smallKnob (wheelAmountKnob, x + 208, w.getY() + 20);
    // Knobs in a group stand 76 apart: 208 + 76 = 284, and another 76 fills the group's width of
    // 360.
    smallKnob (tremoloRateKnob, x + 284, w.getY() + 20);

    x += 360 + gap;
    velocityCaption.setBounds (x, w.getY(), 152, 14);
    smallKnob (velocityCurveKnob, x, w.getY() + 20);
    smallKnob (velocityToToneKnob, x + 76, w.getY() + 20);

    x += 152 + gap;
    glideCaption.setBounds (x, w.getY(), 160, 14);
    smallKnob (glideKnob, x, w.getY() + 20);
    monoButton.setBounds (x + 86, w.getY() + 37, 74, 26);
    // Reads the button's bounds, so it has to follow the line that sets them. A margin of 5 makes
    // the glow 84 by 36.
    placeGlow (glow (11), monoButton, 5);
}

// The rate matters only while the wheel moves the tremolo, which is id 2 in the wheel list. For
// other choices the knob and its texts are dimmed, but the knob is not disabled and can still be
// set.
void SorvaneContent::updateTremoloRateDim()
{
    const auto alpha = wheelList.box.getSelectedId() == 2 ? 1.0f : 0.35f;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &tremoloRateKnob.slider,
                                                                        &tremoloRateKnob.caption,
                                                                        &tremoloRateKnob.value })
        if (! juce::approximatelyEqual (c->getAlpha(), alpha))
            c->setAlpha (alpha);
}
} // namespace sorvane
