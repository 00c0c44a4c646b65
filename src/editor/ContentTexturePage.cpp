/*
 * Wires, places and refreshes the controls around the anchor view: the two nested knobs, the row
 * of echo controls and the LFO group. Building runs first, because the layout measures the texts
 * and fonts that building gives the captions. The layout cuts one fixed rectangle into view, row
 * and column, and hands the column to a helper. The refresh runs on each timer tick whatever page
 * is shown, since it also serves MIDI controls and a second tilt ghost; only the two text readouts
 * wait for their own page.
 */
#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/PlacementRules.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/ValueTexts.h"

namespace sorvane
{
namespace
{
/** A toggle attached to a parameter, named and with its hover text. */
void setUpToggle (SorvaneContent& content, juce::TextButton& button, const char* name, const char* paramId,
                  float fontSize, const juce::String& hint)
{
    // Must be on for the attachment below to work: it writes the button's toggle state to the
    // parameter on a click, and without this a click would leave that state unchanged.
    button.setClickingTogglesState (true);
    // A null name leaves the button with the name it already has, as for the LFO's sync button.
    if (name != nullptr)
        button.setName (name);
    button.getProperties().set ("fontSize", fontSize);
    content.setHint (button, hint);
    content.addChildComponent (button);
    content.pageButtonAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (content.processor.parameters, paramId,
                                                                                button));
}

/** The width of a text button for its text at a size: the sans text width plus 30. */
int buttonWidth (const juce::TextButton& button, float size)
{
    // Measured with a kerning of 0.14, so the result is wider than the bare text. A text 41.6 wide
    // gives 42 + 30 = 72.
    const auto font = contentText::sans (size, false, 0.14f);
    return juce::roundToInt (font.getStringWidthFloat (button.getButtonText())) + 30;
}

/** A reading of the temperature: "flat" near the middle, else the value with its side. */
juce::String temperatureText (float value)
{
    // The flat band reaches half a step of the second decimal to either side, so 0.004 reads
    // "flat" and not as a zero with a side. Exactly 0.005 is still flat.
    if (value > 0.005f)
        return params::displayFixed (value, 2) + " hot";
    if (value < -0.005f)
        return params::displayFixed (value, 2) + " cool";
    return "flat";
}
} // namespace

