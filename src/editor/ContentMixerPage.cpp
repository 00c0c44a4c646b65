// The OSC MIXER page: its controls, their places (at rest and while the mixer or a source panel is forward), the
// source meters and the RETROGRADE caption.

#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/ContentValues.h"
#include "editor/EditorGeometry.h"
#include "editor/MeterLevels.h"
#include "editor/PlacementRules.h"
#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/ValueTexts.h"

#include <cmath>

namespace sorvane
{
namespace
{
// One row per source. The caption names it on its frame, fader and hints, levelId is the parameter
// shared by its mixer arm and its fader, and muteId is a separate switch, so muting leaves the
// level where it was.
struct SourceEntry
{
    const char* caption;
    const char* levelId;
    const char* muteId;
};

// Row order is the source number less one. The arms, level faders, mute buttons, title and bead
// targets and the readout levels in updateSourceMeters are indexed the same way, so a row moved
// here has to be moved in all of those too.
const std::array<SourceEntry, 4> sourceEntries { {
    { "WAVES", "waveLevel", "muteWave" },
    { "BINARY STAR", "pair", "mutePair" },
    { "CAPTURE", "sampleLevel", "muteFile" },
    { "SOLAR WIND", "crackle", "muteNoise" },
} };

/** Index into the frames array (construction order CAPTURE, SOLAR WIND, WAVES, BINARY STAR) of source s: sources 1
    to 3 have their own frame; any other value gives the fourth's. */
size_t frameSlot (int source) noexcept
{
    // Sources 1, 2, 3, 4 live in slots 2, 3, 0, 1. This is the inverse of the order table in
    // buildMixerPage, which puts sources 3, 4, 1, 2 into slots 0 to 3: source 3 goes to slot 0,
    // and slot 0 is captioned for source 3. Change both tables together, or frames get another
    // source's caption.
    static constexpr size_t slots[] = { 2, 3, 0, 1 };
    return slots[(size_t) (source >= 1 && source <= 3 ? source : 4) - 1];
}

/** Column knob: caption on top, a 58-pixel knob centred under it, the value label below. */
void columnKnob (SorvaneContent::Knob& knob, juce::Rectangle<int> c)
{
    // Heights are handed out from the top: 14 for the caption, up to 58 for the knob, and what is
    // left, at most 18, for the value. A 92-pixel column gives 14, 58 and 18 with 2 over; an
    // 86-pixel one leaves the value 14.
    const auto captionHeight = std::min (c.getHeight(), 14);
    knob.caption.setBounds (c.getX(), c.getY(), c.getWidth(), captionHeight);
    auto rest = c.withTrimmedTop (captionHeight);
    const auto room = std::min (rest.getHeight(), 58);
    // The knob keeps its 58 pixels even in a column that is too small: the offset then turns
    // negative and it overhangs evenly on both sides. In a 74-pixel column it starts 8 pixels in.
    knob.slider.setBounds (c.getX() + (c.getWidth() - 58) / 2, rest.getY() + (room - 58) / 2, 58, 58);
    knob.slider.getProperties().set ("capRadius", 19);
    knob.slider.getProperties().set ("collarRadius", 21);
    knob.slider.getProperties().set ("arcRadius", 28);
    rest.removeFromTop (room);
    knob.value.setBounds (c.getX(), rest.getY(), c.getWidth(), std::min (rest.getHeight(), 18));
}

/** Wide-caption knob: a caption wider than its 48-pixel knob, the value label below. */
void wideCaptionKnob (SorvaneContent::Knob& knob, juce::Rectangle<int> c)
{
    const auto captionHeight = std::min (c.getHeight(), 14);
    // The caption reaches 6 pixels past the column on either side and the value label 8, so a
    // 54-pixel column carries a 66-pixel caption and a 70-pixel value. Neighbouring columns stand
    // 1 pixel apart, so these label bounds overlap by design of the numbers; widen them with that
    // in mind.
    knob.caption.setBounds (c.getX() - 6, c.getY(), std::max (c.getWidth() + 12, 0), captionHeight);
    auto rest = c.withTrimmedTop (captionHeight);
    const auto room = std::min (rest.getHeight(), 48);
    knob.slider.setBounds (c.getX() + (c.getWidth() - 48) / 2, rest.getY() + (room - 48) / 2, 48, 48);
    knob.slider.getProperties().set ("capRadius", 15);
    knob.slider.getProperties().set ("collarRadius", 17);
    knob.slider.getProperties().set ("arcRadius", 23);
    rest.removeFromTop (room);
    knob.value.setBounds (c.getX() - 8, rest.getY(), std::max (c.getWidth() + 16, 0), std::min (rest.getHeight(), 18));
}

// Number of entries of a choice parameter, used as the limit of the stepper buttons. An unknown id
// gives a null parameter, which the cast passes on as null, so that case and a parameter of
// another kind both end in 1, a list with a single entry.
int choiceCount (SorvaneProcessor& processor, const char* id)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id)))
        return choice->choices.size();
    return 1;
}

using contentValues::raw;
using contentValues::setTextIfDifferent;
} // namespace

const char* SorvaneContent::sourceCaption (int source) noexcept
{
    // Numbers outside 1 to 4 are clamped to the nearest source, so 0 reads as WAVES and 7 as SOLAR
    // WIND. groupFrame differs for low numbers: there 0 gives the frame of source 4. Callers
    // should pass 1 to 4 and not lean on either fallback.
    return sourceEntries[(size_t) juce::jlimit (1, 4, source) - 1].caption;
}

const char* SorvaneContent::sourceLevelId (int source) noexcept
{
    return sourceEntries[(size_t) juce::jlimit (1, 4, source) - 1].levelId;
}

const char* SorvaneContent::sourceMuteId (int source) noexcept
{
    return sourceEntries[(size_t) juce::jlimit (1, 4, source) - 1].muteId;
}

SorvaneContent::GroupFrame& SorvaneContent::groupFrame (int source) noexcept
{
    return groupFrames[frameSlot (source)];
}

