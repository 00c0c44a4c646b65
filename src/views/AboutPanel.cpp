/*
 * Shows the product's name, version, description, data credit and contact links on a card centred
 * over a dimmed background. The static text functions feed both paint and the description for
 * screen readers, so the two cannot drift apart. resized places the card and the child buttons,
 * and paint draws the rest relative to the card's corner, so the two share offsets that must be
 * changed together. The close button, a press outside the card and Escape all end in onClose,
 * which the owner sets; the panel does not hide itself.
 */
#include "views/AboutPanel.h"

#include "look/Fonts.h"
#include "platform/Skin.h"

// The maker's addresses and the rights line are settings of the build; these are the defaults.
#ifndef TORVIK_SUPPORT_ADDRESS
#define TORVIK_SUPPORT_ADDRESS "support@wendmark.com"
#endif
#ifndef TORVIK_WEB_DOMAIN
#define TORVIK_WEB_DOMAIN "wendmark.com"
#endif
#ifndef TORVIK_RIGHTS_NOTICE
// The space after the escaped bytes is needed: a hex digit directly behind \xa9 would be read as
// part of the escape.
#define TORVIK_RIGHTS_NOTICE "\xc2\xa9 2026 Wendmark. All rights reserved."
#endif

namespace sorvane
{
namespace
{
const juce::String productName (JucePlugin_Name);

void setUpLink (juce::HyperlinkButton& link, const juce::String& text, const juce::URL& url)
{
    link.setButtonText (text);
    link.setURL (url);
    // false keeps the font at the given size; true would scale it to the button's height.
    link.setFont (mirrow::theme::sans (12.5f), false, juce::Justification::centredLeft);
}
} // namespace

juce::String AboutPanel::supportAddress()
{
    // The build can replace these macros with text beyond ASCII, which juce::String's plain char
    // constructor does not accept, so they are read as UTF-8.
    return juce::String::fromUTF8 (TORVIK_SUPPORT_ADDRESS);
}
juce::String AboutPanel::webDomain()
{
    return juce::String::fromUTF8 (TORVIK_WEB_DOMAIN);
}
juce::String AboutPanel::version()
{
    return JucePlugin_VersionString;
}
juce::String AboutPanel::tagLine()
{
    return "Wendmark synthesiser   version " + version();
}
juce::String AboutPanel::rightsNotice()
{
    return juce::String::fromUTF8 (TORVIK_RIGHTS_NOTICE);
}

juce::String AboutPanel::description()
{
    // paint gives this text at most four lines in a box of fixed height, so a longer wording needs
    // that layout checked.
    return "A week of real close approaches to Earth chooses the patch. How near, how fast, how large, how many, and "
           "whether they are coming or going place the sound inside seven hand-written anchors, and the week moves it "
           "between them.";
}

juce::String AboutPanel::dataCredit()
{
    return "Data: NASA NeoWs, JPL CNEOS. TORVIK uses publicly available NASA data. Independently developed; not "
           "affiliated with or endorsed by NASA.";
}

AboutPanel::AboutPanel()
{
    // Screen readers get what the card paints: the panel itself carries the texts.
    setTitle ("About " + productName);
    setDescription (productName + ", Wendmark synthesiser, version " + version() + ". " + description() + " " +
                    dataCredit() + " " + rightsNotice());
    // Focus lands on the panel when the editor brings it to the front, so Escape reaches it.
    setWantsKeyboardFocus (true);

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // onClose is looked up at the click, not copied here, so the owner can set it after
    // construction.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    setUpLink (mailLink, supportAddress(), juce::URL ("mailto:" + supportAddress()));
    setUpLink (webLink, webDomain(), juce::URL ("https://" + webDomain()));
    addAndMakeVisible (mailLink);
    addAndMakeVisible (webLink);

    refreshColours();
}

// The buttons keep copies of the skin's colours, so this has to run again after each change of
// skin. paint reads the current skin itself and needs no more than the repaint.
void AboutPanel::refreshColours()
{
    const auto& s = mirrow::skin::current();
    mailLink.setColour (juce::HyperlinkButton::textColourId, s.accent);
    webLink.setColour (juce::HyperlinkButton::textColourId, s.accent);
    closeButton.setColour (juce::TextButton::textColourOffId, s.text);
    // Text buttons have no outline colour of their own; the combo-box id is the one look-and-feels read for it.
    closeButton.setColour (juce::ComboBox::outlineColourId, s.edge);
    repaint();
}

void AboutPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The whole-number halves are taken apart, so in a panel of odd size the card sits on whole
    // pixels.
    card = {w / 2 - cardWidth / 2, h / 2 - cardHeight / 2, cardWidth, cardHeight};
    // Placed from the panel's centre, not the card's corner. For a card of 470 by 334, the size
    // paint's outline fits, the button starts 16 below the top, level with the heading, and ends
    // 22 from the right edge, in line with the text.
    closeButton.setBounds (w / 2 + 141, h / 2 - 151, 72, 26);
    // The links start where paint's label boxes end (22 + 118 = 140) and share their tops, 129 and
    // 153, and their height of 24.
    mailLink.setBounds (card.getX() + 140, card.getY() + 129, 270, 24);
    webLink.setBounds (card.getX() + 140, card.getY() + 153, 270, 24);
}

