/*
 * Builds one of two named colour schemes, keeps the chosen one as a single shared record and tells
 * listeners when it is replaced. A name goes through `make`, which picks a palette and completes
 * it; `current` does this once with the saved name, and `setCurrent` repeats it into the same
 * record. The record and the listener list are function statics without a lock, so both belong to
 * the message thread.
 */
#include "platform/Skin.h"

#include "platform/Settings.h"

namespace mirrow::skin
{
namespace
{
// The top byte is alpha, so each literal needs its leading ff: 0x002b2f35 would have alpha 0 and
// count as unset.
juce::Colour argb (juce::uint32 value)
{
    return juce::Colour (value);
}

bool isUnset (juce::Colour c)
{
    return c.getAlpha() == 0;
}

// A fully transparent colour cannot be chosen on purpose, since alpha 0 is the mark for unset. If
// value is itself transparent, target stays unset.
void fill (juce::Colour& target, juce::Colour value)
{
    if (isUnset (target))
        target = value;
}

/** Those told of a skin change. */
juce::ListenerList<Listener>& listeners()
{
    static juce::ListenerList<Listener> list;
    return list;
}

} // namespace

// The order matters: later steps read colours that earlier steps may have filled.
void complete (Skin& s)
{
    // Both built-in palettes set every colour, so for them these fills change nothing and only
    // `consoleControls` is derived.
    fill (s.buttonOn, s.accentDim);
    fill (s.accentAlt, s.track);
    fill (s.track, s.edge);
    fill (s.trackHigh, s.textDim);

    fill (s.plateTop, s.base.brighter (0.1f));
    fill (s.plateUpper, s.base);
    fill (s.plateLower, s.base.darker (0.1f));
    fill (s.plateBottom, s.base.darker (0.18f));

    fill (s.screenTop, s.panel);
    fill (s.screenMid, s.panel.darker (0.2f));
    fill (s.screenBottom, s.panel.darker (0.4f));

    fill (s.screenText, s.text);
    fill (s.screenDim, s.caption);
    fill (s.screenLine, s.backdrop);

    fill (s.collarTop, s.edge.brighter (0.3f));
    fill (s.collarMid, s.edge);
    fill (s.collarBottom, s.edge.darker (0.4f));

    fill (s.capTop, s.panel.brighter (0.22f));
    fill (s.capMid, s.panel);
    fill (s.capBottom, s.panel.darker (0.25f));

    // squareRings is tested last and so wins when both flags are set. With neither,
    // `consoleControls` keeps the value it came with.
    if (s.screenCombos)
        s.consoleControls = true;
    if (s.squareRings)
        s.consoleControls = false;
}

Skin graphite()
{
    Skin s;
    s.name = "GRAPHITE";
    s.base = argb (0xff2b2f35);
    s.panel = argb (0xff23272c);
    s.backdrop = argb (0xff1c2832);
    s.edge = argb (0xff3f444b);
    s.track = argb (0xff28333d);
    s.trackHigh = argb (0xff4a5b68);
    s.caption = argb (0xffa3a8ad);
    s.textDim = argb (0xff787d83);
    s.textSoft = argb (0xffd4d7da);
    s.text = argb (0xffeceef0);
    s.accent = argb (0xff6f93ff);
    s.accentDim = argb (0xff1a3fb4);
    s.hint = argb (0xffd8a06a);
    s.hazard = argb (0xffff6a35);
    s.accentAlt = argb (0xff8fe6d2);
    s.plateTop = argb (0xff3a3e44);
    s.plateUpper = argb (0xff2b2f35);
    s.plateLower = argb (0xff212529);
    s.plateBottom = argb (0xff1b1e22);
    s.screenTop = argb (0xff16202a);
    s.screenMid = argb (0xff0d1319);
    s.screenBottom = argb (0xff080c11);
    s.screenText = argb (0xffdce8ef);
    s.screenDim = argb (0xff748d9f); // 4.7:1 on the screen's lightest stop: small captions stay readable
    s.screenLine = argb (0xff1c2832);
    s.collarTop = argb (0xff8d9299);
    s.collarMid = argb (0xff5c6168);
    s.collarBottom = argb (0xff2c3036);
    s.capTop = argb (0xff54595f);
    s.capMid = argb (0xff3a3f45);
    s.capBottom = argb (0xff23272c);
    s.buttonOn = argb (0xff1a3fb4);

    s.lineWidth = 1.0f;
    s.trackWidth = 2.6f;
    s.cornerCap = 7.0f;
    s.letterSpacing = 1.7f;
    s.lampBase = 0.86f;
    s.lampRange = 0.16f;
    s.frames = true;
    s.screenCombos = true;
    return s;
}

Skin bone()
{
    // Whatever is not overridden below stays as in GRAPHITE: the track, collar and cap colours,
    // hint, hazard, accentAlt, the sizes and the flags. Changing one of those there changes BONE
    // too.
    auto s = graphite();
    s.name = "BONE";
    s.base = argb (0xffd8d6d0);
    s.panel = argb (0xffcdcbc4);
    s.backdrop = argb (0xff9b998f);
    s.edge = argb (0xffb4b2ab);
    s.caption = argb (0xff3c3f43);
    s.textDim = argb (0xff54575b);
    s.textSoft = argb (0xff26292d);
    s.text = argb (0xff15181c);
    s.accent = argb (0xff1437a8);
    s.accentDim = argb (0xff1437a8);
    s.plateTop = argb (0xffe2e0da);
    s.plateUpper = argb (0xffd8d6d0);
    s.plateLower = argb (0xffcdcbc4);
    s.plateBottom = argb (0xffc2c0b9);
    s.screenTop = argb (0xff1b232c);
    s.screenMid = argb (0xff121920);
    s.screenBottom = argb (0xff0b1015);
    s.screenText = argb (0xffe9ecef);
    s.screenDim = argb (0xff8b97a2);
    s.screenLine = argb (0xff28333f);
    s.buttonOn = argb (0xff1437a8);
    return s;
}

juce::StringArray names()
{
    // A name added here also needs a branch in `make`, which otherwise answers it with GRAPHITE.
    return { "GRAPHITE", "BONE" };
}

Skin make (const juce::String& name)
{
    auto s = name == "BONE" ? bone() : graphite();
    complete (s);
    return s;
}

bool isLight (const Skin& skin)
{
    // The base of BONE comes to about 0.84 and that of GRAPHITE to about 0.18.
    return skin.base.getPerceivedBrightness() > 0.5f;
}

juce::File settingsFile()
{
    return sorvane::settings::skinFile();
}

Skin& current()
{
    // The saved name is read only on the first call; later edits to the file do not reach this
    // record.
    static Skin skin = make (sorvane::settings::savedSkinName());
    return skin;
}

void setCurrent (const juce::String& name)
{
    // The new skin is assigned before the call below, so listeners already read the new colours.
    // The name is not saved here.
    current() = make (name);
    listeners().call ([] (Listener& listener) { listener.skinChanged(); });
}

void addListener (Listener* listener)
{
    // The list holds plain pointers and does not own them, so a listener must be removed before it
    // is destroyed. Adding one twice has no further effect.
    listeners().add (listener);
}

void removeListener (Listener* listener)
{
    listeners().remove (listener);
}

} // namespace mirrow::skin
