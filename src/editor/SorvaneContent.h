#pragma once

#include "editor/KeyPreview.h"
#include "editor/KeyboardReturn.h"
#include "look/HaverinLookAndFeel.h"
#include "patches/Manifest.h"
#include "platform/FileWorker.h"
#include "plugin/CcMap.h"
#include "views/AboutPanel.h"
#include "views/AccessProxy.h"
#include "views/ChromeFader.h"
#include "views/ClickTargets.h"
#include "views/EarthCap.h"
#include "views/FocusVeil.h"
#include "views/FrameTimer.h"
#include "views/Frames.h"
#include "views/GhostRim.h"
#include "views/GlyphButtons.h"
#include "views/HeldKeyboard.h"
#include "views/HintGlow.h"
#include "views/Horizon.h"
#include "views/Knob.h"
#include "views/AnchorView.h"
#include "views/BendDisc.h"
#include "views/TemperPick.h"
#include "views/TiltGhost.h"
#include "editor/ChoiceIdAttachment.h"
#include "editor/FilePicker.h"
#include "views/OrbitView.h"
#include "views/OriginPanel.h"
#include "views/PatchGrid.h"
#include "views/RadialMixer.h"
#include "views/SegmentSelector.h"
#include "views/ShapeRail.h"
#include "views/SkyChooser.h"
#include "views/SkyOrder.h"
#include "views/SkyReadout.h"
#include "views/SliderAttachment.h"
#include "views/TakeStrip.h"
#include "views/WeekRing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sorvane
{
class SorvaneProcessor;

/** The editor's whole user interface: one component of 1400 by 860 design pixels (978 with the keyboard deck) that
    the editor window scales. It owns every control of the chrome and the pages by value, attaches them to the
    processor's parameters, shows one page at a time and keeps itself in step with the processor through an 8 Hz
    timer. Message thread only.

    Its operations live in source files by concern:
    - set-up and the chrome: ContentConstruction.cpp (members, set-up helpers, hover texts), ContentChrome.cpp (chrome
      layout, keyboard deck, title strip), ContentPages.cpp (page layouts), ContentSections.cpp (showing a page, the
      page and LFO tabs), ContentTimer.cpp (the 8 Hz timer and its captions), ContentSkin.cpp (applying a skin);
    - controls shared by the pages: ContentSteppers.cpp (choice steppers), ContentSelectors.cpp (segment selectors and
      their captions), ContentChoiceMenus.cpp (choice and destination menus), ContentValues.cpp (reading and writing
      parameter values), ContentText.cpp (the embedded faces at a size);
    - the pointer's overlays and hints: ContentOverlays.cpp (focus, Escape and the status line around an overlay),
      ContentPageFlips.cpp (what the week ring's and the bend disc's flips share), ContentHints.cpp (glow tours);
    - SKY: ContentSkyPage.cpp (its views' wiring and timer step, the sky chooser's place), ContentSkyFlips.cpp (the
      ring flip, the sky chooser overlay), ContentSkyMenu.cpp (the sky menu, installed weeks, the week status);
    - OSC MIXER: ContentMixerPage.cpp (controls, layout, meters), ContentMixerFocus.cpp (the mixer and source panels
      brought forward), ContentTakeFiles.cpp (the take, its files and drops);
    - PATCHES: ContentPatchesPage.cpp (the patch grid and selection), ContentPatchSave.cpp (the SAVE dialog),
      ContentFileMenu.cpp (the file menu), ContentPatchFiles.cpp (patch and pack files), ContentFileWork.cpp (long
      file work and its progress line);
    - TEXTURE and MIDI: ContentTexturePage.cpp, ContentMidiPage.cpp (with the bend disc's flip), ContentMidiLearn.cpp
      (MIDI learn and controller profiles);
    - actions: ContentActions.cpp (INIT, hints, skin, choosing a Scala file), ContentScalaFiles.cpp (a Scala file
      chosen, and the file messages over the window);
    - screen readers: ContentAccess.cpp. */
class SorvaneContent : public juce::Component, public juce::FileDragAndDropTarget, public FrameTimer
{
public:
    /** The pages, with -1 for none. ENVELOPE has no tab on screen and no controls of its own. */
    enum Section : int
    {
        noSection = -1,
        sky = 0,
        oscMixer = 1,
        envelope = 2,
        patches = 3,
        texture = 4,
        midi = 5
    };

    /** The page names, which become the tab texts, and the tabs' hover texts, indexed by Section. */
    static const std::array<const char*, 6> sectionNames;
    static const std::array<const char*, 6> sectionHints;

    /** A rotary knob with a caption and a value readout; its `name` is the caption passed to `setUpKnob` and its
        `flags` hold `alwaysShown` and `onPagePanel`. */
    using Knob = sorvane::Knob;

    /** The SKY page's views. */
    using OrbitView = sorvane::OrbitView;
    using SkyReadout = sorvane::SkyReadout;
    using OriginPanel = sorvane::OriginPanel;
    using WeekRing = sorvane::WeekRing;
    using SkyOrder = sorvane::SkyOrder;
    using SkyChooser = sorvane::SkyChooser;
    using EarthCap = sorvane::EarthCap;
    using FocusVeil = sorvane::FocusVeil;

    /** Knob flags: shown on every page and with no page (the bottom row); drawn on a page's panel, so its labels
        take the on-panel colours. */
    enum KnobFlags : int
    {
        alwaysShown = 1,
        onPagePanel = 2
    };

    static bool hasFlag (const Knob& knob, int flag) noexcept { return (knob.flags & flag) != 0; }
    static void setFlag (Knob& knob, int flag, bool on) noexcept
    {
        knob.flags = on ? (knob.flags | flag) : (knob.flags & ~flag);
    }

    /** A choice parameter shown as a list (or a menu button in its place) between "<" and ">" steppers that wrap. */
    struct Chooser
    {
        Chooser();

        juce::ComboBox box;
        juce::Label caption;
        juce::TextButton previous { "<" };
        juce::TextButton next { ">" };
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
        juce::String paramId;
        int page = noSection;
        juce::TextButton menu;
        bool hasMenu = false;
    };

    /** The controls of one LFO slot on the SKY page. */
    struct LfoRow
    {
        Knob intensity, rate, phase;
        juce::TextButton sync { "SYNC" };
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
        juce::TextButton destination;
        juce::TextButton previous { "<" }, next { ">" };
    };

    explicit SorvaneContent (SorvaneProcessor& processorToUse);
    ~SorvaneContent() override;

    //==================================================================================================================
    /** Called after the keyboard deck was shown or hidden and the content laid out again; the editor resizes. */
    std::function<void()> onDeckChanged;

    /** The week files of the Datasets folder, sorted by name. */
    std::vector<juce::File> installedWeeks;

    //==================================================================================================================
    // Design geometry

    /** The design rectangle of a page: (54, 118, 1292, 448). */
    static juce::Rectangle<int> pageArea();
    /** 978 while the keyboard deck is shown, else 860. */
    int designHeight() const noexcept;
    bool isDeckShown() const noexcept { return deckShown; }

    //==================================================================================================================
    // Overrides
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void focusGained (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    //==================================================================================================================
    // Construction helpers (ContentConstruction.cpp)

    /** Stores the hover text of a control and listens to its mouse, so that hovering it shows the text. */
    void setHint (juce::Component& control, const juce::String& text);
    /** Puts a text into the status line when it differs from the one shown, in the hint colour; empty text clears it,
        or brings back a kept file message in its own colour. */
    void showHint (const juce::String& text);
    /** The hover text stored for a control, empty when none. */
    juce::String hintFor (juce::Component& control) const;

    /** Fills and wires a chooser: items with IDs 1.., caption, steppers, menu button when it has one, attachment. */
    void addChooser (Chooser& chooser, const juce::String& paramId, const juce::String& captionText, int page,
                     const juce::StringArray& items, const juce::String& hint);
    /** Sets up and attaches one knob. */
    void setUpKnob (Knob& knob, const juce::String& paramId, const juce::String& captionText, int page,
                    const juce::String& suffix, int decimals, const juce::String& hint);

    //==================================================================================================================
    // Layout (ContentChrome.cpp, ContentPages.cpp)

    /** Places the chrome and ends with the page layout. */
    void layOutChrome();
    /** Places the controls of the page shown. */
    void layOutSection();
    /** Places a chooser's caption, steppers and list (or menu button) inside an area. */
    void layOutChooser (Chooser& chooser, juce::Rectangle<int> area);
    /** Shows or hides the keyboard deck, stores the choice in the project and tells the editor. */
    void setKeyboardShown (bool shown);
    /** Paints the title strip, the screen, the frames and the rules the layouts leave. */
    void paintTitleStrip (juce::Graphics& g);
    /** The logo, the product name, the tag line, the maker, the version line and the "i" glyph. */
    void paintTitleMarks (juce::Graphics& g);
    /** The layers of the title strip that change only with the skin and the deck: the surround, the plate, the
        screen and the page frame. */
    void paintStaticLayers (juce::Graphics& g);
    /** What the static layers depend on besides the size they are drawn at: the skin and the design height. */
    juce::String staticLayersKey() const;
    /** Set by an owner that paints `paintStaticLayers` below the content itself (from a cached image), so that the
        content's paint leaves them out. */
    bool staticLayersPaintedBelow = false;

    //==================================================================================================================
    // Pages (ContentSections.cpp)

    /** Shows one page, or none (-1): ends the page's animations, sets every control's visibility, marks the tab and
        lays everything out again. */
    void showSection (int section);
    int currentSection() const noexcept { return currentPage; }

    //==================================================================================================================
    // Steppers (ContentSteppers.cpp) and tabs (ContentSections.cpp)

    /** Moves a choice parameter by one step, wrapping at the ends, as one gesture; calls useBuiltInWeek for "week". */
    void stepChooser (const juce::String& paramId, int step, int count);
    /** Moves a choice parameter to the target index returned by `next` from its current one; no gesture when the
        target equals the current index. Returns whether it wrote. */
    bool stepClamped (const juce::String& paramId, const std::function<int (int)>& next);
    /** A choice stepped by delta and held at its first and last of count entries ("retroBars", "fileBars"); nothing
        at all (no gesture) when that changes nothing. */
    void stepIndexClamped (const juce::String& paramId, int delta, int count);
    /** A modulation destination ("lfoDest" .. "lfo4Dest", "envDest", "pressureDest") stepped in menu order, held at
        the ends; the destination captions follow. */
    void stepDestinationParameter (const juce::String& paramId, int delta);
    /** The mod-wheel destination stepped in its menu order ("Tremolo" second), held at the ends. */
    void stepWheelDestination (int delta);
    /** EVA's time: a bar length while it follows the song ("transitSync" on), else its seconds times 1.5 or two
        thirds, held within 4..240 s; written in one gesture even when unchanged. */
    void stepTransitTime (int delta);
    /** Sets a transit parameter to a value in its own units in one gesture, then refreshes the EVA time caption. */
    void setTransitParameter (const char* paramId, float value);
    /** The temperament stepped with wrapping, after dropping a loaded Scala scale. */
    void stepTemperament (int delta);
    /** The Moonbounce time stepped and held at "1/16" and "1 bar"; its caption follows. */
    void stepMoonTime (int delta);
    /** An MPE choice ("mpeSlideDest", "mpeBend") stepped and held at its ends. */
    void stepMpeChoice (const juce::String& paramId, int delta);
    /** The EVA time value button shows the time's value text, without " a wave". */
    void updateTransitCaption();
    /** The Moonbounce time value button shows the note division. */
    void updateMoonTimeCaption();
    /** The wave EVA is on (the wave being left during the first half of a crossing), -1 when EVA is not walking. */
    int currentTransitWave() const;

    //==================================================================================================================
    // Selectors (ContentSelectors.cpp)

    /** Binds a selector to its parameter and item names, gives it its hover text, and styles and adds its caption
        and value labels. */
    void setUpSelector (SegmentSelector& selector, const juce::String& captionText, const juce::String& paramId,
                        const juce::StringArray& items, const juce::String& hint);
    /** Draws wave i's middle frame as a 29-point line across area, in the current colour and the wave selector's
        stroke width. */
    void paintWaveGlyph (juce::Graphics& g, int index, juce::Rectangle<float> area) const;

    /** Runs the click of page tab i: shows page i, or no page when it is already shown. */
    void tabClicked (int section);
    /** Shows LFO slot n (0..3) or the envelope (4) on the SKY page. */
    void showModulator (int slot);

    //==================================================================================================================
    // Patch, hint, skin and tuning actions (ContentActions.cpp)

    /** INIT: the patchable parameters go to their defaults and the take is dropped, as one undo step; the patch is
        then marked as the initial one. */
    void initPatch();
    /** "Show hints": flips the stored hint setting for this and later instances, forgets which pages were toured and,
        when hints came on, tours the page shown. */
    void toggleHints();
    /** Makes the named skin current when it is not already, remembers it in "skin.txt" and applies it. */
    void chooseSkin (const juce::String& name);
    /** Opens the dialog that picks a Scala file; its choice goes to `loadScala`. */
    void chooseScalaFile();
    /** Loads a Scala file as the tuning (refused unread above 262144 bytes) and says in the status line how it went. */
    void loadScala (const juce::File& file);

    /** The content's one file dialog, replaced by each new one. */
    std::unique_ptr<FilePicker> fileChooser;

    //==================================================================================================================
    // Timer and captions (ContentTimer.cpp)

    void updateHistoryButtons();
    void updateDestinationCaptions();
    void updateWeekStatus();
    void updateLearnCaptions();
    void updateWeekTitles();
    /** Follows the readout's four source meters (WAVES, BINARY STAR, CAPTURE, SOLAR WIND) into their shown fills. */
    void updateMeters();

    //==================================================================================================================
    // Skin (ContentSkin.cpp)

    /** Writes every control's colours and fonts from the current skin and shows the page again. */
    void applySkin();
    /** Gives the controls that sit on the editor's screens their screen colours. */
    void applySkinColours();

    //==================================================================================================================
    SorvaneProcessor& processor;

    OrbitView orbitView;
    Backdrop backdrop;
    SkyReadout skyReadout;
    OriginPanel originDiagram, originCard; ///< the provenance views: diagram, and card (variant 1)
    AboutPanel aboutPanel;
    juce::Label statusLine;
    int lastPassingIndex = -1;
    int currentPage = noSection;

    std::array<juce::TextButton, 6> tabs;
    juce::TextButton aboutButton { "i" };
    bool aboutHover = false;

    juce::TextButton holdButton { "HOLD" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> holdAttachment;
    juce::TextButton killButton { "KILL" };
    juce::TextButton autoKillButton { "AUTO KILL" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoKillAttachment;

    HaverinLookAndFeel lookAndFeel;
    Frame frame;

    KeyboardKey keyboardButton;
    HeldKeyboard keyboard;
    bool deckShown = false;

    juce::TextButton installWeekButton { "INSTALL A WEEK" };
    juce::Label weekStatus;
    juce::TextButton patchPrevious { "<" }, patchNext { ">" };
    Chooser weekChooser;

    /** The bottom row in construction order: GRAVITY, TONE, SPACE, EDGE, ATTACK, RELEASE, ABSORB, LEVEL. */
    std::array<Knob, 8> bottomRow;

    juce::TextButton freezeButton { "FREEZE" };

    /** The inner knobs nested in TONE, ATTACK, RELEASE and SPACE. */
    InnerSlider innerTemperature, innerShimmer, innerDecay, innerSustain;
    std::unique_ptr<SliderAttachment> innerTemperatureAttachment, innerDecayAttachment, innerSustainAttachment,
        innerShimmerAttachment;

    /** The chrome rules the layout leaves for the title strip. */
    juce::Rectangle<float> dividerRule;
    std::vector<juce::Point<float>> chevronDots;
    std::vector<juce::Rectangle<float>> tabDividers;
    juce::Line<float> linkLine;

    /** The SKY page's LFO panel. */
    std::array<LfoRow, 4> lfoRows;
    std::array<juce::TextButton, 4> lfoTabs;
    int shownModulator = 0;
    std::array<juce::Label, 3> lfoCaptions;
    ShapeRail shapeRail;
    juce::Label shapeName;
    int shapeCaptionKey = -1;
    juce::TextButton envTab { "ENV" };
    juce::TextButton envDestination;
    juce::TextButton envPrevious { "<" }, envNext { ">" };
    std::array<Knob, 4> envKnobs; ///< INTENSITY, ATTACK, DECAY, SUSTAIN
    juce::Label lfoHeading, assignedTo, lfoDestinationCaption;
    juce::Rectangle<int> lfoHeaderRule;

    Knob orbitKnob;
    WeekRing weekRing;
    SkyOrder skyOrder;
    EarthCap globeCap;
    juce::Rectangle<int> ringFlipTarget;

    /** The WAVES, OCTAVE and BEND RANGE selectors (the last never shown: the bend disc stands in its place), each
        with its caption and value labels, and the PAIR readout. The wave selector's value label is the wave name
        caption. */
    SegmentSelector waveSelector, intervalSelector, bendRangeSelector;
    juce::Label pairReadoutLabel;
    juce::Label& waveCaption() noexcept { return waveSelector.caption; }
    juce::Label& waveName() noexcept { return waveSelector.value; }
    juce::Label& octaveValue() noexcept { return intervalSelector.value; }
    juce::Label& bendRangeValue() noexcept { return bendRangeSelector.value; }
    juce::Label& pairReadout() noexcept { return pairReadoutLabel; }
    int waveCaptionIndex = -1;
    /** The wave EVA was on at the last skin application. */
    int skinTransitWave = -1;

    /** The value buttons of EVA's time and of the Moonbounce time, between their steppers. */
    juce::TextButton evaTimeValue, moonTimeValue;

    /** The animations of the overlays: a 16 ms tween and a progress 0..1 (0 closed) each, for the mixer brought
        forward, one source brought forward (`focusedQuad`, 1..4), the sky chooser, the week ring's flip to the sky
        order and the bend disc's flip to the temperament picker. A new content starts each at its processor flag's
        end value. */
    Tween mixerFocusTween, quadFocusTween, skyChooserTween, ringFlipTween, discFlipTween;
    float mixerFocusProgress = 0.0f, quadFocusProgress = 0.0f, skyChooserProgress = 0.0f, ringFlipProgress = 0.0f,
          discFlipProgress = 0.0f;
    int focusedQuad = 0;
    /** The components the source focus moved, put back when a page is shown. */
    std::vector<juce::Component*> focusMoved;

    /** Smoothstep of the mixer-focus progress and of the quad-focus progress. */
    float mixerFlipEase() const noexcept;
    float pageFlipEase() const noexcept;

    /** The 27 hint glows, numbered 1 to 27 (`glow (n)`): rounded rectangles for 1 to 5, 8, 9 and 11, rings for the
        others; 19 flashes around GRAVITY, the others make up the pages' tours. */
    std::array<HintGlow, 27> glows { HintGlow { false }, HintGlow { false }, HintGlow { false }, HintGlow { false },
                                     HintGlow { false }, HintGlow { true },  HintGlow { true },  HintGlow { false },
                                     HintGlow { false }, HintGlow { true },  HintGlow { false }, HintGlow { true },
                                     HintGlow { true },  HintGlow { true },  HintGlow { true },  HintGlow { true },
                                     HintGlow { true },  HintGlow { true },  HintGlow { true },  HintGlow { true },
                                     HintGlow { true },  HintGlow { true },  HintGlow { true },  HintGlow { true },
                                     HintGlow { true },  HintGlow { true },  HintGlow { true } };
    HintGlow& glow (int number) noexcept { return glows[(size_t) (number - 1)]; }
    /** The 26 tour glows (all but the 19th) in member order. */
    std::vector<HintGlow*> hintGlows();
    /** A page's tour, in tour order (OSC MIXER leaves out LOAD and FREEZE while a take is loaded). */
    std::vector<HintGlow*> hintGlowsFor (int section);
    /** Plays a page's tour once per instance while tours are on: the glows start one after another, each when the
        one before hands off. The first tour of any page turns tours off for instances made later ("hints.txt"). */
    void showSectionHints (int section);
    /** Grows a glow around a control by m on every side and brings it to the front. */
    void placeGlow (HintGlow& glow, const juce::Component& control, int m);

    /** Hover marks of the inner TEMPERATURE, SHIMMER, DECAY and SUSTAIN knobs: while set, their host knob's caption
        names them. */
    std::array<bool, 4> innerHover { false, false, false, false };
    /** Hover mark of the RETROGRADE knob: while set (or while it is pressed) the knob and its caption are lit. Kept
        through a drag that leaves the knob. */
    bool retrogradeHover = false;

    /** The patch bar. */
    juce::ComboBox patchList;
    PatchStar starButton;
    juce::TextButton saveButton { "SAVE" }, initButton { "INIT" };
    HistoryButton undoButton { false }, redoButton { true };
    juce::TextButton fileMenuButton;

    std::map<juce::Component*, juce::String> hintMap;
    juce::String shownHint;

    /** The knobs that take MIDI learn, the bottom row first. */
    std::vector<Knob*> learnableControls;

    /** What a learnable knob shows and what it was worked out from, so that a tick that finds nothing changed sets
        nothing and formats nothing. */
    struct LearnShown
    {
        bool resolved = false;
        juce::RangedAudioParameter* parameter = nullptr;
        int index = -1;
        bool bipolar = false;
        /** The glow: the parameter's normalised value and the lamp it was lit from. */
        float glowValue = -1.0f;
        juce::Colour glowLamp;
        /** The caption: whether it waited for a controller and the room it had (a change of the controller map
            works every caption out afresh). */
        bool captionKnown = false;
        bool waiting = false;
        int room = -1;
        /** The value text: the slider's value and the readout shown beside it (`noReadout` for none). */
        bool valueKnown = false;
        double value = 0.0;
        float readout = 0.0f;
    };
    /** One for each of `learnableControls`, in its order; emptied when the skin or the knobs change. */
    std::vector<LearnShown> learnShown;
    /** The controller map as the captions last showed it (parameter index per controller). */
    std::array<int, CcMap::numControllers> learnBindsShown {};

    /** The shown fill of each source's meter, -1 until the first tick on OSC MIXER turns it on. */
    std::array<float, 4> sourceMeters { -1.0f, -1.0f, -1.0f, -1.0f };

    /** The processor's held-note words seen at the last tick. */
    std::array<std::uint64_t, 2> heldNoteCopy { 0, 0 };

    /** The wave name, OCTAVE and BEND RANGE value labels follow their selectors (and EVA's walk). */
    void updateSelectorCaptions();

    //==================================================================================================================
    // TEXTURE and MIDI pages, choice menus, destination menu, MIDI learn and controller profiles
    // (ContentTexturePage.cpp, ContentMidiPage.cpp, ContentChoiceMenus.cpp, ContentMidiLearn.cpp, ContentScalaFiles.cpp)

    using AnchorView = sorvane::AnchorView;
    using BendDisc = sorvane::BendDisc;
    using TemperPick = sorvane::TemperPick;
    using TiltGhost = sorvane::TiltGhost;

    /** A list between "<" and ">" on the MIDI page, with its caption; its attachment maps item ID - 1 to the
        choice index. */
    struct MidiList
    {
        juce::ComboBox box;
        juce::Label caption;
        juce::TextButton previous { "<" }, next { ">" };
        std::unique_ptr<ChoiceIdAttachment> attachment;
    };

    AnchorView anchorView { processor };
    juce::Slider temperatureKnob;
    InnerSlider resonanceKnob;
    std::unique_ptr<SliderAttachment> temperatureAttachment, resonanceAttachment;
    juce::Label temperatureCaption, resonanceCaption, temperatureReadout, resonanceReadout;
    juce::Label tailHeading, moonTimeCaption, tempLfoHeading;
    juce::TextButton embersButton { "EMBERS" }, moonbounceButton { "MOONBOUNCE" }, pingPongButton { "PING-PONG" };
    juce::TextButton moonTimePrevious { "<" }, moonTimeNext { ">" }, tempLfoSyncButton { "SYNC" };
    Knob moonFeedbackKnob, moonMixKnob, tempLfoDepthKnob, tempLfoRateKnob;
    TiltGhost textureTiltGhost, innerTiltGhost;
    juce::Rectangle<int> tempLfoRule, tailRule;

    BendDisc bendDisc;
    TemperPick temperPick;
    juce::Rectangle<int> discFlipTarget;
    juce::Label midiNote;
    juce::TextButton monoButton { "MONO" }, mpeButton { "MPE" };
    MidiList slideList, bendList, pressureList, wheelList, controllerList;
    LockButton rememberButton;
    juce::Label velocityCaption, glideCaption;
    Knob pressureAmountKnob, velocityCurveKnob, velocityToToneKnob, glideKnob, wheelAmountKnob, tremoloRateKnob;
    /** The toggles' attachments of both pages; declared after every button they hold, so they go first. */
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> pageButtonAttachments;

    /** The MIDI page's knobs, lists and buttons shown or hidden with the TEXTURE and MIDI pages. */
    void showTextureAndMidiControls (int section);
    void layOutTexturePage();
    /** Places the TEMPERATURE column inside a rectangle. */
    void layOutKnobs (juce::Rectangle<int> column);
    void layOutMidiPage();
    /** Readouts, MPE dimming and the controller list on the timer's tick. */
    void updateTextureAndMidi();
    /** The tremolo RATE is lit only while the mod wheel drives the tremolo. */
    void updateTremoloRateDim();
    /** Turns the bend disc over to the temperament picker (true) or back, animated while MIDI is shown. Starting from
        rest it takes the pictures of the bend-range labels the disc carries and drops the veil's picture. */
    void flipBendDisc (bool flipped);
    /** The bend disc's hover text: its own, or the temperament's sentence while it lies under the picker. */
    juce::String bendDiscHoverText() const;
    /** Shows the disc flip at `discFlipProgress`: the disc zooms towards `discFlipTarget` and fades into a blurred
        copy of itself, the temperament picker fades in on top, the labels fade and the veil darkens the page. */
    void updateDiscFlip();

    /** The moonTime menu and its result (item ID, 0 for dismissed). */
    juce::PopupMenu moonTimeMenu() const;
    void moonTimeMenuChosen (int id);
    /** The EVA time menu and its result. */
    juce::PopupMenu evaTimeMenu() const;
    void evaTimeMenuChosen (int id);
    /** The temperament menu and its result. */
    juce::PopupMenu temperamentMenu() const;
    void temperamentMenuChosen (int id);
    /** The destination menu of a choice parameter: sections of the destination table, the current one ticked. */
    juce::PopupMenu destinationMenu (const juce::String& paramId) const;
    void destinationMenuChosen (const juce::String& paramId, int id);
    void showDestinationMenu (const char* paramID, juce::Component& target);
    /** Shows a menu at a control; the result reaches `handler` only while the content exists. */
    void showMenuAt (juce::PopupMenu menu, juce::Component& target,
                     std::function<void (SorvaneContent&, int)> handler);
    /** The result callback of a menu: calls `handler` with the item ID only while the content still exists. */
    std::function<void (int)> menuAnswer (std::function<void (SorvaneContent&, int)> handler);

    /** The 50 learnable knobs as (caption, parameter ID), in list order. */
    static const std::array<std::pair<const char*, const char*>, 50>& learnableOrder();
    /** Every knob made by `setUpKnob`, in the order made. */
    std::vector<Knob*> knobsMade;
    /** Rebuilds `learnableControls` in the order of `learnableOrder` from the knobs made. */
    void orderLearnableControls();
    /** The learn menu of a parameter (flat index) headed by its caption. */
    juce::PopupMenu learnMenu (int index, const juce::String& caption) const;
    void showLearnMenu (const juce::String& paramID, const juce::String& caption, juce::Component& target);
    void learnMenuChosen (int index, int result);
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    /** The radial mixer asks to learn arm n's level: the learn menu headed by the arm's name, at the mixer. */
    void armLearnRequested (int arm);
    /** Selects a controller profile (clamped to 0..10) and follows it with the list, the file and the captions. */
    void chooseControllerProfile (int index);
    /** The remember button on while "controller.txt" names the selected profile. */
    void updateRememberButton();
    /** Remembers the selected profile for new instances, or forgets it when it is already remembered. */
    void rememberControllerClicked();

    /** The Scala dialog's completion: loads the chosen file when it is an existing file. */
    void scalaFileChosen (const juce::File& file);
    /** Shows the outcome of a file the user gave (a scale, a take) in the status line, a failure in the hazard's hue,
        and keeps it until the next action: a control's hover text shows over it meanwhile and it comes back when the
        hover ends. Empty text ends a kept outcome quietly. */
    void showFileMessage (const juce::String& text, bool failure = false);
    /** showFileMessage from the message queue: for what a press does, which the watcher of the next action hears only
        after the pressed control, and would otherwise end at once. */
    void showFileMessageAfterPress (const juce::String& text, bool failure = false);
    /** The next action (a press anywhere in the content, a key, another file) ends a kept file message; the line
        clears when it was showing it and a hover text stays where one shows. */
    void dropFileMessage();
    /** The colour of the kept file message in the current skin. */
    juce::Colour fileMessageInk() const;
    /** Hears the musician's next action for `dropFileMessage`: the presses on the content and all its children, and
        the keys that reach the window the content sits in (where they go while no control has the keyboard focus).
        It takes nothing from anyone: every event goes on where it went. */
    struct NextActionWatcher final : juce::MouseListener, juce::KeyListener
    {
        explicit NextActionWatcher (SorvaneContent& owner) : content (owner) {}
        ~NextActionWatcher() override { watchKeysOf (nullptr); }
        void mouseDown (const juce::MouseEvent&) override { content.dropFileMessage(); }
        bool keyPressed (const juce::KeyPress&, juce::Component*) override
        {
            content.dropFileMessage();
            return false;
        }
        /** Listens to the keys of this window (none when null) instead of the one before. */
        void watchKeysOf (juce::Component* window) { moveKeyListener (*this, keysOf, window); }
        SorvaneContent& content;
        juce::Component::SafePointer<juce::Component> keysOf;
    };
    NextActionWatcher nextActionWatcher { *this };
    /** Gives the keyboard focus back to the content whenever a dialog, a message, a menu or an overlay lets it go, so
        that Escape and the other keys reach the content at once. */
    KeyboardReturn keyboardReturn { *this };
    /** Escape while long file work runs stops it, wherever in the window the keyboard focus is (the search field, a
        knob, an overlay): the status line says "Press Escape to stop." then, and nothing takes the key first. Other
        keys, and Escape with no work to stop, go where they went. */
    bool previewKey (const juce::KeyPress& key);
    KeyPreview keyPreview { *this, [this] (const juce::KeyPress& key) { return previewKey (key); } };
    /** The kept file message, empty when none; whether it tells a failure. */
    juce::String fileMessage;
    bool fileMessageFailed = false;

    //==================================================================================================================
    // SKY page: its views, the sky menu and installed weeks, the ring flip and the sky chooser (ContentSkyPage.cpp,
    // ContentSkyMenu.cpp, ContentSkyFlips.cpp)

    /** Sky menu ids: 1..30 a built-in week (index + 1), 1000 + i installed week i, and the three actions. */
    enum SkyMenuIds : int
    {
        firstInstalledWeekId = 1000,
        installWeekId = 9001,
        backToBuiltInId = 9002,
        showDatasetsId = 9003
    };

    /** The five groups of the built-in weeks, in menu order. */
    static const std::array<const char*, 5> weekGroups;

    /** The sky menu as it stands now: the built-in weeks in their groups, the installed weeks, install, back to the
        built-in week and the datasets folder. Rescans the installed weeks first. */
    juce::PopupMenu skyMenu();
    /** Builds the sky menu and shows it at target (the content when null); returns at once. Its result goes to
        `skyMenuResult` unless the content is gone by then. */
    void showSkyMenu (juce::Component* target);
    /** Runs the sky menu's item id (0 or below does nothing). */
    void skyMenuResult (int result);
    /** Opens the install dialog; its chosen files go to `installWeekFiles`. Returns at once. */
    void importDataset();
    /** Installs the chosen week files into the Datasets folder through the sky data's checks, tells about the ones that
        failed and plays the last one installed. Nothing happens for an empty list (a cancelled dialog). */
    void installWeekFiles (const juce::Array<juce::File>& files);
    /** Checks one installed week file and plays it, or puts the check's reason in the week status. */
    void playInstalledWeek (const juce::File& file);
    /** Lists the week files of the Datasets folder into `installedWeeks`, in natural order of their names. */
    void rescanDatasets();

    /** Week ring flip and the sky chooser overlay. */
    void flipWeekRing (bool flipped);
    void updateRingFlip();
    void snapshotRingFlip();
    void setSkyChooserOpen (bool open);
    void animateSkyChooser();
    /** Closes the ring flip or the sky chooser by the closing rule: animated on its own page, at once elsewhere. */
    void closeRingFlip();
    void closeSkyChooser();
    /** The GRAVITY dial of the sky chooser moved: the glow around the bottom-row GRAVITY knob flashes. */
    void flashGravityGlow();

    SkyChooser skyChooser;
    /** The passing index and week the provenance cards were last repainted for. */
    int cardPassingIndex = -2;
    const void* cardWeek = nullptr;
    /** The serial of the week the ring, the orbit and the title strip's count were last redrawn for. */
    std::int64_t shownWeekSerial = 0;

    // OSC MIXER page (ContentMixerPage.cpp: controls, layout, meters; ContentMixerFocus.cpp: the mixer and source
    // panels brought forward; ContentTakeFiles.cpp: the take, its files and drops, the mixer's and EVA's callbacks)

    using RadialMixer = sorvane::RadialMixer;
    using Horizon = sorvane::Horizon;
    using GhostRim = sorvane::GhostRim;
    using GroupFrame = sorvane::GroupFrame;
    using TitleTarget = sorvane::TitleTarget;
    using BeadTarget = sorvane::BeadTarget;
    using TakeStrip = sorvane::TakeStrip;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    /** The page's four sources, numbered 1 WAVES, 2 BINARY STAR, 3 CAPTURE, 4 SOLAR WIND. */
    static constexpr int sourceCount = 4;
    /** Source s's frame caption, level parameter and mute parameter (s = 1..4). */
    static const char* sourceCaption (int source) noexcept;
    static const char* sourceLevelId (int source) noexcept;
    static const char* sourceMuteId (int source) noexcept;
    /** The frame of source s (1..4). */
    GroupFrame& groupFrame (int source) noexcept;

    RadialMixer radialMixer;
    Horizon horizon;
    FocusVeil focusVeil;
    GhostRim ghostRim;
    /** The frames in construction order: CAPTURE, SOLAR WIND, WAVES, BINARY STAR (use `groupFrame`). */
    std::array<GroupFrame, 4> groupFrames;
    /** Per source, index s - 1: the title target, the bead target, the level fader and the mute button. */
    std::array<TitleTarget, 4> titleTargets;
    std::array<BeadTarget, 4> beadTargets;
    std::array<ChromeFader, 4> levelFaders;
    std::array<std::unique_ptr<SliderAttachment>, 4> levelFaderAttachments;
    std::array<juce::TextButton, 4> muteButtons;
    std::array<std::unique_ptr<ButtonAttachment>, 4> muteAttachments;

    /** WAVES and BINARY STAR; the voices' spread. PAIR is never shown: the mixer's arm stands in for it. */
    Knob pitchKnob, spreadKnob, frameKnob, pairKnob, wanderKnob, widthKnob, bodyKnob;
    /** CAPTURE. Its LEVEL is never shown (the mixer's arm stands in for it). */
    Knob takeLevelKnob, noteKnob, tuneKnob, grainKnob;
    /** SOLAR WIND. Its LEVEL is never shown (the mixer's arm stands in for it). */
    Knob windLevelKnob, windToneKnob, windReleaseKnob, windDensityKnob;

    juce::TextButton evaButton { "EVA" }, evaSyncButton { "SYNC" }, evaShorter { "<" }, evaLonger { ">" };
    std::unique_ptr<ButtonAttachment> evaAttachment, evaSyncAttachment;
    juce::Label transitCaption;

    juce::TextButton loadButton { "LOAD" }, clearButton { "CLEAR" };
    juce::TextButton boostButton { "BOOST" }, retrigButton { "RETRIG" }, airlockButton { "AIRLOCK" },
        fileSyncButton { "SYNC" }, fileShorter { "<" }, fileLonger { ">" };
    std::unique_ptr<ButtonAttachment> boostAttachment, retrigAttachment, airlockAttachment, fileSyncAttachment;
    juce::Label loopLength, takeStatus;
    TakeStrip takeStrip;

    juce::TextButton windSyncButton { "SYNC" };
    std::unique_ptr<ButtonAttachment> windSyncAttachment;
    juce::Label windCaption;

    /** RETROGRADE: the knob in the mixer's hub, its caption and value, the capture length steppers and the never
        shown solo toggle. */
    InnerSlider retrogradeKnob;
    std::unique_ptr<SliderAttachment> retrogradeAttachment;
    juce::Label retrogradeCaption, retrogradeValue, barsValue;
    juce::TextButton barsShorter { "<" }, barsLonger { ">" };
    juce::ToggleButton retrogradeSolo;
    std::unique_ptr<ButtonAttachment> retrogradeSoloAttachment;

    /** The LOAD dialog; its completion holds it (and a safe pointer to the content). */
    std::shared_ptr<FilePicker> takeChooser;
    /** The veil's rectangle, kept equal to its bounds by the page layout. */
    juce::Rectangle<int> veilRect;
    /** Guards the backdrop captures (the mixer's and the two flips') against re-entry. */
    bool capturing = false;

    /** Places the OSC MIXER page (the page at rest moved by the two focus progresses). */
    void layOutMixerPage();
    /** The page's share of `showSection`: visibility of its controls, meters, captions. */
    void showMixerPage (int section);
    /** The wave name label under the wave that sounds. */
    void placeWaveCaption();
    /** Sizes the take loop length's font so that its longest value fits between its steppers. */
    void fitLoopLengthFont();
    /** The RETROGRADE knob's and caption's dimming, the value text and the ghost rim. */
    void updateRetrogradeCaption();
    /** The mute buttons beside the frames' meters. */
    void layOutGroupFrames();
    /** The mixer's arm levels and the frames' and arms' meters follow the parameters and the readout. */
    void updateSourceMeters();
    /** The OSC MIXER share of the 8 Hz timer: meters, take strip playhead and bars, loop length, RETROGRADE. */
    void tickMixerPage();

    /** The mixer brought forward (on) or sent back, animated on OSC MIXER. */
    void setMixerFocus (bool on, bool animate);
    /** Source panel quad (1..4) brought forward, or 0 to send it back. */
    void setQuadFocus (int quad, bool animate);
    /** Scales the focused source panel and what lies on it towards the middle of area. */
    void layOutQuadFocus (juce::Rectangle<int> area);
    /** The blurred, quarter-size picture of the page at rest behind the veil. */
    void captureBackdrop();
    /** A blurred quarter-size picture of an area of the content. */
    juce::Image snapshotForFlip (juce::Rectangle<int> area);
    /** The veil's dismiss: unflips what is flipped on the shown page, else sends a forward source or mixer back. */
    void sendBack();
    /** Gives an overlay the keyboard focus (so that Escape reaches it) as soon as it is on screen, unless
        `stillWanted` says it closed before. */
    void focusWhenShown (juce::Component& overlay, std::function<bool()> stillWanted);
    void takeOverlayFocus();
    /** After each tick of an overlay's tween: the focus it waits for, and once the tween ends, the status line. */
    void overlayTicked (const Tween& tween);
    /** Closes what is open on top (the About card, else the sky chooser, flipped view, source panel or mixer over
        the shown page), as Escape on it would, wherever the keyboard focus is; false when nothing is open. */
    bool closeOverlayOnTop();
    /** The status line says what lies under the pointer now that an overlay opened or closed. */
    void refreshHint();
    /** Tells the text of the ring button the pointer is on, if any (a view entered again may still be on it). */
    bool retellRingButtonHint();
    juce::Component::SafePointer<juce::Component> overlayToFocus;
    std::function<bool()> overlayFocusWanted;
    /** One 16 ms step of the mixer-focus or quad-focus animation. */
    void tickMixerFocus();
    void tickQuadFocus();
    /** A title target's double click or a bead target's click on source quad. */
    void toggleQuadFocus (int quad);

    /** LOAD: the dialog for a take; its choice goes to `takeFileChosen`. */
    void chooseTakeFile();
    /** The LOAD dialog's completion: loads an existing file; an empty path, a folder or a missing file does
        nothing. */
    void takeFileChosen (const juce::File& file);
    /** Shows why nothing became the take, in the hazard colour, in the take status and, while that is not on screen,
        in the status line. The previous take stays. */
    void reportTakeFailure (const juce::String& text);
    /** Why a path that is a folder or missing was not loaded, as a sentence. */
    static juce::String notLoadedText (const juce::File& file);
    /** Loads an audio file as the take and says how it went. */
    void loadTake (const juce::File& file);
    /** Brings the take strip, the CAPTURE arm, CLEAR and the take status in line with the processor's take. */
    void updateTakeStatus();
    /** At construction and in the timer: what the processor's last restore could not bring back (a project refused,
        or its take: SorvaneProcessor::takeRestoreMessage) shows once in the status line as a failed file's outcome,
        whether the restore came while the editor was open or before it opened. */
    void followRestoredState();
    /** True while the take status label can be seen (the OSC MIXER page shown and the label placed). */
    bool takeStatusVisible() const;
    /** The mixer's arm callbacks: a level in one host gesture. */
    void setArmValue (int arm, float value);
    void setArmGesture (int arm, bool begin);
    /** EVA switched on with an empty walk: the chosen wave and those three and six after it. */
    void seedTransitSet();
    /** Adds wave i to EVA's walk or takes it out. */
    void toggleTransitWave (int wave);

    // PATCHES page: the patch grid, patch selection and the SAVE dialog (ContentPatchesPage.cpp,
    // ContentPatchSave.cpp), the file menu (ContentFileMenu.cpp) and the patch and pack files (ContentPatchFiles.cpp)

    using PatchGrid = sorvane::PatchGrid;

    /** The browser of every patch, the PATCHES page's only control. */
    PatchGrid patchGrid;

    /** Patch ids: 1..1000 factory patches (program id - 1), 1000 also the disabled "None saved yet" row, 1001..100000
        the loose user presets in library order, 100001 and above the presets of the packs in library order. */
    static constexpr int noneSavedId = 1000;
    static constexpr int firstUserId = 1001;
    static constexpr int firstPackId = 100001;

    /** Makes the patch of an id the current one (one undo step); ids that name nothing load nothing. */
    void selectPatch (int id);
    /** Moves to the previous (delta < 0) or next patch that the grid's starred-only and category filters let
        through, wrapping; nothing when none does. */
    void stepPatch (int delta);
    /** The id of the patch now current: the user or pack preset whose file is the processor's patch file, 0 for a
        user patch the library does not hold, else the factory program's. */
    int currentPatchId() const;
    /** The favourites key of a patch id: "f/" + factory name, "u/" + preset file stem, "p/" + pack folder + "/" +
        preset file stem; empty for ids that name no patch. */
    juce::String favouriteKey (int id) const;
    /** The favourites key of the current patch; empty for INIT and for a user patch the library does not hold. */
    juce::String currentFavouriteKey() const;
    /** Loads a user or pack preset file as the current patch; one that cannot be loaded leaves the sound as it was
        and the status line says why, kept as a file's outcome is (shown once the current event is over). */
    void loadPresetFile (const juce::File& file);
    /** The preset file of a user or pack preset id; an empty File for any other id. */
    juce::File presetFileOf (int id) const;
    /** Rebuilds the patch list and the grid's items when the library changed since the last build, then selects the
        current patch (or shows "INIT"). */
    void refreshPatchLists();
    /** Enables the star for a patch that can be starred and shows whether it is. */
    void updateStarButton();
    /** The star's click: stars or unstars the current patch and says so in the status line. */
    void toggleCurrentStar();
    /** The timer's part: the patch list follows the current patch, and the grid turns to its page. */
    void followCurrentPatch();
    /** The patch list shows the current patch: "INIT", its entry, or the user patch's own name when the library
        does not hold its file. */
    void showCurrentPatchInList();
    /** Opens the "Save patch" dialog; its dismissal goes to `finishSave`. */
    void saveCurrentSlot();
    /** Saves the sound under the typed name when result is 1 and the trimmed name is not empty; a name that another
        patch holds is saved numbered (" 2", " 3" ...) and the status line then says under which name. */
    void finishSave (int result, const juce::String& typedName);
    /** The name of the current patch as the patch bar shows it: "INIT" after INIT, else the user patch name, else the
        factory program's name (may be empty). */
    juce::String currentPatchName() const;

    /** The patch list's marker: the current patch id at the timer's last tick, -1 at construction. */
    int patchListMarker = -1;
    /** What the patch list and the grid's items were last built from; a rebuild happens only when it changes. */
    juce::String builtLibraryKey;
    /** The "Save patch" dialog while it is open. */
    std::unique_ptr<juce::AlertWindow> saveDialog;

    /** The file menu: its items and their ids (1 export, 2 import, 3 export a pack, 21 randomise, 4 presets folder,
        100 + i skins, 20 hints, 23 user guide). Built afresh for every click. */
    juce::PopupMenu fileMenu() const;
    /** Shows the file menu at the "..." button; the choice goes to `handleFileMenu`. */
    void showFileMenu();
    /** Runs the file menu's item id; 0 and unknown ids do nothing. */
    void handleFileMenu (int id);

    /** A file dialog's settings: title, start file or folder, wildcard pattern and FileBrowserComponent flags. */
    struct FileDialog
    {
        juce::String title;
        juce::File start;
        juce::String pattern;
        int flags = 0;
    };

    /** What the content asks of the desktop. Each is set to the real thing at construction; tests put recorders in
        their place. A dialog's completion is given the chosen file only (never an empty one). */
    struct DesktopCalls
    {
        std::function<void (const FileDialog&, std::function<void (const juce::File&)>)> openFileDialog;
        std::function<void (const mirrow::presets::Manifest&, std::function<void (mirrow::presets::Manifest)>)>
            askForManifest;
        std::function<void (const juce::String& title, const juce::String& message)> showMessage;
        std::function<void (const juce::String& address)> openAddress;
        std::function<void (const juce::File& folder)> revealFolder;
    };
    DesktopCalls desktop;

    /** The folder the file dialogs start in: the user's documents folder where it exists, the home folder
        otherwise. */
    static juce::File documentsFolder();
    /** The dialog of "Export this patch..." for a patch name, starting in documents. */
    static FileDialog exportPatchDialog (const juce::String& patchName, const juce::File& documents);
    /** The dialog of "Install a week from a file...", starting in start. */
    static FileDialog installWeekDialog (const juce::File& start);
    /** The dialog of "Import a patch or a pack...". */
    static FileDialog importDialog (const juce::File& documents);
    /** The dialog of "Export your patches as a pack..." for a pack name. */
    static FileDialog exportPackDialog (const juce::String& packName, const juce::File& documents);
    /** A file name a dialog offers, made from a patch or pack name as the library cleans names, with ".json";
        fallback (".json" too) when nothing is left. */
    static juce::String suggestedFileName (const juce::String& name, const juce::String& fallback);

    /** Writes the current sound as a patch file named patchName ("untitled" when empty); a failed write is
        reported. */
    void writePatchFile (const juce::File& file, const juce::String& patchName);
    /** Imports a chosen file: a pack or bank becomes a new pack folder (installed on the file worker), a patch is
        applied as one undo step; every refusal is reported and leaves the sound and the undo history as they were.
        A file larger than any patch is sorted on the file worker as well. */
    void importChosenFile (const juce::File& file);
    /** Writes every saved user patch into one pack file on the file worker; a failed or empty export is reported
        when it ends. */
    void writePackFile (const juce::File& file, const mirrow::presets::Manifest& manifest);

    /** What an imported file is, as far as can be told without changing anything: a refusal (with its message's
        title and sentence), a preset, a patch file or a pack. Reads the file; touches nothing else, so it may run on
        the file worker. */
    struct ImportSort
    {
        enum class Kind
        {
            refused,
            preset,
            patch,
            pack
        };
        Kind kind = Kind::refused;
        juce::String title, message;
    };
    static ImportSort sortImport (const juce::File& file);

    //==================================================================================================================
    // Long file work (ContentFileWork.cpp)

    /** Installs a pack file on the file worker; sortFirst sorts the file there first (a large file). A second job
        while one runs is refused with a sentence. */
    void installPackFile (const juce::File& file, bool sortFirst);
    /** The titles of the messages that refuse or report a pack's install and an export of the patches as a pack. */
    static constexpr const char* installRefusedTitle = "Could not install that pack";
    static constexpr const char* exportRefusedTitle = "Could not export your patches";
    /** An install's end: the lists follow the library; a failure is reported as a message, a stop in the status
        line. */
    void packInstalled (const FileWorker::Outcome& outcome);
    /** An export's end: a failure is reported as a message, a stop in the status line. */
    void packExported (const FileWorker::Outcome& outcome);
    /** The timer's part: once a job has run half a second its count shows in the status line ("Installing 412 of
        1,000 patches"), and a library scanned meanwhile rebuilds the lists. */
    void followFileWork();
    /** The progress line as it reads for a status; empty while none is shown. */
    static juce::String fileWorkLine (const FileWorker::Status& status);
    /** Stops the running job when the musician may stop it; true when one was asked to stop. */
    bool stopFileWork();
    /** Takes the progress line away when it shows. */
    void endFileWorkLine();
    /** The progress line shown, empty when none; the library scan the lists were last checked against. */
    juce::String shownWorkLine;
    int followedLibrarySerial = -1;

    //==================================================================================================================
    // Screen readers (ContentAccess.cpp)

    /** Gives every control a spoken title and description, hides the RETROGRADE solo toggle from readers and puts the
        proxies over the hand-drawn views. Run once, at the end of construction. */
    void setUpAccess();
    /** One line for each interactive control a screen reader would find without a title: its name (or type), a
        button's text, its parent and its bounds there. Only components with a handler count, so the content must be
        on the desktop for a meaningful answer. */
    juce::StringArray unnamedControlsForCheck() const;

    /** The proxies: the mixer's four arms (level sliders), the four source panels (brought forward) and the mixer
        brought forward, the scope, the sky chooser, the week ring's flip and the bend disc's flip. */
    std::array<access::Proxy, 4> armProxies, panelProxies;
    access::Proxy mixerFocusProxy, scopeProxy, skyChooserProxy, ringFlipProxy, discFlipProxy;

    /** Places the point-shaped tour glows (20 to 27) on the rims of their views and brings them to the front. */
    void layOutHintGlows();

private:
    void buildChrome();
    void buildMixerPage();
    void buildSelectors();
    void buildSkyPage();
    // TEXTURE and MIDI pages
    void buildTexturePage();
    void buildMidiPage();
    void wireChoiceMenus();
    void layOutSkyPage();
    // SKY page views
    void buildSkyViews();
    void layOutSkyChooser();
    void showSkyViews (int previous, int section);
    void refreshSkyViews();
    /** One tick of an animation: progress moves by step towards 1 (forward) or 0 and the tween stops at the end. */
    static void stepTowards (float& progress, bool forward, float step, Tween& tween);
    /** After an overlay's flag changed: on its own page the tween animates it (and the face that opens takes the
        keyboard focus); elsewhere the progress snaps to the flag and the update runs once. */
    void animateOrSnap (Tween& tween, float& progress, const std::atomic<bool>& flag, bool onItsPage,
                        juce::Component& secondFace, const std::function<void()>& update);
    /** Pictures of neighbours a flipping view carries, each with its place relative to the view. */
    using NeighbourPictures = std::vector<std::pair<juce::Image, juce::Point<int>>>;
    /** Fills `pictures` with snapshots of the visible, non-empty neighbours of a view about to flip; with `opaque`
        each is taken at full alpha for the moment. */
    static void pictureNeighbours (NeighbourPictures& pictures, const juce::Component& view,
                                   std::initializer_list<juce::Component*> neighbours, bool opaque);
    /** The part of a flip's update that every flip shares, at `progress` on or off its page: the second face shows
        while the flip is under way; the view zooms by up to `zoom` towards the target area (cubic ease-out) and the
        second face takes the same transform and fades in; the veil darkens the target over a blurred picture of the
        page at rest, taken the first time (by running `update` with the progress at 0). At rest on the page the veil
        is hidden and its picture dropped; off the page the veil is left to its own page. */
    void zoomFlip (float& progress, bool onPage, float zoom, juce::Component& view, juce::Component& secondFace,
                   juce::Rectangle<int> target, const std::function<void()>& update);

    // PATCHES page
    void buildPatchesPage();
    void layOutPatchesPage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneContent)
};
} // namespace sorvane