//======================================================================================================================
void SorvaneContent::buildMixerPage()
{
    // The frames first, so that they lie under the panels' controls; they take no clicks.
    for (int slot = 0; slot < 4; ++slot)
    {
        // The source shown in each slot, the inverse of the slots table in frameSlot. The caption
        // has to be set through this table because the array is walked by slot here, while the
        // rest of the page asks for frames by source number.
        static constexpr int order[] = { 3, 4, 1, 2 };
        auto& f = groupFrames[(size_t) slot];
        f.caption = sourceCaption (order[slot]);
        f.setInterceptsMouseClicks (false, false);
        addChildComponent (f);
        f.toBack();
    }
    // The two right-hand panels are mirrored. The flag moves the title target, the bead and the
    // mute button to the other side of the frame, so it has to be set before the first layout
    // reads it.
    groupFrame (2).captionRight = true;
    groupFrame (4).captionRight = true;

    // WAVES and BINARY STAR.
    setUpKnob (pitchKnob, "pitch", "PITCH", oscMixer, {}, 2,
               "The oscillators' pitch. Drag for whole semitones; hold SHIFT for cents, to put it in tune with a take. "
               "BINARY STAR moves with it, keeping its interval.");
    // Whole semitones unless shift is held; a double click, or a click with alt, puts it back in tune.
    pitchKnob.slider.step = 1.0;
    pitchKnob.slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    setUpKnob (spreadKnob, "detune", "SPREAD", oscMixer, {}, 1,
               "The two oscillators pulled apart, half a step each way, so they thicken without the pitch drifting. A "
               "few cents is thickness; thirty is a slow waver.");
    setUpKnob (frameKnob, "frame", "FRAME", oscMixer, {}, 2,
               "Where in the wave both oscillators read + where the SKY puts it. Down = brighter, up = darker");
    setUpKnob (pairKnob, "pair", "PAIR", oscMixer, {}, 2,
               "How much of the second oscillator you hear. At zero it is a single oscillator, with no doubling.");
    // PAIR, like the two LEVEL knobs of CAPTURE and SOLAR WIND, is set up in full but hidden by
    // showMixerPage, since the arms and faders work the same parameters.
    pairKnob.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    setUpKnob (wanderKnob, "wander", "WANDER", oscMixer, {}, 2, "How far each voice wanders in pitch, on its own path.");
    setUpKnob (widthKnob, "width", "WIDTH", oscMixer, {}, 2, "How far apart the voices are placed across the image.");
    setUpKnob (bodyKnob, "body", "BODY", oscMixer, {}, 2,
               "Like a cello's wood - fixed, so resonances do not follow the note");

    // CAPTURE.
    setUpKnob (takeLevelKnob, "sampleLevel", "LEVEL", oscMixer, {}, 2,
               "How much of your own recording is in the sound, alongside the oscillators. Drop an audio file on the "
               "window, or press LOAD to find one.");
    setUpKnob (noteKnob, "sampleRoot", "NOTE", oscMixer, {}, 0,
               "The key that plays your take exactly as recorded. Play this note and you hear the file at its own "
               "speed and pitch. Hey its a sampler");
    setUpKnob (tuneKnob, "sampleTune", "TUNE", oscMixer, {}, 2,
               "The take moved up or down in semitones. Up is up - this is the one here that goes the way your hand "
               "expects.");
    setUpKnob (grainKnob, "grainMs", "GRAIN", oscMixer, {}, 0,
               "How long a grain of your take is. Short reads rougher; long carries more of the vowel and smears a "
               "pitch that moves.");

    // SOLAR WIND.
    setUpKnob (windLevelKnob, "crackle", "LEVEL", oscMixer, {}, 2, "How much noise/breath.");
    setUpKnob (windToneKnob, "whispTone", "TONE", oscMixer, {}, 2, "Dark / light noise");
    setUpKnob (windReleaseKnob, "whispRelease", "RELEASE", oscMixer, {}, 2, "The release of the noise osc");
    setUpKnob (windDensityKnob, "whispDensity", "DENSITY", oscMixer, {}, 2, "How many a second.");

    for (auto* knob : { &pitchKnob, &spreadKnob, &frameKnob, &pairKnob, &wanderKnob, &widthKnob, &bodyKnob,
                        &takeLevelKnob, &noteKnob, &tuneKnob, &grainKnob, &windLevelKnob, &windToneKnob,
                        &windReleaseKnob, &windDensityKnob })
    {
        // learnableControls keeps plain pointers to these members, so it may not be used after the
        // knobs are gone. A new knob on this page has to join this list as well as get its
        // setUpKnob call.
        setFlag (*knob, onPagePanel, true);
        learnableControls.push_back (knob);
    }

    // EVA, the walk over the waves.
    const auto toggle = [this] (juce::TextButton& button, const char* paramId, std::unique_ptr<ButtonAttachment>& to,
                                double fontSize, const juce::String& hint)
    {
        // The button has to flip its own state on a click, because the attachment writes that
        // state to the parameter. Without this line a click would write back the state the button
        // already had. The attachment is made last and brings the button to the parameter's
        // present value.
        button.setClickingTogglesState (true);
        button.getProperties().set ("fontSize", fontSize);
        setHint (button, hint);
        addChildComponent (button);
        to = std::make_unique<ButtonAttachment> (processor.parameters, paramId, button);
    };

    evaButton.setName ("transit");
    evaButton.getProperties().set ("onScreen", true);
    toggle (evaButton, "transit", evaAttachment, 10.5,
            "Double-click on the waveforms you want to traverse on an EVA; a mini wave sequencer. Good for an "
            "evolving sound.");
    // JUCE tells a button's listeners about a click before it calls onClick, so the attachment has
    // already stored the new state in the parameter when this runs. The same holds for the SYNC
    // button below.
    evaButton.onClick = [this] { seedTransitSet(); };
    evaSyncButton.setName ("transitSync");
    evaSyncButton.getProperties().set ("onScreen", true);
    toggle (evaSyncButton, "transitSync", evaSyncAttachment, 10.5,
            juce::String::fromUTF8 ("EVA is Sync\xe2\x80\x99""d to your DAW"));
    evaSyncButton.onClick = [this] { updateTransitCaption(); };

    evaShorter.setName ("transitShorter");
    evaShorter.getProperties().set ("fontSize", 10.5);
    evaShorter.onClick = [this] { stepTransitTime (-1); };
    setHint (evaShorter, "Less time per wave.");
    addChildComponent (evaShorter);
    evaLonger.setName ("transitLonger");
    evaLonger.getProperties().set ("fontSize", 10.5);
    evaLonger.onClick = [this] { stepTransitTime (1); };
    setHint (evaLonger, "More time per wave.");
    addChildComponent (evaLonger);
    evaTimeValue.getProperties().set ("fontSize", 10.5);
    setHint (evaTimeValue, "How long the EVA stays on each wave. Click for the list: seconds, or bars of your song.");

    styleCaption (transitCaption, "TRANSIT");
    styleCaptionSize (transitCaption, 10.5f);
    // The caption's slot is as wide as its tracked text: no side borders, or the text would be squeezed.
    transitCaption.setBorderSize ({ 1, 0, 1, 0 });
    addChildComponent (transitCaption);

    waveSelector.bind ([this] (int i)
                       {
                           // transitSet is a bit mask with one bit for each of the nine waves: a
                           // value of 5 has bits 0 and 2 set, so waves 0 and 2 belong to the walk.
                           // The range test stands before the shift because shifting by a negative
                           // count is undefined.
                           const auto set = (int) raw (processor, "transitSet");
                           return i >= 0 && i < 9 && ((set >> i) & 1) != 0;
                       },
                       [this] { return currentTransitWave(); },
                       [this] (int i) { toggleTransitWave (i); });

    // The mixer and its sources.
    radialMixer.setComponentID ("sourceMixer");
    radialMixer.bind (&processor);
    for (int s = 1; s <= sourceCount; ++s)
    {
        // The arms are filled in source order, so arm index plus one is the source number. The
        // angles put WAVES at 225, BINARY STAR at 315, CAPTURE at 135 and SOLAR WIND at 45
        // degrees. The first two share colour role 0, and only the fourth is marked as follower.
        auto& arm = radialMixer.arms[(size_t) s - 1];
        static constexpr float angles[] = { 225.0f, 315.0f, 135.0f, 45.0f };
        static constexpr int roles[] = { 0, 0, 1, 2 };
        arm.paramID = sourceLevelId (s);
        arm.label = sourceCaption (s);
        arm.angle = angles[s - 1];
        arm.colourRole = roles[s - 1];
        arm.follower = s == 4;
        // paramID has to be set before this lookup. The level is the normalised value from 0 to 1,
        // the same form updateSourceMeters compares with later, so the first pass finds no
        // difference unless the parameter has moved since.
        if (auto* parameter = processor.parameters.getParameter (arm.paramID))
            arm.level = parameter->getValue();
    }
    radialMixer.onArmValue = [this] (int arm, float value) { setArmValue (arm, value); };
    radialMixer.onArmGesture = [this] (int arm, bool begin) { setArmGesture (arm, begin); };
    // The button turns the current flag round, while Escape below always asks for off and so can't
    // raise the mixer by mistake. Bringing the mixer forward makes setMixerFocus drop a raised
    // source panel first, as the two share one veil.
    radialMixer.onRingButton = [this] { setMixerFocus (! processor.mixerFocus.load(), true); };
    radialMixer.onEscape = [this] { setMixerFocus (false, true); };
    radialMixer.onRimHover = [this] (bool on)
    {
        showHint (on ? juce::String ("Click the circle's circumference to turn the waveform on or off. It is the "
                                     "confluence of all four oscillators. Double-click it to bring the mixer forward, "
                                     "and again to send it back.")
                     : hintFor (radialMixer));
    };
    radialMixer.onRingButtonHover = [this] (bool on)
    {
        showHint (! on ? hintFor (radialMixer)
                       : processor.mixerFocus.load() ? juce::String ("Click to send the mixer back.")
                                                     : juce::String ("Click to bring the mixer forward."));
    };
    setHint (radialMixer, "Joystick inspired mixer. Drag an arm out from the middle; the middle is off. SOLAR WIND "
                          "follows the other three, so it has nothing to work on when they are down.");
    addChildComponent (radialMixer);

    // The Horizon keeps plain pointers to the mixer and the knob and does not own them. They have
    // to stay alive as long as it may paint or follow them.
    horizon.mixer = &radialMixer;
    horizon.knob = &retrogradeKnob;
    addChildComponent (horizon);

    ghostRim.setInterceptsMouseClicks (false, false);
    addChildComponent (ghostRim);

    // sendBack handles a raised panel and a raised mixer alike, so the veil needn't know which of
    // them it lies under. The veil has to want the keyboard focus, or the focus that
    // setMixerFocus, setQuadFocus and captureBackdrop try to give it would not stay with it.
    focusVeil.onDismiss = [this] { sendBack(); };
    focusVeil.setWantsKeyboardFocus (true);
    addChildComponent (focusVeil);

    for (int s = 1; s <= sourceCount; ++s)
    {
        const juce::String caption = sourceCaption (s);
        auto& title = titleTargets[(size_t) s - 1];
        // s is captured by value because the callback outlives the loop. toggleQuadFocus compares
        // it with the raised panel: with 2 forward, a double-click on title 2 asks for 0 and sends
        // it back, while one on title 3 switches to panel 3.
        title.onDoubleClick = [this, s] (const juce::MouseEvent&) { toggleQuadFocus (s); };
        setHint (title, "Double-click " + caption + " to bring it forward, larger. Double-click again, press Escape "
                                                    "or click outside it to put it back.");
        addChildComponent (title);

        auto& bead = beadTargets[(size_t) s - 1];
        bead.frame = &groupFrame (s);
        groupFrame (s).beadShown = true;
        bead.onClick = [this, s] (const juce::MouseEvent&) { toggleQuadFocus (s); };
        bead.onHover = [this, s] (bool on)
        {
            auto& f = groupFrame (s);
            // Hover is acted on just when it changes, which keeps repeated reports from repainting
            // the bead and the veil again and again.
            if (f.beadLit != on)
            {
                f.beadLit = on;
                beadTargets[(size_t) s - 1].repaint();
                // The veil draws the bead of the panel it raises (or is putting back), and only that one.
                if (s == focusedQuad && quadFocusProgress > 0.0f)
                {
                    focusVeil.beadLit = on;
                    focusVeil.repaint();
                }
            }
        };
        setHint (bead, "Click to bring " + caption + " forward, larger. Click again, press Escape or click outside it "
                                                     "to put it back.");
        addChildComponent (bead);

        auto& fader = levelFaders[(size_t) s - 1];
        fader.setTitle (caption + " level");
        fader.setComponentID ("quadFader");
        // The fader and the mixer arm work one parameter. Moving the fader changes the parameter
        // through this attachment, and the arm follows when updateSourceMeters next compares its
        // level. The fader stays hidden until layOutQuadFocus raises its panel.
        levelFaderAttachments[(size_t) s - 1] = SliderAttachment::make (processor.parameters, sourceLevelId (s), fader);
        setHint (fader, "How loud " + caption + " is. The same level as its arm on the mixer.");
        addChildComponent (fader);

        auto& mute = muteButtons[(size_t) s - 1];
        mute.setButtonText ("M");
        mute.setClickingTogglesState (true);
        muteAttachments[(size_t) s - 1] = std::make_unique<ButtonAttachment> (processor.parameters, sourceMuteId (s),
                                                                              mute);
        setHint (mute, "Silence " + caption + " without moving its arm. It comes back where you left it.");
        addChildComponent (mute);
    }

    // The take (CAPTURE).
    loadButton.getProperties().set ("fontSize", 13);
    setHint (loadButton, "Load on up - the silence at each end is trimmed off and the steadiest part becomes the "
                         "sound.");
    loadButton.onClick = [this] { chooseTakeFile(); };
    addChildComponent (loadButton);
    clearButton.getProperties().set ("fontSize", 13);
    setHint (clearButton, "Clear what was loaded or frozen");
    clearButton.onClick = [this]
    {
        processor.clearTake();
        updateTakeStatus();
    };
    addChildComponent (clearButton);

    toggle (boostButton, "fileBoost", boostAttachment, 13, juce::String::fromUTF8 ("A boost of 8dB - you\xe2\x80\x99re welcome."));
    toggle (retrigButton, "fileRetrig", retrigAttachment, 13,
            "One note at a time for the take. A new note fades it out of whatever was still sounding.");
    airlockButton.setName ("airlock");
    toggle (airlockButton, "airlock", airlockAttachment, 13,
            "The take loops on its own, sealed from the keys - like a loop machine. Play the oscillators over it. KILL "
            "ends it.");
    fileSyncButton.setName ("fileSync");
    toggle (fileSyncButton, "fileSync", fileSyncAttachment, 13,
            juce::String::fromUTF8 ("Sync\xe2\x80\x99""d to your song's tempo."));

    // The count is read once and captured by value, as the list of a choice parameter is fixed
    // when it is made. The steppers then move the index by one entry either way, not by one bar:
    // the entries stand for 2, 4, 6, 8, 12 and 16 bars in tickMixerPage.
    const auto fileBarsCount = choiceCount (processor, "fileBars");
    fileShorter.onClick = [this, fileBarsCount] { stepIndexClamped ("fileBars", -1, fileBarsCount); };
    fileLonger.onClick = [this, fileBarsCount] { stepIndexClamped ("fileBars", 1, fileBarsCount); };
    setHint (fileShorter, "A shorter loop.");
    setHint (fileLonger, "A longer loop.");
    addChildComponent (fileShorter);
    addChildComponent (fileLonger);

    loopLength.setJustificationType (juce::Justification::centred);
    loopLength.setFont (contentText::mono (11.0f));
    loopLength.setBorderSize ({ 1, 0, 1, 0 });
    loopLength.setInterceptsMouseClicks (false, false);
    addChildComponent (loopLength);

    takeStrip.setComponentID ("takeStrip");
    takeStrip.setName ("take strip");
    // The processor gets the new range first and the status text is refreshed after it, so the
    // text can describe the range now in force. The double-click and the CLEAR button keep the
    // same order.
    takeStrip.onSpanChanged = [this] (int start, int length)
    {
        processor.setTakeRange (start, length);
        updateTakeStatus();
    };
    takeStrip.onDoubleClick = [this]
    {
        processor.retrimTake();
        updateTakeStatus();
    };
    setHint (takeStrip, "The whole take and a selection. Drag either end to refine, slide and scroll to zoom in/out. "
                        "Double click to let TORVIK pick the steadiest stretch again.");
    addChildComponent (takeStrip);

    takeStatus.setJustificationType (juce::Justification::centredLeft);
    takeStatus.setFont (contentText::mono (11.0f));
    takeStatus.setInterceptsMouseClicks (false, false);
    addChildComponent (takeStatus);

    // SOLAR WIND's sync and caption.
    toggle (windSyncButton, "whispSync", windSyncAttachment, 10.5, "Let the SKY determine the character");
    styleCaption (windCaption, "SOLAR WIND");
    windCaption.setJustificationType (juce::Justification::centred);
    addChildComponent (windCaption);

    // RETROGRADE in the mixer's hub.
    retrogradeKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    retrogradeKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    retrogradeKnob.setName ("RETROGRADE");
    // The content also gets this knob's mouse events, besides the knob itself. The false leaves
    // out events of components nested inside the knob.
    retrogradeKnob.addMouseListener (this, false);
    addChildComponent (retrogradeKnob);
    retrogradeAttachment = SliderAttachment::make (processor.parameters, "retrograde", retrogradeKnob);
    setHint (retrogradeKnob, "RETROGRADE - the four sources backwards to a degree you can select - i.e. number of "
                             "bars. Click it to hear ONLY the reverse");

    styleCaption (retrogradeCaption, "RETROGRADE");
    retrogradeCaption.setJustificationType (juce::Justification::centred);
    addChildComponent (retrogradeCaption);
    for (auto* label : { &retrogradeValue, &barsValue })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addChildComponent (*label);
    }
    retrogradeValue.setFont (contentText::sans (13.0f));
    barsValue.setFont (contentText::mono (11.0f));

    const auto retroBarsCount = choiceCount (processor, "retroBars");
    barsShorter.onClick = [this, retroBarsCount] { stepIndexClamped ("retroBars", -1, retroBarsCount); };
    barsLonger.onClick = [this, retroBarsCount] { stepIndexClamped ("retroBars", 1, retroBarsCount); };
    setHint (barsShorter, "A shorter capture. Half a bar is a stutter.");
    setHint (barsLonger, "A longer one. The reverse arrives a whole capture late, so four bars is eight seconds before "
                         "anything comes back.");
    addChildComponent (barsShorter);
    addChildComponent (barsLonger);
    retrogradeSoloAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "retrogradeSolo",
                                                                   retrogradeSolo);
    addChildComponent (retrogradeSolo);

    // The two focus animations step every 16 ms while they run.
    mixerFocusTween.onTick = [this] { tickMixerFocus(); };
    quadFocusTween.onTick = [this] { tickQuadFocus(); };
}