// The order of the calls matters for stacking: a child added later lies above the earlier ones.
// The children are added without being made visible, so building the page does not show it.
void SorvaneContent::buildTexturePage()
{
    anchorView.onHint = [this] (const juce::String& text) { showHint (text); };
    // The anchor view paints the screen below it itself: the waveforms' repaints, fifteen a second, then leave the
    // window's background and the content's own paint alone.
    anchorView.setBackdrop ([this] (juce::Graphics& g) {
        // The flag is false only while the strip is painted from here; its former value comes back
        // when the lambda ends.
        const juce::ScopedValueSetter<bool> withScreen (staticLayersPaintedBelow, false);
        // Drawing here starts at the anchor view's corner, while the strip is painted in the
        // content's coordinates. With the view at (92, 146), the shift brings the content's point
        // (92, 146) to (0, 0).
        g.addTransform (juce::AffineTransform::translation ((float) -anchorView.getX(), (float) -anchorView.getY()));
        paintTitleStrip (g);
    });
    addChildComponent (anchorView);

    // TEMPERATURE and RESONANCE nested in it: rotary, no text box, the content listens to their mouse.
    auto setUpRotary = [this] (juce::Slider& slider, std::unique_ptr<SliderAttachment>& attachment, const char* name,
                               const char* paramId, const juce::String& hint)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setName (name);
        attachment = SliderAttachment::make (processor.parameters, paramId, slider);
        setHint (slider, hint);
        addChildComponent (slider);
    };
    setUpRotary (temperatureKnob, temperatureAttachment, "TEMPERATURE", "temperature",
                 "Subtracts rather than adds. Cool takes the top off, hot takes the bottom out. The last thing before "
                 "the output, so it shapes the reverb too.");
    // Added after TEMPERATURE, so it lies on top where the two overlap; the other way round, the
    // larger knob would cover it.
    setUpRotary (resonanceKnob, resonanceAttachment, "RESONANCE", "resonance",
                 "How much the TEMPERATURE sweep squeals. At centre both filters are flat and this does nothing - the "
                 "peak arrives as the sweep does.");

    styleCaption (temperatureCaption, "TEMPERATURE");
    styleCaption (resonanceCaption, "RESONANCE");
    for (auto* readout : { &temperatureReadout, &resonanceReadout })
    {
        readout->setJustificationType (juce::Justification::centredRight);
        readout->setFont (contentText::mono (10.0f));
        readout->setInterceptsMouseClicks (false, false);
    }
    for (auto* label : { &temperatureCaption, &resonanceCaption, &temperatureReadout, &resonanceReadout })
        addChildComponent (*label);

    styleHeading (tailHeading, "TAIL");
    addChildComponent (tailHeading);
    setUpToggle (*this, embersButton, "embers", "embers", 11.5f,
                 "The fine crackle in the tail. OFF is a clean tail, and the same tail whatever buffer size your music "
                 "app is using.");
    setUpToggle (*this, moonbounceButton, "moonbounce", "moonOn", 11.5f,
                 "MOONBOUNCE: echoes in time with the song, each one a little darker, going into SPACE with the "
                 "notes.");
    setUpToggle (*this, pingPongButton, "moonPingPong", "moonPingPong", 11.5f, "Each echo crosses to the other side.");

    styleCaption (moonTimeCaption, "TIME");
    styleCaptionSize (moonTimeCaption, 10.5f);
    addChildComponent (moonTimeCaption);
    moonTimePrevious.onClick = [this] { stepMoonTime (-1); };
    moonTimeNext.onClick = [this] { stepMoonTime (1); };
    setHint (moonTimeValue, "How far apart the echoes are, as a note value of the song's tempo.");
    for (auto* b : { &moonTimePrevious, &moonTimeNext, &moonTimeValue })
    {
        b->getProperties().set ("fontSize", 13.0f);
        addChildComponent (*b);
    }

    setUpKnob (moonFeedbackKnob, "moonFeedback", "FEEDBACK", texture, {}, 2,
               "How many echoes. Up high they go on for a long time.");
    setUpKnob (moonMixKnob, "moonMix", "MIX", texture, {}, 2, "How loud the echoes are against the notes.");
    // These two stand in a row, with the caption left of the knob and the value right of it, so
    // both texts start at their left edge.
    for (auto* knob : { &moonFeedbackKnob, &moonMixKnob })
    {
        knob->caption.setJustificationType (juce::Justification::centredLeft);
        knob->value.setJustificationType (juce::Justification::centredLeft);
        styleCaptionSize (knob->caption, 10.5f);
        knob->value.setFont (contentText::sans (15.0f));
    }

    styleHeading (tempLfoHeading, "TEMPERATURE LFO");
    addChildComponent (tempLfoHeading);
    setUpKnob (tempLfoDepthKnob, "tempLfoDepth", "INTENSITY", texture, {}, 2,
               "At zero there is no LFO at all, think of it as a Wet mix");
    setUpKnob (tempLfoRateKnob, "tempLfoRate", "RATE", texture, {}, 2, "Rate of the LFO");
    setUpToggle (*this, tempLfoSyncButton, nullptr, "tempLfoSync", 13.0f,
                 "Let the week drive the breath. GRAVITY and whatever is passing set how deep it goes and INTENSITY "
                 "becomes the most it can reach, so at GRAVITY 0 it stops altogether.");
    // updateLearnCaptions reads this flag: a flagged knob's arc glows in accentInk() and its
    // caption uses the screen colours instead of the panel's.
    for (auto* knob : { &moonFeedbackKnob, &moonMixKnob, &tempLfoDepthKnob, &tempLfoRateKnob })
        setFlag (*knob, onPagePanel, true);

    textureTiltGhost.attach (&temperatureKnob, 87.0f, 7.0f, 3.4f, false);
    innerTiltGhost.attach (&innerTemperature, 29.0f, 5.0f, 2.2f, true);
    addChildComponent (textureTiltGhost);
    addChildComponent (innerTiltGhost);
}

