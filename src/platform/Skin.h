#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrow::skin
{
/** The colours, sizes and style switches every painter reads. Colours are ARGB; a colour whose alpha is 0 counts as
    unset until `make` completes the record. */
struct Skin
{
    juce::String name;

    juce::Colour base, panel, backdrop, edge, track, trackHigh, caption, textDim, textSoft, text, accent, accentDim,
        hint, hazard, accentAlt;
    juce::Colour plateTop, plateUpper, plateLower, plateBottom;
    juce::Colour screenTop, screenMid, screenBottom, screenText, screenDim, screenLine;
    juce::Colour collarTop, collarMid, collarBottom;
    juce::Colour capTop, capMid, capBottom;
    juce::Colour buttonOn;

    float lineWidth = 1.0f;      ///< outline width, pixels
    float trackWidth = 1.6f;     ///< slider track width, pixels
    float cornerCap = 0.0f;      ///< largest corner radius, pixels
    float letterSpacing = 1.0f;  ///< multiplier of every font's extra kerning

    bool frames = false;
    bool squareRings = false;
    bool pillCorners = false;
    bool bevelled = false;
    bool screenCombos = false;
    bool consoleControls = false; ///< derived by `make` from screenCombos and squareRings

    float lampBase = 0.74f;  ///< lamp brightness at value 0
    float lampRange = 0.42f; ///< lamp brightness rise to value 1
};

/** The dark default palette, "GRAPHITE", before completion. Any thread. */
Skin graphite();

/** The light palette, "BONE": GRAPHITE renamed with its own colours. Any thread. */
Skin bone();

/** Fills every unset colour from the set ones (brighter and darker shades of base, panel, edge, ...) and derives
    `consoleControls`: true with screenCombos, false with squareRings. Any thread. */
void complete (Skin& skin);

/** The offered skin names in menu order: "GRAPHITE", "BONE". */
juce::StringArray names();

/** A complete skin by name: "BONE" (exact case) gives BONE, anything else (empty included) GRAPHITE. Unset colours
    are derived from the set ones and `consoleControls` from the style flags. Any thread. */
Skin make (const juce::String& name);

/** True when the perceived brightness of the skin's `base` colour is above 0.5. */
bool isLight (const Skin& skin);

/** The file holding the chosen skin's name: "skin.txt" in the product folder (the settings files' folder). */
juce::File settingsFile();

/** The one current skin, created on first use from the name in `settingsFile` (its text trimmed at both ends; a
    missing file or a folder gives the default) and kept until the module unloads. Nothing builds it while the
    module loads. Message thread. */
Skin& current();

/** Makes the skin of that name current, in place, so references to its fields stay valid, then tells every
    listener. Message thread. */
void setCurrent (const juce::String& name);

/** Something drawn outside the editor that follows the skin: a window around it, its menus and dialogs. Told of every
    `setCurrent`, once the new skin is current, on the thread that called it (the message thread). */
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void skinChanged() = 0;
};

/** Adds or removes a listener of `setCurrent`; one removed while the listeners are being told is told no more.
    Message thread. */
void addListener (Listener* listener);
void removeListener (Listener* listener);

/** A field of the current skin, read through `current` at each use: the first use builds the skin, and a skin
    change (an assignment into the same record) shows at the next read. It converts to a reference to the field;
    `get` and `->` reach the field's own members. Message thread. */
template <typename T>
class Field
{
public:
    constexpr explicit Field (T Skin::*member) noexcept : field (member) {}

    const T& get() const { return current().*field; }
    operator const T&() const { return get(); }
    const T* operator->() const { return &get(); }

private:
    T Skin::*field;
};

/** The fields drawing code reads most, by name. They are constants: naming them reads nothing, so loading the module
    neither builds the skin nor touches "skin.txt". */
namespace ref
{
inline constexpr Field<juce::Colour> base { &Skin::base }, panel { &Skin::panel }, backdrop { &Skin::backdrop },
    edge { &Skin::edge }, track { &Skin::track }, trackHigh { &Skin::trackHigh }, caption { &Skin::caption },
    textDim { &Skin::textDim }, textSoft { &Skin::textSoft }, text { &Skin::text }, accent { &Skin::accent },
    accentDim { &Skin::accentDim }, hint { &Skin::hint }, hazard { &Skin::hazard }, accentAlt { &Skin::accentAlt };
inline constexpr Field<juce::Colour> plateTop { &Skin::plateTop }, plateUpper { &Skin::plateUpper },
    plateLower { &Skin::plateLower }, plateBottom { &Skin::plateBottom };
inline constexpr Field<juce::Colour> screenTop { &Skin::screenTop }, screenMid { &Skin::screenMid },
    screenBottom { &Skin::screenBottom }, screenText { &Skin::screenText }, screenDim { &Skin::screenDim },
    screenLine { &Skin::screenLine };
inline constexpr Field<juce::Colour> collarTop { &Skin::collarTop }, collarMid { &Skin::collarMid },
    collarBottom { &Skin::collarBottom };
inline constexpr Field<juce::Colour> capTop { &Skin::capTop }, capMid { &Skin::capMid }, capBottom { &Skin::capBottom };
inline constexpr Field<juce::Colour> buttonOn { &Skin::buttonOn };
inline constexpr Field<float> lineWidth { &Skin::lineWidth }, trackWidth { &Skin::trackWidth },
    cornerCap { &Skin::cornerCap };
inline constexpr Field<bool> frames { &Skin::frames }, bevelled { &Skin::bevelled },
    screenCombos { &Skin::screenCombos }, consoleControls { &Skin::consoleControls };
} // namespace ref
} // namespace mirrow::skin
