#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
/** The About overlay the editor's "i" button shows: it darkens everything beneath it and draws a centred card of
    470 x 334 with the product's name, version and tag line, a ringed-planet logo, the maker's mail and web links, a
    short description, the data credit and the rights notice, and a "Close" button. "Close", a press outside the card
    and Escape ask the owner to hide it through `onClose`. The panel covers the whole content; the editor creates it
    hidden. Colours come from the current skin at paint time. Message thread only. */
class AboutPanel : public juce::Component
{
public:
    AboutPanel();

    /** Asks the owner to hide the panel: called by "Close", by a press outside the card and by Escape. */
    std::function<void()> onClose;

    /** The card's bounds in the panel, set by `resized`. */
    juce::Rectangle<int> card;

    juce::TextButton closeButton{"Close"};
    /** Shows the maker's support address and opens a "mailto:" link to it. */
    juce::HyperlinkButton mailLink;
    /** Shows the maker's web domain and opens its site over https. */
    juce::HyperlinkButton webLink;

    /** A press inside the card does nothing; any other press calls `onClose`. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Escape without shift, control or alt calls `onClose` and is consumed; other keys go on to the parent. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    /** Centres the card and places "Close" and the two links on it; the card keeps its size however small the panel. */
    void resized() override;

    /** Links in the accent colour, "Close" in main text with the outline colour; repaints. Call after a skin change. */
    void refreshColours();

    static constexpr int cardWidth = 470, cardHeight = 334;

    /** The maker's support address, the mail link's text. */
    static juce::String supportAddress();
    /** The maker's web domain, the web link's text; the link opens "https://" and the domain. */
    static juce::String webDomain();
    /** The plug-in's version, "1.0.0": the one source of every version text the editor shows. */
    static juce::String version();
    /** "Wendmark synthesiser   version " and the version. */
    static juce::String tagLine();
    /** What the instrument does, in one paragraph. */
    static juce::String description();
    /** Where the sky data comes from, and that the maker is not NASA. */
    static juce::String dataCredit();
    /** One line naming the rights holder. */
    static juce::String rightsNotice();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace sorvane