void SorvaneContent::layOutTexturePage()
{
    // The cuts must keep this order. The column takes x 1108 to 1308 over the full height; after
    // the gap of 18 the row takes the lowest 46 of what is left, and the anchor view keeps 998 by
    // 314 at (92, 146).
    auto area = juce::Rectangle<int> (92, 146, 1216, 366);
    const auto column = area.removeFromRight (200);
    area.removeFromRight (18);
    const auto row = area.removeFromBottom (46);
    area.removeFromBottom (6);
    anchorView.setBounds (area);
    // The waves centre on x 700, the middle of the whole area with the column included, not on the
    // view's own middle. In the view's coordinates that is 700 - 92 = 608.
    anchorView.waveCentre = (float) (700 - area.getX());

    layOutKnobs (column);

    // One glow per anchor row.
    const auto t = (float) std::max (anchorView.getHeight(), 0) / 7.0f;
    // The glow follows the view's scale but stays 8 below the row height. At a height of 314 a row
    // is about 44.9, so at scale 1 g is 30 and the side is 38.
    const auto g = std::min (anchorView.scale() * 30.0f, t - 8.0f);
    const auto side = juce::roundToInt (g) + 8;
    for (int j = 0; j < 7; ++j)
    {
        // Glows 12 to 18 belong to the seven rows, and glow 10 to RESONANCE. Each is centred on
        // its row: the 4 taken off the top is half of the 8 added to the side.
        auto& glowJ = glow (12 + j);
        glowJ.setBounds (anchorView.getX() + 4,
                         anchorView.getY() + juce::roundToInt (t * ((float) j + 0.5f) - g / 2.0f) - 4, side, side);
        glowJ.toFront (false);
    }
    placeGlow (glow (10), resonanceKnob, 4);

    // The TAIL row.
    tailHeading.setFont (contentText::sans (11.5f, true, 0.15f));
    const auto h = std::min (placement::labelWidth (tailHeading, 6), row.getWidth());
    tailHeading.setBounds (row.getX(), row.getY(), h, row.getHeight());
    // The gap after the heading is 10, or whatever the row has left if that is less, so x never
    // passes the row's right end.
    const auto x = row.getX() + h + std::min (row.getWidth() - h, 10);
    const auto cy = row.getY() + row.getHeight() / 2;

    // From here each control is placed from the right edge of the one before it, so a wider text
    // pushes all that follows to the right.
    embersButton.setBounds (x, cy - 14, buttonWidth (embersButton, 11.5f), 28);
    moonbounceButton.setBounds (embersButton.getRight() + 26, cy - 14, buttonWidth (moonbounceButton, 11.5f), 28);

    styleCaptionSize (moonTimeCaption, 10.5f);
    const auto timeWidth = placement::labelWidth (moonTimeCaption, 8);
    moonTimeCaption.setBounds (moonbounceButton.getRight() + 24, cy - 8, timeWidth, 16);
    // k leaves out the 24 before the caption, so the caption ends at k + 24 and the first arrow
    // starts 4 after it. The second arrow ends at k + 154, which leaves 22 before the next
    // caption.
    auto k = moonbounceButton.getRight() + timeWidth;
    moonTimePrevious.setBounds (k + 28, cy - 14, 26, 28);
    moonTimeValue.setBounds (k + 57, cy - 14, 68, 28);
    moonTimeNext.setBounds (k + 128, cy - 14, 26, 28);
    k += 176;

    for (auto* knob : { &moonFeedbackKnob, &moonMixKnob })
    {
        // The size is set before the width is measured, as the width depends on the font.
        styleCaptionSize (knob->caption, 10.5f);
        const auto w = placement::labelWidth (knob->caption, 8);
        knob->caption.setBounds (k, cy - 8, w, 16);
        k += w;
        knob->slider.setBounds (k + 4, cy - 20, 40, 40);
        knob->slider.getProperties().set ("capRadius", 11);
        knob->slider.getProperties().set ("collarRadius", 12.5);
        knob->slider.getProperties().set ("arcRadius", 17);
        knob->value.setBounds (k + 48, cy - 10, 46, 20);
        // The value ends at k + 94, so the step of 110 leaves 16 before the next caption or the
        // last button.
        k += 110;
    }

    pingPongButton.setBounds (k, cy - 14, buttonWidth (pingPongButton, 11.5f), 28);

    // The rule fills what the controls leave free. If they end at 1000 in a row ending at 1090, it
    // starts at 1010 and is 80 long; if they reach or pass the row's end, its width is 0.
    const auto e = std::min (pingPongButton.getRight(), row.getRight());
    const auto r = std::max (0, row.getRight() - e);
    tailRule = { e + std::min (r, 10), row.getY() + (46 - 1) / 2, r - std::min (r, 10), 1 };
}