//======================================================================================================================
void SorvaneContent::showMixerPage (int section)
{
    // Decides what is visible for the chosen section, and lays nothing out. On the mixer page it
    // finishes by refreshing the captions and meters, so the page doesn't open with values from
    // before it was hidden.
    const auto onMixer = section == oscMixer;

    // The arms stand in for PAIR and the CAPTURE and SOLAR WIND levels.
    for (auto* knob : { &pairKnob, &takeLevelKnob, &windLevelKnob })
    {
        knob->slider.setVisible (false);
        knob->caption.setVisible (false);
        knob->value.setVisible (false);
    }

    // The title and bead targets and the level faders are left out of this list on purpose:
    // layOutMixerPage shows the targets and layOutQuadFocus shows the one fader of the raised
    // panel. Only their hiding is done here, further down.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &radialMixer, &horizon, &retrogradeKnob, &retrogradeCaption, &retrogradeValue, &barsShorter,
             &barsLonger, &barsValue, &muteButtons[0], &muteButtons[1], &muteButtons[2], &muteButtons[3],
             &evaButton, &evaSyncButton, &evaShorter, &evaLonger, &evaTimeValue, &transitCaption, &loadButton,
             &boostButton, &retrigButton, &airlockButton, &windSyncButton, &takeStrip, &fileSyncButton, &fileShorter,
             &fileLonger, &loopLength })
        c->setVisible (onMixer);
    for (auto& f : groupFrames)
        f.setVisible (onMixer);
    // Hidden in either case. The ghost rim may come back at once: updateRetrogradeCaption, called
    // below, shows it again while the RETROGRADE knob is idle on this page. Hiding it after that
    // call would lose it until the next refresh.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &takeStatus, &windCaption, &retrogradeSolo,
                                                                        &ghostRim })
        c->setVisible (false);
    clearButton.setVisible (onMixer && processor.currentTake() != nullptr);

    if (! onMixer)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            titleTargets[i].setVisible (false);
            beadTargets[i].setVisible (false);
            levelFaders[i].setVisible (false);
        }
        // Leaving the page takes the veil and the mixer's raised look away but leaves the progress
        // values and the processor's flags alone. On return, layOutMixerPage works both levels out
        // again from the progress, so a raised mixer is still raised.
        focusVeil.level = 0.0f;
        radialMixer.focus = 0.0f;
        focusVeil.setVisible (false);
    }
    else
    {
        focusVeil.setVisible (mixerFocusProgress > 0.0f || quadFocusProgress > 0.0f);
        updateRetrogradeCaption();
        updateSourceMeters();
    }
}

