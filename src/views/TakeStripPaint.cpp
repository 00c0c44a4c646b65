// The take strip's painting: the waveform from its cached peak columns, the span and its handles, the zoom overview
// and the caption.

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "views/TakeStrip.h"

#include <cmath>
#include <limits>

namespace sorvane
{
juce::String TakeStrip::noTakeText()
{
    return "no take  -  drop an audio file here, press LOAD, or FREEZE the last sixteen seconds you played";
}

juce::StringArray TakeStrip::noTakeLines (const juce::Font& font, float room)
{
    const auto text = noTakeText();
    if (font.getStringWidthFloat (text) <= room)
        return { text };

    // Every single space is a place to break; the break whose longer line is shortest wins.
    auto best = -1;
    auto bestWidth = std::numeric_limits<float>::max();
    // The search stops when indexOfChar returns -1 after the last space.
    for (auto i = text.indexOfChar (' '); i > 0; i = text.indexOfChar (i + 1, ' '))
    {
        // A space next to another space, as on both sides of the dash, is passed over, so neither
        // line starts or ends with a blank.
        if (text[i - 1] == ' ' || text[i + 1] == ' ')
            continue;
        const auto longer = std::max (font.getStringWidthFloat (text.substring (0, i)),
                                      font.getStringWidthFloat (text.substring (i + 1)));
        // The strict comparison keeps the earlier break when two are equally good.
        if (longer < bestWidth)
        {
            bestWidth = longer;
            best = i;
        }
    }
    if (best < 0)
        return { text };
    // The space at the break belongs to neither line. Either line may still be wider than room, in
    // which case drawText shortens it with an ellipsis.
    return { text.substring (0, best), text.substring (best + 1) };
}

void TakeStrip::paint (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = (float) w, hf = (float) h;

    g.setColour (skin.screenBottom);
    g.fillRoundedRectangle (0.0f, 0.0f, wf, hf, 3.0f);

    if (! isActive())
    {
        // The sentence is longer than the strip is wide: it goes on two lines rather than losing its end.
        const auto font = mirrow::theme::mono (11.0f);
        const auto room = w < 17 ? 0.0f : wf - 16.0f;
        const auto lines = noTakeLines (font, room);
        const auto lineHeight = std::ceil (font.getHeight()) + 2.0f;
        auto y = (hf - lineHeight * (float) lines.size()) * 0.5f;
        g.setColour (skin.screenDim);
        g.setFont (font);
        for (const auto& line : lines)
        {
            g.drawText (line, juce::Rectangle<float> (8.0f, y, room, lineHeight), juce::Justification::centredLeft,
                        true);
            y += lineHeight;
        }
        return;
    }

    // This has to come before the waveform loop, which reads one peak per pixel column of the
    // current width and zoom window.
    updatePeaks();

    const auto n = numSamples();
    const auto whole = (float) juce::jmax (n, 1);
    // The top 13 pixels hold the caption and the overview, and the waveform gets the rest. A strip
    // no taller than that leaves a waveHeight of 0.
    const auto top = (float) juce::jmin (h, 13);
    const auto waveHeight = hf - top;
    const auto middle = top + waveHeight * 0.5f;
    const auto xs = xForSample (spanStart);
    const auto xe = xForSample ((double) spanStart + spanLength);

    // Waveform: one 1 px column per peak, lit inside the span.
    const auto lit = accentInk();
    // The cast selects the withAlpha overload that takes 0..255; the float overload expects 0..1.
    const auto dim = skin.screenDim.withAlpha ((juce::uint8) 115);
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        const auto x = (float) i + 0.5f;
        // The power lifts quiet passages: at a waveHeight of 100, a peak of 0.1 reaches about 11
        // pixels each way instead of 4.4. The floor of 0.5 keeps silence visible as a line one
        // pixel high.
        const auto half = juce::jmax (0.44f * waveHeight * std::pow (peaks[i], 0.6f), 0.5f);
        g.setColour (xs <= x && x <= xe ? lit : dim);
        g.fillRect (x - 0.5f, middle - half, 1.0f, 2.0f * half);
    }

    // Bar lines across the span while the take follows the tempo, and where the voices play.
    if (loopBars > 1 && spanLength > 0)
    {
        g.setColour (skin.screenText.withAlpha (0.28f));
        for (int bar = 1; bar < loopBars; ++bar)
        {
            const auto x = xForSample (spanStart + (double) spanLength * bar / loopBars);
            if (x >= 0.0f && x <= wf)
                g.fillRect (x - 0.5f, top, 1.0f, waveHeight);
        }
    }
    if (playhead >= 0.0f && playhead <= 1.0f && spanLength > 0)
    {
        const auto x = xForSample (spanStart + (double) spanLength * playhead);
        if (x >= 0.0f && x <= wf)
        {
            g.setColour (skin.screenText.withAlpha (0.85f));
            g.fillRect (x - 0.5f, top, 1.0f, waveHeight);
        }
    }

    g.setColour (lit);
    // A handle is 3 pixels wide and centred on its edge, so it still shows partly when the edge
    // lies up to a pixel outside the strip.
    for (const auto edge : { xs, xe })
        if (edge >= -1.0f && edge <= wf + 1.0f)
            g.fillRoundedRectangle (edge - 1.5f, top, 3.0f, waveHeight, 1.5f);

    // Overview of the whole take with the zoom window.
    const auto left = wf - 102.0f;
    const auto m = top * 0.5f;
    // Rounding down puts the line on a whole pixel row: a top of 13 gives m = 6.5 and a line
    // filling y 6 to 7.
    const auto line = std::floor (m) + 0.5f;
    g.setColour (skin.screenLine);
    g.fillRect (left, line - 0.5f, 96.0f, 1.0f);

    auto windowColour = lit.withAlpha ((juce::uint8) 97);
    if (isZoomed())
    {
        g.setColour (lit.withAlpha ((juce::uint8) 115));
        g.fillRect (left + (float) spanStart / whole * 96.0f, m - 0.5f,
                    juce::jmax ((float) spanLength / whole * 96.0f, 2.0f), 1.0f);
        windowColour = lit;
    }
    g.setColour (windowColour);
    // Positions scale by the whole take over 96 pixels: in a take of 480000 samples, a view of
    // 48000 from 120000 starts 24 pixels in and is 9.6 wide. The 2 pixel minimum keeps a deep zoom
    // visible.
    g.fillRoundedRectangle (left + (float) visibleStart() / whole * 96.0f, m - 1.75f,
                            juce::jmax ((float) visibleLength() / whole * 96.0f, 2.0f), 3.5f, 1.75f);

    g.setColour (skin.screenLine);
    g.fillRect (left, line - 3.5f, 1.0f, 7.0f);
    g.fillRect (wf - 7.0f, line - 3.5f, 1.0f, 7.0f);

    // Caption: name, span and whole length in seconds.
    const auto rate = takeRate();
    auto caption = take->name + "   " + juce::String (spanLength / rate, 1) + " s of " + juce::String (n / rate, 1)
                   + " s";
    if (take->gainClamped)
        caption << "   (recorded quietly)";

    // The caption ends 8 pixels before the overview: a strip 300 wide gives a room of 184, so the
    // text spans 6 to 190 and the overview starts at 198.
    const auto room = juce::jmax (juce::roundToInt (juce::jmax (wf - 104.0f, 0.0f)) - 12, 0);
    g.setColour (skin.screenDim);
    g.setFont (mirrow::theme::mono (10.5f));
    g.drawText (caption, juce::Rectangle<int> (6, 0, room, juce::roundToInt (top)), juce::Justification::centredLeft,
                true);
}
} // namespace sorvane