void SorvaneContent::layOutKnobs (juce::Rectangle<int> column)
{
    const auto x = column.getX(), y = column.getY(), w = column.getWidth(), h = column.getHeight();
    // The knob's side is limited by height, width and 140; a column of 200 by 366 gives 140. Below
    // 40 nothing is placed and every part keeps its former bounds.
    const auto c = std::min ({ h - 52, w, 140 });
    if (c < 40)
        return;

    temperatureKnob.setBounds (x + w / 2 - c / 2, y + 14, c, c);
    placement::setRadii (temperatureKnob, c * 30 / 100, c * 34 / 100, c * 46 / 100);

    // The inner knob shares the outer one's centre. For c = 140 its side is 64, and both centres
    // lie 100 right of and 84 below the column's corner.
    const auto rs = c * 46 / 100;
    resonanceKnob.setBounds (x + w / 2 - c * 46 / 200, y + c / 2 - c * 46 / 200 + 14, rs, rs);
    resonanceKnob.hitRadius = (float) rs / 2.0f;

    // This is 14 above the knob's bottom edge, because the knob starts at y + 14. The captions at
    // c2 + 24 therefore begin 10 below it.
    const auto c2 = y + c;
    const auto cw = std::min (w, w * 62 / 100);
    temperatureCaption.setBounds (x, c2 + 24, cw, 16);
    temperatureReadout.setBounds (x + cw, c2 + 24, w - cw, 16);
    resonanceCaption.setBounds (x, c2 + 40, cw, 16);
    resonanceReadout.setBounds (x + cw, c2 + 40, w - cw, 16);
    // A fixed size, whatever c is: 80 up from y + c / 2 and 188 high puts its middle on the knob's
    // centre.
    textureTiltGhost.setBounds (x + w / 2 - 94, y + c / 2 - 80, 188, 188);

    // The height left for the LFO group. A column 366 high with c = 140 leaves 366 - 140 - 66 =
    // 160, enough for the group to be laid out.
    const auto a = std::max (0, h + y - c2 - 66);
    if (a <= 119)
    {
        // Too little height: the rule and all the group's parts get empty bounds, so that none
        // stays where an earlier layout put it. Their visible flags are not touched.
        tempLfoRule = {};
        for (juce::Component* comp : std::initializer_list<juce::Component*> {
                 &tempLfoDepthKnob.slider, &tempLfoDepthKnob.caption, &tempLfoDepthKnob.value, &tempLfoRateKnob.slider,
                 &tempLfoRateKnob.caption, &tempLfoRateKnob.value, &tempLfoSyncButton, &tempLfoHeading })
            comp->setBounds ({});
        return;
    }

    const auto k = std::min (placement::labelWidth (tempLfoHeading, 6), w - 24);
    tempLfoHeading.setBounds (x, c2 + 66, k, 14);
    tempLfoRule = { x + k + std::min (w - k, 6), c2 + 72, w - k - std::min (w - k, 6), 1 };

    const auto top = c2 + 84;
    auto remaining = column.withTrimmedTop (0);
    // Each pass cuts its slot off the left of the remaining width, so a column of 200 gives two
    // slots of 100 with a 58 wide slider centred in each. Caption, slider and value touch one
    // another from top to bottom.
    for (auto* knob : { &tempLfoDepthKnob, &tempLfoRateKnob })
    {
        const auto cwid = std::min (remaining.getWidth(), w / 2);
        const auto slot = remaining.removeFromLeft (cwid);
        knob->caption.setBounds (slot.getX(), top, cwid, 14);
        knob->slider.setBounds (slot.getX() + (cwid - 58) / 2, top + 14, 58, 58);
        placement::setRadii (knob->slider, 19, 21, 28);
        knob->value.setBounds (slot.getX(), top + 72, cwid, 18);
    }
    tempLfoSyncButton.setBounds (x + w - 58, c2 + 178, 56, 20);
}