//======================================================================================================================
void SorvaneContent::layOutMixerPage()
{
    // m sets the mixer's size and centre, and the larger of m and q the veil's strength. Q is the
    // source whose panel is laid out in its raised form, or 0. It hangs on the progress because
    // setQuadFocus leaves focusedQuad as it was when sending back, so the panel keeps that form
    // until the animation has run out.
    const auto m = mixerFlipEase();
    const auto q = pageFlipEase();
    const auto Q = quadFocusProgress > 0.0f ? focusedQuad : 0;

    // 1-2: the page area, the bottom strip, the top band and the four frames.
    auto A = juce::Rectangle<int> (92, 146, 1216, 366);
    // Each removal shrinks the rectangle it is called on, so the order matters. The bottom strip
    // takes 46 and leaves 320; the top band takes 44 percent of that, 140, and leaves 180. Split
    // at x 744 and reduced, WAVES becomes 100, 148, 636 by 136 and SOLAR WIND 752, 288, 548 by
    // 176.
    const auto B = A.removeFromBottom (46);
    auto T = A.removeFromTop (A.getHeight() * 44 / 100);
    groupFrame (1).setBounds (T.removeFromLeft (744 - T.getX()).reduced (8, 2));
    groupFrame (2).setBounds (T.reduced (8, 2));
    groupFrame (3).setBounds (A.removeFromLeft (744 - A.getX()).reduced (8, 2));
    groupFrame (4).setBounds (A.reduced (8, 2));

    // 3: the mixer's size and centre, from rest to forward.
    radialMixer.focus = m;
    // The same area as the four frames together, without the bottom strip. It is written out again
    // because A and T have been cut up by now. Keep its numbers in step with the rectangle at the
    // top.
    const auto P = juce::Rectangle<int> (92, 146, 1216, 320);
    // Forward, the disc, taken as 0.78 of the mixer's bounds, fills 90 percent of the height: 320
    // * 0.9 / 0.78 rounds to 369. D therefore runs from 268 at rest to 369, and the inner maximum
    // keeps the raised mixer from ever being smaller than the resting one.
    const auto d = std::min (P.getWidth(), juce::roundToInt (P.getHeight() * 0.9 / 0.78));
    const auto D = juce::roundToInt ((float) (std::max (d, 268) - 268) * m + 268.0f);
    // At rest the centre sits on the seam between the left and right frames, x 744. Forward it
    // moves to the middle of P, x 700. The height stays at 306 throughout, and k is the scale from
    // the resting size, 1 to about 1.38.
    const auto cx = juce::roundToInt ((float) (P.getWidth() / 2 + P.getX() - 744) * m + 744.0f);
    const auto cy = P.getHeight() / 2 + P.getY();
    const auto k = (float) D / 268.0f;

    // 4: the veil.
    const auto amount = std::max (q, m);
    // One veil serves the mixer and the panels, so it takes the larger amount and stays up until
    // both are back at zero.
    focusVeil.level = amount;
    // The veil reaches down to 8 pixels above the orbit view's lower edge, or to 558 while that
    // view has no bounds yet. The rectangle is kept in a member because captureBackdrop
    // photographs exactly this area, so it has to be set before the capture near the end of this
    // method.
    veilRect = P.getUnion (B).withBottom (orbitView.getBottom() > 0 ? orbitView.getBottom() - 8 : 558);
    focusVeil.setBounds (veilRect);
    // Cleared on every layout, so a card from an earlier panel can't linger. layOutQuadFocus sets
    // it again further down if a panel is raised.
    focusVeil.card = {};
    focusVeil.setVisible (amount > 0.0f);
    focusVeil.repaint();
    radialMixer.repaint();

    // RETROGRADE's caption, value and capture length stand under the mixer, below the frames' bottom edge so that
    // no text sits on a frame's border; the link line starts under them.
    const auto framesBottom = std::max (groupFrame (3).getBottom(), groupFrame (4).getBottom());
    // With the usual frames the lower edge is 464, so the labels start at 466 rather than at 306 +
    // 136 = 442. The capture length follows at 499, and the link line at 521, just under it.
    const auto retrogradeTop = std::max (cy + 136, framesBottom + 2);
    const auto barsTop = retrogradeTop + 33;

    // 5: the link line under the mixer.
    // It goes while anything is forward: under a source panel's veil its lower end would stick out alone.
    auto line = juce::Line<float> ((float) cx, (float) std::max (cy + 195, barsTop + 22), (float) cx, 582.0f);
    // A line under 8 pixels is dropped rather than drawn as a stub. At rest it runs from 521 to
    // 582, which is 61 long.
    if (line.getLength() < 8.0f || amount > 0.0f)
        line = {};
    // The area to repaint covers both the old and the new line, so it has to be worked out before
    // linkLine is overwritten; otherwise the old line would stay on screen. An unchanged line
    // costs no repaint.
    if (line.getStart() != linkLine.getStart() || line.getEnd() != linkLine.getEnd())
    {
        const auto area = placement::linesArea (linkLine, line, 3.0f);
        linkLine = line;
        repaint (area);
    }

    // 6-9: the mixer, RETROGRADE in its hub, the ghost rim and the Horizon.
    radialMixer.setBounds (cx - D / 2, cy - D / 2, D, D);
    // The calls to toFront build the stack from below: mixer, knob, ghost rim, Horizon, then the
    // two glows. Passing false keeps them from taking the keyboard focus. Changing the order of
    // these steps changes what covers what.
    radialMixer.toFront (false);

    // The hub's radius is 17 percent of the mixer's. At 268 that is 22.78, so the knob is 46 + 2 =
    // 48 pixels square with an arc radius of 22; at 369 it is about 31.4 and the knob 65 square.
    // hitRadius carries the exact radius, so the square's corners can be told from the round hub.
    const auto e = ((float) D * 0.5f) * 0.17f;
    const auto s = juce::roundToInt (2.0f * e) + 2;
    retrogradeKnob.setBounds (cx - s / 2, cy - s / 2, s, s);
    retrogradeKnob.hitRadius = e;
    retrogradeKnob.getProperties().set ("capRadius", juce::roundToInt (15.0f * k));
    retrogradeKnob.getProperties().set ("collarRadius", juce::roundToInt (17.0f * k));
    retrogradeKnob.getProperties().set ("arcRadius", juce::roundToInt (e) - 1);
    retrogradeKnob.toFront (false);

    ghostRim.setBounds (retrogradeKnob.getBounds());
    ghostRim.radius = 15.0f * k;
    ghostRim.toFront (false);

    horizon.discRadius = 15.0f * k;
    horizon.hubRadius = e;
    horizon.setBounds (juce::Rectangle<int> (juce::roundToInt (6.0f * e), juce::roundToInt (3.0f * e))
                           .withCentre ({ cx, cy }));
    horizon.toFront (false);
    // The hub lies over the mixer: each tick repaints it where the tick repainted the mixer, and nowhere else.
    radialMixer.onTick = [this] {
        // The areas come in the mixer's coordinates and are converted to the Horizon's before they
        // are clipped to it. One that lies beside the Horizon comes out empty, and JUCE ignores a
        // repaint of an empty area.
        for (const auto& area : radialMixer.lastTickRepaint())
            horizon.repaint (horizon.getLocalArea (&radialMixer, area).getIntersection (horizon.getLocalBounds()));
    };

    // 10-12: the mixer's glows, RETROGRADE's labels and the capture length steppers.
    placeGlow (glow (6), retrogradeKnob, 4);
    // Rounding before doubling keeps the size even, so the glow can sit exactly centred on the
    // mixer. At 268 the half width is 105, giving 210 plus a margin of 4 on each side, 218.
    const auto g7 = 2 * juce::roundToInt (0.78f * (float) D / 2.0f) + 8;
    glow (7).setBounds (juce::Rectangle<int> (g7, g7).withCentre ({ cx, cy }));
    glow (7).toFront (false);

    // These labels stay centred on x 744 and do not follow the mixer to its forward place. They
    // fade out instead: the steppers through the alpha set here, the caption and value through
    // updateRetrogradeCaption.
    retrogradeCaption.setBounds (674, retrogradeTop, 140, 13);
    retrogradeValue.setBounds (674, retrogradeTop + 13, 140, 18);
    for (auto* c : std::initializer_list<juce::Component*> { &barsShorter, &barsLonger, &barsValue })
        c->setAlpha (1.0f - m);
    updateRetrogradeCaption();
    barsShorter.setBounds (692, barsTop, 18, 18);
    barsLonger.setBounds (778, barsTop, 18, 18);
    barsValue.setBounds (710, barsTop, 68, 18);

    // 13-14.
    layOutGroupFrames();
    waveSelector.caption.setBounds ({});

    // 15: WAVES.
    {
        const auto W = groupFrame (1).getBounds();
        const auto y0 = W.getY() + std::min (W.getHeight(), 26);
        const auto x0 = W.getX() + 12;
        // At rest 114 pixels are kept free for the mixer: the frame ends at 736, less 12 and 114
        // gives 610, which is the resting mixer's left edge, 744 - 134. A raised panel needs no
        // such gap and spends the room on its fader. The other three panels keep the same
        // distance.
        const auto reserve = Q == 1 ? 0 : 114;
        auto J = std::max (0, std::max (0, W.getWidth() - 24) - reserve);
        const auto h = std::min (W.getHeight() - 36, 86);

        if (Q == 1)
        {
            const auto f = std::min (J, 46);
            // The fader takes up to 46 pixels at the right end, and J then loses those and a gap
            // of up to 14, so what follows is laid out in the rest. In the raised panel 612
            // becomes 552.
            levelFaders[0].setBounds (W.getX() + J - f + 12, W.getY() + 6, f,
                                      std::max (0, W.getBottom() - 4 - (W.getY() + 6)));
            J -= f + std::min (J - f, 14);
        }

        // The knob columns are cut from the right, each min keeping a width from going below zero.
        // At rest J is 498: SPREAD takes 54 and a 1-pixel gap, leaving 443, FRAME leaves 388, and
        // PITCH with a gap of 10 leaves the selector 324.
        const auto c1 = std::min (J, 54);
        const auto J1 = J - c1 - std::min (J - c1, 1);
        const auto c2 = std::min (J1, 54);
        const auto J2 = J1 - c2 - std::min (J1 - c2, 1);
        const auto c3 = std::min (J2, 54);

        waveSelector.setBounds (x0, y0, J2 - c3 - std::min (J2 - c3, 10), h);
        const auto sel = waveSelector.getBounds();
        transitCaption.setBounds (sel.getX() + 2, sel.getY() + 1, std::min (sel.getWidth(), 58), 22);

        // The EVA row along the selector's top line.
        auto x = sel.getX() + 58 + std::min (sel.getWidth() - 58, 4);
        const auto y = sel.getY() + 2;
        // Centres a control in its slot, shifts it 2 pixels to the right and moves x on by the
        // whole slot. At rest the row starts at 174 and the last button ends at 436, the
        // selector's right edge, so a wider slot would push it out of the selector.
        const auto place = [&] (juce::Component& c, int slot, int width)
        {
            const auto w = std::min (slot, width);
            c.setBounds (x + (slot - w) / 2 + 2, y, w, 20);
            x += slot;
        };
        place (evaButton, 56, 56);
        x += 6;
        place (evaSyncButton, 56, 56);
        x += 10;
        place (evaShorter, 20, 20);
        place (evaTimeValue, 92, 88);
        place (evaLonger, 20, 20);

        placeGlow (glow (4), evaButton, 4);
        glow (5).setBounds (evaShorter.getBounds().getUnion (evaLonger.getBounds()).expanded (4));
        glow (5).toFront (false);

        wideCaptionKnob (pitchKnob, { W.getX() + J2 - c3 + 12, y0, c3, h });
        wideCaptionKnob (frameKnob, { W.getX() + J1 - c2 + 12, y0, c2, h });
        wideCaptionKnob (spreadKnob, { W.getX() + J - c1 + 12, y0, c1, h });
        // Has to follow the selector's setBounds, because the wave name is placed from its
        // position and size.
        placeWaveCaption();
    }

    // 16: BINARY STAR.
    {
        const auto F2 = groupFrame (2).getBounds();
        // On this side the mixer's room lies at the left: 752 + 12 + 114 is 878, the resting
        // mixer's right edge. The width below is measured from x1 to 12 pixels short of the
        // frame's right edge, 410 at rest and 524 when raised.
        const auto x1 = F2.getX() + 12 + (Q == 2 ? 0 : 114);
        auto w = std::max (0, std::max (0, F2.getWidth() - 24) + F2.getX() - x1 + 12);
        const auto y1 = F2.getY() + 26;
        const auto ch = std::min (F2.getHeight() - 36, 15);

        if (Q == 2)
        {
            const auto f = std::min (w, 46);
            levelFaders[1].setBounds (x1 + w - f, std::min (F2.getBottom() - 4, y1), f,
                                      std::max (0, F2.getBottom() - 4 - y1));
            w -= f + std::min (w - f, 18);
        }

        intervalSelector.caption.setBounds (x1, y1, std::min (w, 90), ch);
        intervalSelector.value.setBounds (x1 + 90, y1, w - 90, ch);
        // Takes its top and height from the wave selector so the two line up across the panels.
        // The WAVES block therefore has to run before this one.
        intervalSelector.setBounds (x1, waveSelector.getY(), w, waveSelector.getHeight());
    }

    // 17: CAPTURE.
    {
        const auto F3 = groupFrame (3).getBounds();
        const auto x = F3.getX() + 14;
        const auto D3 = F3.getHeight() - 34;
        auto w = F3.getWidth() - 28 - (Q == 3 ? 0 : 114);

        if (Q == 3)
        {
            const auto f = std::min (w, 46);
            levelFaders[2].setBounds (F3.getX() + w - f + 14, std::min (F3.getBottom() - 4, F3.getY() + 6), f,
                                      std::max (0, F3.getBottom() - 4 - (F3.getY() + 6)));
            w -= f + std::min (w - f, 14);
        }

        // The upper part, up to 92 pixels, holds the buttons and knobs, and b is what remains for
        // the take strip. A 176-pixel frame gives 92 and 50, so the strip ends up 48 high.
        const auto a = std::min (D3, 92);
        const auto b = D3 - a;
        for (auto* button : { &loadButton, &freezeButton, &clearButton, &boostButton, &retrigButton, &fileSyncButton,
                              &airlockButton })
            button->getProperties().set ("fontSize", 10.5);

        loadButton.setBounds (x, F3.getY() + 33, 64, 20);
        freezeButton.setBounds (x, F3.getY() + 65, 64, 20);
        clearButton.setBounds (x, F3.getY() + 94, 64, 20);

        auto rest = w;
        // From here the row is filled from the left while rest counts what remains. At rest it
        // begins with 384: three knobs of 74 leave 162, and a gap of 16 leaves 146 for the button
        // block starting at x 462.
        auto cx3 = x + 96 + std::min (w - 96, 14);
        rest -= 96 + std::min (w - 96, 14);
        for (auto* knob : { &noteKnob, &tuneKnob, &grainKnob })
        {
            const auto cw = std::min (rest, 74);
            columnKnob (*knob, { cx3, F3.getY() + 26, cw, a });
            cx3 += cw;
            rest -= cw;
        }
        const auto gap = std::min (rest, 12) + std::min (std::max (rest - 12, 0), 4);
        cx3 += gap;
        rest -= gap;

        const auto by = (a - 20) / 2 + F3.getY() + 26;
        const auto h2 = (rest - 6) / 2;
        boostButton.setBounds (cx3, by, 64, 20);
        retrigButton.setBounds (cx3 + h2 + std::min (rest - h2, 6), by, 64, 20);
        // Reads CLEAR's height before step 19 moves that button to line up with SOLAR WIND, so
        // AIRLOCK stays at the unshifted height. Moving this line below step 19 would shift
        // AIRLOCK too.
        airlockButton.setBounds (cx3, clearButton.getY(), 64, 20);
        placeGlow (glow (8), airlockButton, 5);
        fileSyncButton.setBounds (cx3, by - 32, 64, 20);

        const auto z = 2 * h2 + 6;
        auto row = juce::Rectangle<int> (cx3, by - 35, z, 26);
        // Skips the SYNC button's 64 pixels and a gap of 8. Of the 146-pixel row 74 are left, and
        // after a stepper of 18 at either end the loop length gets 38. Its font is fitted right
        // after its bounds are set, as the fit reads its width.
        row.removeFromLeft (std::min (row.getWidth(), 64 + 8));
        fileShorter.setBounds (row.removeFromLeft (std::min (row.getWidth(), 18)));
        fileLonger.setBounds (row.removeFromRight (std::min (row.getWidth(), 18)));
        loopLength.setBounds (row);
        fitLoopLengthFont();

        takeStatus.setBounds ({});
        takeStrip.setBounds (x, F3.getY() + a + 27, std::max (w, 0), std::max (0, b - 2));
    }

    // 18: SOLAR WIND, and the voices' BODY, WANDER and WIDTH under it.
    {
        const auto F4 = groupFrame (4).getBounds();
        const auto x4 = F4.getX() + 12;
        const auto y4 = F4.getY() + 26;
        auto w = F4.getWidth() - 24 - (Q == 4 ? 0 : 114);
        const auto k4 = F4.getHeight() - 34;
        const auto start = F4.getX() + 126 - (Q == 4 ? 114 : 0);

        windSyncButton.setBounds (F4.getRight() - 68, F4.getBottom() - 28, 56, 20);
        if (Q == 4)
        {
            const auto f = std::min (w, 46);
            levelFaders[3].setBounds (start + w - f, std::min (F4.getBottom() - 4, y4), f,
                                      std::max (0, F4.getBottom() - 4 - y4));
            w -= f + std::min (w - f, 18);
            // Raised, the fader stands in the right-hand corner, so the sync button moves to the
            // end of the shortened width. It then ends at 1224, with 18 pixels between it and the
            // fader at 1242.
            windSyncButton.setBounds (x4 + w - 56, F4.getBottom() - 28, 56, 20);
        }

        // BODY, WANDER and WIDTH hang from the hold button's bottom edge, not from this frame, so
        // that button needs its place before this runs. Their three 94-pixel columns end 12 pixels
        // short of the frame's right edge.
        const auto holdBottom = holdButton.getBottom();
        columnKnob (bodyKnob, { F4.getRight() - 294, holdBottom - 86, 94, 86 });
        columnKnob (wanderKnob, { F4.getRight() - 200, holdBottom - 86, 94, 86 });
        columnKnob (widthKnob, { F4.getRight() - 106, holdBottom - 86, 94, 86 });

        auto x = start;
        auto rest = w;
        for (auto* knob : { &windToneKnob, &windReleaseKnob, &windDensityKnob })
        {
            // A third of the width rounded down, so 410 gives three columns of 136 and 2 pixels
            // stay unused at the right.
            const auto cw = std::min (rest, w / 3);
            columnKnob (*knob, { x, y4, cw, k4 });
            x += cw;
            rest -= cw;
        }
    }

    // 19: rows aligned across the panels.
    const auto r1 = transitCaption.getY() + transitCaption.getHeight() / 2;
    // The labels keep their size and x and are moved so that their middle falls on the line of the
    // TRANSIT caption, y 186 at the usual sizes. This has to come after the WAVES and BINARY STAR
    // blocks.
    for (auto* label : { &intervalSelector.caption, &intervalSelector.value })
        label->setTopLeftPosition (label->getX(), r1 - label->getHeight() / 2);
    const auto r2 = windToneKnob.caption.getY() + windToneKnob.caption.getHeight() / 2;
    // One shift for the three buttons keeps their spacing. LOAD's middle is at 331 and the TONE
    // caption's at 321, so they move up by 10. Their glows are placed after the move, or they
    // would stay behind.
    const auto shift = r2 - loadButton.getBounds().getCentreY();
    for (auto* button : { &loadButton, &freezeButton, &clearButton })
        button->setTopLeftPosition (button->getX(), button->getY() + shift);
    placeGlow (glow (1), loadButton, 5);
    placeGlow (glow (2), freezeButton, 5);
    // beadY is relative to its frame, hence the subtraction. The two upper beads sit at 186 - 148
    // = 38 and the two lower at 321 - 288 = 33, level with the captions they were measured from.
    groupFrame (1).beadY = (float) (r1 - groupFrame (1).getY());
    groupFrame (2).beadY = (float) (r1 - groupFrame (2).getY());
    groupFrame (3).beadY = (float) (r2 - groupFrame (3).getY());
    groupFrame (4).beadY = (float) (r2 - groupFrame (4).getY());

    // 20: the title and bead targets over each frame.
    for (int source = 1; source <= sourceCount; ++source)
    {
        auto& f = groupFrame (source);
        auto& title = titleTargets[(size_t) source - 1];
        auto& bead = beadTargets[(size_t) source - 1];
        const auto W = (float) f.getWidth();
        const auto H = (float) f.getHeight();

        if (W - 1.0f < 20.0f || H - 1.0f < 20.0f)
        {
            title.setBounds ({});
        }
        else
        {
            // The target is sized from the caption's measured width in a font that grows with the
            // frame, from 10 up to 14.5 points; the upper limit is reached at a height of about
            // 94, so the usual frames are at it. Once a meter has a value, a mirrored caption also
            // leaves 52 pixels for it.
            const auto font
                = mirrow::theme::sansTracked (10.0f * juce::jlimit (1.0f, 1.45f, (H - 1.0f) / 64.0f), true, 0.15f);
            const auto cw = font.getStringWidthFloat (f.caption);
            const auto g = f.meter >= 0.0f ? 52.0f : 0.0f;
            const auto start = f.captionRight ? std::max (W - 0.5f - 12.0f - (cw + 14.0f + g), 4.5f) + 5.0f + g
                                              : 17.5f;
            title.setBounds (juce::Rectangle<float> ((float) f.getX() + start - 3.0f, (float) f.getY() - 1.5f,
                                                     cw + 8.0f, font.getHeight() + 4.0f)
                                 .getSmallestIntegerContainer());
        }
        title.setVisible (currentPage == oscMixer);
        title.toFront (false);

        // The bead's centre lies 6 pixels outside the frame's edge line, on the left for the
        // left-hand panels and on the right for the mirrored ones. WAVES has it at x 94.5. A
        // negative beadY means no row was set, and 72 percent of the height is used instead.
        const auto bx = f.captionRight ? (float) f.getX() + W - 0.5f + 6.0f : (float) f.getX() + 0.5f - 6.0f;
        const auto by = f.beadY >= 0.0f ? f.beadY : 0.72f * H;
        bead.setBounds (juce::Rectangle<float> (18.0f, 38.0f)
                            .withCentre ({ bx, (float) f.getY() + by })
                            .getSmallestIntegerContainer());
        bead.setVisible (currentPage == oscMixer);
        bead.repaint();
        bead.toFront (false);
    }

    // 21-22: the focused panel, then what lies over the veil.
    layOutQuadFocus (P);

    // The veil goes over the whole page first, and then what is raised is lifted above it. In the
    // other order the veil would cover the raised parts and take their clicks.
    if (focusVeil.isVisible())
    {
        focusVeil.toFront (false);
        // No moved components means that no source panel is raised, so the mixer's parts are the
        // ones to lift. They are listed from bottom to top, in the same stacking order as in steps
        // 6 to 12.
        if (focusMoved.empty())
        {
            for (juce::Component* c : std::initializer_list<juce::Component*> { &radialMixer, &retrogradeKnob,
                                                                                &ghostRim, &horizon, &glow (6),
                                                                                &glow (7) })
                c->toFront (false);
        }
        else
        {
            const auto children = getChildren(); // a copy: bringing one to the front reorders the list
            // Walking the children in their stacking order, rather than focusMoved in its own,
            // keeps the moved components' order among themselves.
            for (auto* child : children)
                if (std::find (focusMoved.begin(), focusMoved.end(), child) != focusMoved.end())
                    child->toFront (false);
            // The bead is left out of focusMoved because layOutQuadFocus gives it bounds of its
            // own instead of the transform. It therefore has to be lifted separately, or it would
            // end up under the veil.
            if (focusedQuad >= 1 && focusedQuad <= 4)
                beadTargets[(size_t) focusedQuad - 1].toFront (false);
        }
        // Catches a veil that is up without a picture, as when it becomes visible after a layout
        // at rest has dropped the last one. captureBackdrop lays the section out again itself, and
        // the capturing flag keeps that from starting a second capture inside the first.
        if (! focusVeil.snapshot.isValid() && ! capturing)
            captureBackdrop();
    }
    else
    {
        // With the veil down the picture is released, so the next raising takes a fresh one and
        // can't show the page as it looked before.
        focusVeil.snapshot = {};
    }
}