void AboutPanel::mouseDown (const juce::MouseEvent& event)
{
    // Both positions are in the panel's coordinates. Presses on the close button and the links go
    // to those children and do not arrive here.
    if (card.contains (event.getPosition()))
        return;
    if (onClose)
        onClose();
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // False lets the key travel on to the parent, so Escape with Shift, Ctrl or Alt stays free for
    // other uses.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (onClose)
        onClose();
    // Escape counts as used even when onClose is empty.
    return true;
}

void AboutPanel::paint (juce::Graphics& g)
{
    using mirrow::theme::monoTracked;
    using mirrow::theme::sans;
    const auto& s = mirrow::skin::current();
    const auto x0 = (float)card.getX(), y0 = (float)card.getY();
    const auto box = [x0, y0] (float x, float y, float w, float h)
    { return juce::Rectangle<float> (x0 + x, y0 + y, w, h); };
    // The same offset in whole pixels, for drawFittedText, which takes an integer rectangle.
    const auto boxInt = [this] (int x, int y, int w, int h)
    { return juce::Rectangle<int> (card.getX() + x, card.getY() + y, w, h); };

    // An alpha of 224 out of 255, about 88 percent, leaves what lies behind the panel faintly
    // visible.
    g.fillAll (s.base.withAlpha ((juce::uint8)224));

    g.setColour (s.panel);
    g.fillRoundedRectangle (card.toFloat(), 4.0f);
    g.setColour (s.edge);
    // Inset by half a pixel, from 0.5 to 469.5 across, so that a line one pixel wide fills whole
    // pixels instead of blurring over two.
    g.drawRoundedRectangle (box (0.5f, 0.5f, 469.0f, 333.0f), 4.0f, s.lineWidth);

    g.setColour (s.accent);
    g.setFont (monoTracked (11.0f, 0.2f));
    g.drawText ("ABOUT", box (22.0f, 16.0f, 426.0f, 26.0f), juce::Justification::centredLeft, false);

    g.setColour (s.backdrop);
    g.fillRect (box (22.0f, 50.0f, 426.0f, 1.0f));

    // The ringed planet: the globe in the accent, its tilted ring in the caption colour.
    g.setColour (s.accent);
    g.drawEllipse (box (33.0f, 78.0f, 26.0f, 26.0f), s.lineWidth);
    // The middle of the globe's box: 33 + 13 = 46 and 78 + 13 = 91. Moving the globe means moving
    // this too.
    const juce::Point<float> centre (x0 + 46.0f, y0 + 91.0f);
    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (1.04f * 36.0f, 14.0f).withCentre (centre));
    // The ring, 37.44 by 14, is built level and then turned about its own centre, so it stays
    // concentric with the globe. With y pointing down, -0.38 radians, about 22 degrees, lifts its
    // right end.
    ring.applyTransform (juce::AffineTransform::rotation (-0.38f, centre.x, centre.y));
    g.setColour (s.caption);
    g.strokePath (ring, juce::PathStrokeType (s.lineWidth));

    g.setColour (s.text);
    g.setFont (mirrow::theme::sansTracked (18.0f, true, 0.2f));
    // Set at the bottom of a box that ends at 93, where the tag line's box begins with its text at
    // the top, so the two lines keep together whatever their font sizes.
    g.drawText (productName, box (84.0f, 67.0f, 364.0f, 26.0f), juce::Justification::bottomLeft, false);
    g.setColour (s.caption);
    g.setFont (sans (11.5f));
    g.drawText (tagLine(), box (84.0f, 93.0f, 364.0f, 22.0f), juce::Justification::topLeft, false);

    g.setFont (monoTracked (8.5f, 0.18f));
    g.drawText ("EMAIL", box (22.0f, 129.0f, 118.0f, 24.0f), juce::Justification::centredLeft, false);
    g.drawText ("WEBSITE", box (22.0f, 153.0f, 118.0f, 24.0f), juce::Justification::centredLeft, false);

    // Wrapped onto their lines at full width: the framework would rather squeeze a text that nearly fits onto one.
    g.setFont (sans (11.5f));
    // Four lines in 46 pixels leave 11.5 for each, the font's size. The box ends at 235, 8 above
    // the credit's, which ends at 273, 10 above the rule.
    g.drawFittedText (description(), boxInt (22, 189, 426, 46), juce::Justification::topLeft, 4, 1.0f);
    g.setFont (sans (10.5f));
    g.drawFittedText (dataCredit(), boxInt (22, 243, 426, 30), juce::Justification::topLeft, 2, 1.0f);

    g.setColour (s.backdrop);
    g.fillRect (box (22.0f, 283.0f, 426.0f, 1.0f));

    g.setColour (s.caption);
    g.setFont (sans (10.5f));
    g.drawText (rightsNotice(), box (22.0f, 292.0f, 426.0f, 16.0f), juce::Justification::centredLeft, false);
}
} // namespace sorvane