// Called from timerCallback on every tick, so the MIDI controls are compared first and written
// only when something differs.
void SorvaneContent::updateTextureAndMidi()
{
    auto raw = [this] (const char* id)
    {
        // An unknown id reads as 0, which here means off.
        const auto* value = processor.parameters.getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    };

    // MPE controls follow "mpe".
    const auto mpeOn = raw ("mpe") > 0.5f;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &slideList.box, &bendList.box, &slideList.previous, &slideList.next, &bendList.previous, &bendList.next,
             &slideList.caption, &bendList.caption })
        if (c->isEnabled() != mpeOn)
        {
            c->setEnabled (mpeOn);
            c->setAlpha (mpeOn ? 1.0f : 0.4f);
        }

    // The controller list follows the processor's profile.
    if (controllerList.box.getSelectedId() != processor.getControllerProfile() + 1)
    {
        // List ids start at 1 because 0 means no selection in a ComboBox, so profile 0 is id 1. No
        // notification is sent: the list is only following the processor and must not report a
        // choice by the user.
        controllerList.box.setSelectedId (processor.getControllerProfile() + 1, juce::dontSendNotification);
        updateRememberButton();
    }

    // The temperature ghosts, on every page.
    const auto t = raw ("temperature");
    const auto d = raw ("tempLfoDepth");
    // With the LFO running, the value is the moving one the processor publishes; at a depth of
    // practically zero it is the parameter itself and the tilt is 0. A depth of 0.8 with 0.5 let
    // through gives a tilt of 0.4.
    const auto value = d > 0.0001f ? processor.readout.temperatureNow.load() : t;
    const auto tilt = d > 0.0001f ? processor.readout.skyLetThrough.load() * d : 0.0f;
    textureTiltGhost.setTilt (t, value, tilt);
    innerTiltGhost.setTilt (t, value, tilt);

    if (currentPage == texture)
    {
        // Shows the moving value, not the knob's setting, so the text travels with the LFO.
        temperatureReadout.setText (temperatureText (value), juce::dontSendNotification);
        const auto r = raw ("resonance");
        // Resonance from 0 to 1 maps to a Q from 0.707 to 4.0; 0.5 gives about 2.35. Below 0.005
        // the text is "off" instead of the lowest Q.
        resonanceReadout.setText (r < 0.005f ? juce::String ("off") : "Q " + params::displayFixed (r * 3.293f + 0.707f, 1),
                                  juce::dontSendNotification);
    }
}
} // namespace sorvane