//======================================================================================================================
void SorvaneContent::fitLoopLengthFont()
{
    // The slot between the loop steppers is narrow: the longest loop length ("16 bars") sets a font that fits it.
    auto font = contentText::mono (11.0f);
    if (auto* bars = processor.parameters.getParameter ("fileBars"))
    {
        // At least 2 steps, because the loop divides by steps - 1. The texts are asked for by
        // normalised value: six steps give 0, 0.2, 0.4, 0.6, 0.8 and 1.
        const auto steps = std::max (bars->getNumSteps(), 2);
        auto widest = 0.0f;
        for (int i = 0; i < steps; ++i)
            widest = std::max (widest, font.getStringWidthFloat (bars->getText ((float) i / (float) (steps - 1), 32)));
        // The font shrinks by the ratio of room to text: 46 pixels of text in a 38-pixel slot give
        // 38/46 of the height. It starts from 11 on each call, so it can grow again in a wider
        // slot, and a slot with no width yet leaves it alone.
        const auto room = (float) loopLength.getWidth();
        if (widest > room && room > 0.0f)
            font = font.withHeight (font.getHeight() * room / widest);
    }
    if (loopLength.getFont() != font)
        loopLength.setFont (font);
}

void SorvaneContent::placeWaveCaption()
{
    auto& label = waveName();
    if (waveSelector.getWidth() <= 0 || waveSelector.getHeight() <= 0)
    {
        label.setBounds ({});
        return;
    }

    const auto n = waveSelector.labels.size();
    // Distance from the selector's top to the reference line for the name: just above the glyph
    // row if there is one, otherwise a little above the lower margin. The test for n comes before
    // glyphBounds (0), which needs a first segment.
    const auto d = waveSelector.glyphRowHeight > 0 && n > 0
                       ? juce::roundToInt (waveSelector.glyphBounds (0).getY() - 6.0f) + 4
                       : juce::roundToInt ((float) waveSelector.getHeight() - waveSelector.margin() - 7.0f);

    // The wave EVA is on comes first, and a negative index means there is none, so the selected
    // wave is named instead. The clamp below keeps an index past the last label from asking for a
    // segment that doesn't exist.
    auto i = currentTransitWave();
    if (i < 0)
        i = n > 0 ? waveSelector.selectedIndex() : 0;

    const auto centre = n > 0 ? waveSelector.segmentCentre (juce::jlimit (0, n - 1, i)) : 0.0f;
    // Half of the 86-pixel label, 43, is taken off to centre it on the segment. The limits let it
    // overhang the selector by 10 pixels at the left and 30 at the right: with the selector at 112
    // to 436, a centre at 18 asks for x 87 and gets 102.
    const auto x = juce::jlimit (waveSelector.getX() - 10, waveSelector.getRight() - 56,
                                 juce::roundToInt (centre) + waveSelector.getX() - 43);
    label.setBounds (x, waveSelector.getY() + d - 22, 86, 16);
}

