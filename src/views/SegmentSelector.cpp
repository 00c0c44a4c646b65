/*
 * Maps mouse positions, host values and screen-reader requests onto an index into `labels`, and
 * writes a choice back to the parameter as index / (n - 1). The selection is not cached:
 * `selectedIndex` reads it from the parameter each time, so the attachment's callback needs only
 * to repaint. Hit-testing and glyph placement share `margin` and `segmentStep`, so both must
 * change together. In bound mode a timer moves `levels` and `hoverLevel` towards their goals,
 * stops itself once they arrive, and is restarted through `wakeUp`.
 */
#include "views/SegmentSelector.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** Starts the bound selector's animation clock when it stands still: something it shows may have to move. */
void wakeUp (SegmentSelector& selector)
{
    if (selector.bound && ! selector.isTimerRunning())
        selector.startTimer (16);
}
} // namespace

SegmentSelector::~SegmentSelector()
{
    // A selector destroyed in mid-drag still closes its gesture, so the parameter must be alive at
    // this point.
    stopTimer();
    endMouseGesture();
}

void SegmentSelector::setGlyphs (int rowHeight, GlyphPainter painter)
{
    glyphRowHeight = std::max (0, rowHeight);
    glyphPainter = std::move (painter);
    repaint();
}

void SegmentSelector::bind (std::function<bool (int)> marked, std::function<int()> current,
                            std::function<void (int)> doubleClick)
{
    isMarked = std::move (marked);
    currentIndex = std::move (current);
    onDoubleClick = std::move (doubleClick);
    bound = true;
    startTimer (16);
    repaint();
}

bool SegmentSelector::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                              const juce::StringArray& names)
{
    // The open gesture has to end on the parameter it began on, so this comes before the pointer
    // is replaced. The old listener goes too, even if the new ID is not found.
    endMouseGesture();
    listener.reset();
    parameter = tree.getParameter (id);
    labels = names;
    if (parameter != nullptr)
        listener = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) {
            repaint();
            wakeUp (*this);
        });
    repaint();
    return parameter != nullptr;
}

int SegmentSelector::selectedIndex() const
{
    const auto n = labels.size();
    if (parameter == nullptr || n == 0)
        return 0;
    const auto v = parameter->getValue();
    if (! std::isfinite (v))
        return 0;
    // With five entries a value of 0.3 gives 0.3 x 4 = 1.2, so entry 1. A single entry multiplies
    // by 0 and stays at 0.
    return juce::jlimit (0, n - 1, juce::roundToInt (v * (float) (n - 1)));
}

float SegmentSelector::margin() const
{
    return bound ? 27.0f : (glyphRowHeight > 0 ? 17.0f : 6.0f);
}

float SegmentSelector::segmentStep() const
{
    // A component narrower than its two margins gets a span of 0, not a negative one. Bound, 220
    // wide with five entries: 220 - 54 = 166, so the step is 41.5 and the centres run from 27 to
    // 193.
    const auto span = std::max ((float) getWidth() - 2.0f * margin(), 0.0f);
    const auto n = labels.size();
    return n > 1 ? span / (float) (n - 1) : span;
}

float SegmentSelector::segmentCentre (int index) const
{
    const auto m = margin();
    if (labels.size() > 1)
        return m + segmentStep() * (float) index;
    return m + std::max ((float) getWidth() - 2.0f * m, 0.0f) / 2.0f;
}

int SegmentSelector::indexAt (float x) const
{
    const auto n = labels.size();
    if (n == 0)
        return -1;
    if (n == 1 || ! std::isfinite (x))
        return 0;
    // Inverse of `segmentCentre`: with margin 27 and step 41.5, x = 100 gives 1.76, so entry 2.
    // Positions in the margins clamp to the end entries, and the minimum step of 1 avoids dividing
    // by zero.
    return juce::jlimit (0, n - 1, juce::roundToInt ((x - margin()) / std::max (segmentStep(), 1.0f)));
}

juce::Rectangle<float> SegmentSelector::glyphBounds (int index) const
{
    // The width turns negative when the step is under 18, so callers must test it before drawing.
    const auto gw = std::min (segmentStep() - 18.0f, 36.0f);
    const auto gh = (float) glyphRowHeight + 4.0f;
    return { segmentCentre (index) - gw / 2.0f, (float) getHeight() - 8.0f - gh, gw, gh };
}

void SegmentSelector::choose (int index)
{
    const auto n = labels.size();
    // Leaving before the gesture opens means an invalid or repeated choice records nothing with
    // the host.
    if (parameter == nullptr || index < 0 || index >= n || index == selectedIndex())
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost ((float) index / (float) std::max (n - 1, 1));
    parameter->endChangeGesture();
}

// A press and the drag that follows it are one gesture: several entries crossed in one drag undo as one step. The
// gesture opens at the first change, so a press on the selected entry leaves none.
void SegmentSelector::chooseFromMouse (int index)
{
    const auto n = labels.size();
    // Compared with the live value, so further drag events within the same cell write nothing.
    if (parameter == nullptr || index < 0 || index >= n || index == selectedIndex())
        return;
    if (! mouseGesture)
    {
        parameter->beginChangeGesture();
        mouseGesture = true;
    }
    parameter->setValueNotifyingHost ((float) index / (float) std::max (n - 1, 1));
}

void SegmentSelector::endMouseGesture()
{
    // Can be called at any time: the flag makes a second call do nothing, so each begin gets one
    // end.
    if (mouseGesture && parameter != nullptr)
        parameter->endChangeGesture();
    mouseGesture = false;
}