void SorvaneContent::updateRetrogradeCaption()
{
    // Called from the page tick as well as from layout, so texts, alphas and the knob's fill are
    // compared first and set only on a change, which spares needless repaints.
    const auto& skin = mirrow::skin::current();

    if (auto* bars = processor.parameters.getParameter ("retroBars"))
        setTextIfDifferent (barsValue, bars->getCurrentValueAsText());

    const auto v = raw (processor, "retrograde");
    const auto solo = raw (processor, "retrogradeSolo") > 0.5f;
    const auto active = retrogradeHover || retrogradeKnob.isMouseButtonDown();
    const auto knobAlpha = active ? 1.0f : 0.45f;
    if (! juce::approximatelyEqual (retrogradeKnob.getAlpha(), knobAlpha))
        retrogradeKnob.setAlpha (knobAlpha);

    // The labels are at full strength while the knob is touched, turned up or solo, and at 0.45
    // when idle. That is then multiplied by how far the mixer is from being forward, so they are
    // gone completely once it is fully raised.
    const auto b = (active || v > 0.0005f || solo) ? 1.0f : 0.45f;
    const auto a = b * (1.0f - mixerFlipEase());
    for (auto* label : { &retrogradeCaption, &retrogradeValue })
        if (! juce::approximatelyEqual (label->getAlpha(), a))
            label->setAlpha (a);

    // The ghost rim shows exactly while the knob itself is dimmed, and goes as soon as the pointer
    // is on the knob or dragging it.
    const auto rim = ! active && currentPage == oscMixer;
    if (ghostRim.isVisible() != rim)
        ghostRim.setVisible (rim);

    const auto fill = solo ? skin.hazard : accentInk();
    if (retrogradeKnob.findColour (juce::Slider::rotarySliderFillColourId) != fill)
    {
        retrogradeKnob.setColour (juce::Slider::rotarySliderFillColourId, fill);
        retrogradeKnob.repaint();
    }
    retrogradeValue.setColour (juce::Label::textColourId, solo ? skin.hazard : skin.screenText);
    // Solo wins over the amount: the label reads "only" even with the knob at zero. Otherwise
    // values up to 0.0005 count as off, the same threshold that dims the labels above.
    setTextIfDifferent (retrogradeValue, solo ? juce::String ("only")
                                              : v > 0.0005f ? params::displayFixed (v, 2) : juce::String ("off"));
}

void SorvaneContent::layOutGroupFrames()
{
    for (int source = 1; source <= sourceCount; ++source)
    {
        const auto& f = groupFrame (source);
        const auto a = f.meterArea();
        auto& mute = muteButtons[(size_t) source - 1];
        // The button stands 7 pixels from the meter, on the side its frame faces. In a mirrored
        // frame that is 30 to the left, the gap plus the button's own width of 23. A frame whose
        // meter has no area gets an empty button, which can't be clicked.
        if (a.getWidth() > 0.0f && a.getHeight() > 0.0f)
            mute.setBounds (f.getX() + (f.captionRight ? (int) a.getX() - 30 : (int) (a.getX() + a.getWidth()) + 7),
                            f.getY() + (int) (a.getHeight() * 0.5f + a.getY()) - 7, 23, 14);
        else
            mute.setBounds ({});
    }
}

void SorvaneContent::updateSourceMeters()
{
    // In source order, as in sourceEntries. The values are loaded once at the top, so the pass
    // below works from a single reading of each.
    const std::array<float, 4> levels { processor.readout.meterWave.load(), processor.readout.meterPair.load(),
                                        processor.readout.meterTake.load(), processor.readout.meterNoise.load() };
    auto mixerDue = false;

    for (int source = 1; source <= sourceCount; ++source)
    {
        auto& arm = radialMixer.arms[(size_t) source - 1];
        // The arm's level is polled here, which is how it follows automation and the faders.
        // Changes up to 0.0001 are ignored.
        if (auto* parameter = processor.parameters.getParameter (arm.paramID))
        {
            const auto v = parameter->getValue();
            if (std::abs (v - arm.level) > 0.0001f)
            {
                arm.level = v;
                mixerDue = true;
            }
        }

        auto& f = groupFrame (source);
        // A negative meter means no level has been shown yet. The fall then starts from 0, and the
        // first value is taken even if it is 0, which moves the meter out of that state.
        const auto old = f.meter;
        const auto base = std::max (old, 0.0f);
        const auto shown = meterFall (base, meterLevel (levels[(size_t) source - 1]));
        if (std::abs (shown - base) > 0.003f || old < 0.0f)
        {
            f.meter = shown;
            // Only the meter's track: the whole frame would repaint every control of its panel.
            if (old < 0.0f)
            {
                f.repaint();
                // The first value can change the meter's area, so the mute buttons are placed
                // again from it. Later values leave the area alone and need just a repaint of the
                // track.
                layOutGroupFrames();
            }
            else
            {
                f.repaint (f.meterArea().getSmallestIntegerContainer().expanded (2));
            }
        }
        if (std::abs (shown - arm.activity) > 0.01f)
        {
            arm.activity = shown;
            // The halos around the tip are all the activity shows.
            radialMixer.repaintHalo (source - 1);
        }
        sourceMeters[(size_t) source - 1] = f.meter;
    }

    // One full repaint after the loop, however many arms have moved. Changes of activity alone
    // don't come here, as their halos were repainted above.
    if (mixerDue)
        radialMixer.repaint();
}