void SegmentSelector::mouseDown (const juce::MouseEvent& e)
{
    // Closes a gesture left open by a press whose release never arrived.
    endMouseGesture();
    chooseFromMouse (indexAt (e.position.x));
}

void SegmentSelector::mouseDrag (const juce::MouseEvent& e)
{
    chooseFromMouse (indexAt (e.position.x));
}

void SegmentSelector::mouseUp (const juce::MouseEvent&)
{
    endMouseGesture();
}

void SegmentSelector::mouseMove (const juce::MouseEvent& e)
{
    const auto i = indexAt (e.position.x);
    if (i != hoverIndex)
    {
        hoverIndex = i;
        repaint();
        wakeUp (*this);
    }
}

void SegmentSelector::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex != -1)
    {
        // `lastHover` keeps the old entry so that its name can fade out in place.
        hoverIndex = -1;
        repaint();
        wakeUp (*this);
    }
}

void SegmentSelector::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! bound || ! onDoubleClick)
        return;
    // Entries beyond the row are not reported: indexAt clamps, so test the raw position against the end cells.
    const auto n = labels.size();
    const auto s = std::max (segmentStep(), 1.0f);
    // With margin 27 and step 41.5, x = 10 rounds to 0 and counts as the first entry, while x = 4
    // rounds to -1 and is ignored.
    const auto raw = juce::roundToInt ((e.position.x - margin()) / s);
    if (n > 0 && raw >= 0 && raw < n)
        onDoubleClick (raw);
    repaint();
}

void SegmentSelector::timerCallback()
{
    // With nothing to move (or hidden) the clock stops; a hover, a new value and the owner's look at the current
    // cell (see `wouldAdvance`) start it again.
    if (! bound || ! isVisible() || ! wouldAdvance())
    {
        stopTimer();
        return;
    }
    // A visible selector in a window that is not showing keeps its clock but holds its levels
    // still.
    if (isShowing())
        advance();
}

bool SegmentSelector::wouldAdvance() const
{
    const auto target = currentIndex ? currentIndex() : -1;
    // Exact comparison works because the last step in `advance` adds the whole remainder, landing
    // on exactly 0 or 1.
    for (int i = 0; i < (int) levels.size(); ++i)
        if (levels[(size_t) i] != (i == target ? 1.0f : 0.0f))
            return true;
    // Moving between entries can leave `hoverLevel` at 1, so a stale `lastHover` counts as
    // movement by itself.
    if (hoverIndex >= 0 && lastHover != hoverIndex)
        return true;
    return hoverLevel != (hoverIndex >= 0 ? 1.0f : 0.0f);
}

void SegmentSelector::advance()
{
    const auto target = currentIndex ? currentIndex() : -1;
    auto levelsMoved = false;
    for (int i = 0; i < (int) levels.size(); ++i)
    {
        const auto goal = i == target ? 1.0f : 0.0f;
        // A full fade takes about 21 ticks, a third of a second. Without a current index the
        // target is -1 and every level falls to 0.
        const auto next = levels[(size_t) i] + juce::jlimit (-1.0f / 21.0f, 1.0f / 21.0f, goal - levels[(size_t) i]);
        if (next != levels[(size_t) i])
        {
            levels[(size_t) i] = next;
            levelsMoved = true;
        }
    }

    auto hoverGoal = 0.0f;
    if (hoverIndex >= 0)
    {
        lastHover = hoverIndex;
        hoverGoal = 1.0f;
    }
    // Seven steps reach 0.972 and the eighth lands on 1, so the hover fade takes eight ticks.
    const auto nextHover = hoverLevel + juce::jlimit (-0.1388889f, 0.1388889f, hoverGoal - hoverLevel);
    if (nextHover != hoverLevel)
    {
        hoverLevel = nextHover;
        if (onHoverLevel)
            onHoverLevel ((3.0f - 2.0f * hoverLevel) * hoverLevel * hoverLevel);
        repaint();
    }
    else if (levelsMoved)
    {
        repaint();
    }
}

std::unique_ptr<juce::AccessibilityHandler> SegmentSelector::createAccessibilityHandler()
{
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (SegmentSelector& s) : selector (s) {}

        bool isReadOnly() const override { return selector.parameter == nullptr; }
        double getCurrentValue() const override { return selector.selectedIndex(); }
        void setValue (double x) override
        {
            const auto n = selector.labels.size();
            if (selector.parameter == nullptr || n == 0 || ! std::isfinite (x))
                return;
            // Rounds, then clamps: with five entries 2.6 selects entry 3 and 9 selects entry 4.
            selector.choose (juce::jlimit (0, n - 1, juce::roundToInt (x)));
        }
        juce::String getCurrentValueAsString() const override
        {
            return selector.labels[selector.selectedIndex()];
        }
        void setValueAsString (const juce::String& text) override
        {
            const auto i = selector.labels.indexOf (text);
            if (i >= 0)
                selector.choose (i);
        }
        AccessibleValueRange getRange() const override
        {
            // The upper end is at least 1, so a single entry still gives a range that is not
            // empty.
            return { { 0.0, (double) std::max (selector.labels.size() - 1, 1) }, 1.0 };
        }

    private:
        SegmentSelector& selector;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
        juce::AccessibilityHandler::Interfaces (std::unique_ptr<juce::AccessibilityValueInterface> (
            std::make_unique<Value> (*this))));
}
} // namespace sorvane