void SorvaneContent::tickMixerPage()
{
    updateSourceMeters();

    // The wave selector's clock stops while its highlight stands still; the wave EVA walks to moves it.
    if (waveSelector.bound && ! waveSelector.isTimerRunning() && waveSelector.wouldAdvance())
        waveSelector.startTimer (16);

    // The take strip's playhead and bar lines.
    static constexpr int barChoices[] = { 2, 4, 6, 8, 12, 16 };
    // Turns the parameter's index into a number of bars, so index 3 gives 8. The index is clamped
    // to the table's six entries, and 0 stands for sync being off. A change to the fileBars list
    // needs the same change in this table.
    const auto bars = raw (processor, "fileSync") > 0.5f
                          ? barChoices[juce::jlimit (0, 5, (int) raw (processor, "fileBars"))]
                          : 0;
    const auto playhead = processor.readout.takePlayhead.load();
    if (std::abs (playhead - takeStrip.playhead) > 0.002f || bars != takeStrip.loopBars)
    {
        takeStrip.playhead = playhead;
        takeStrip.loopBars = bars;
        takeStrip.repaint();
    }

    if (auto* fileBars = processor.parameters.getParameter ("fileBars"))
        setTextIfDifferent (loopLength, fileBars->getCurrentValueAsText());

    updateRetrogradeCaption();
}
} // namespace sorvane
