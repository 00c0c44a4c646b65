#include "editor/SorvaneEditor.h"

#include "editor/EditorGeometry.h"
#include "plugin/SorvaneProcessor.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
const juce::Identifier scaleProperty { "editorScaleDeck" };

/** The main display's work area, empty when there is no display (no X server). */
juce::Rectangle<int> mainWorkArea()
{
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.isMain)
            return display.userArea;

    return {};
}
} // namespace

SorvaneEditor::SorvaneEditor (SorvaneProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      content (owner)
{
    content.setComponentID ("content");
    content.staticLayersPaintedBelow = true;
    addAndMakeVisible (content);

    content.onDeckChanged = [this] { applySizeLimits(); };
    constrainer.room = [this] { return windowRoom(); };

    setResizable (true, true);
    applySizeLimits();
}

SorvaneEditor::~SorvaneEditor() = default;

void SorvaneEditor::resized()
{
    const auto scale = (float) getWidth() / (float) geometry::designWidth;
    content.setTransform (juce::AffineTransform::scale (scale));
    content.setBounds (0, 0, geometry::designWidth, content.designHeight());
    processor.parameters.state.setProperty (scaleProperty, (double) scale, nullptr);

    // The Standalone's window follows the editor's size after this returns: it is looked at once the size settled.
    if (dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()) != nullptr)
        startTimer (200);
}

void SorvaneEditor::paint (juce::Graphics& g)
{
    // The plate and screen cost several milliseconds to draw; they are drawn once per size, skin and deck state at
    // the pixel size of the window and copied from then on.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float) getWidth() * scale);
    const auto height = juce::roundToInt ((float) getHeight() * scale);
    if (width <= 0 || height <= 0)
        return;

    const auto key = content.staticLayersKey() + "/" + juce::String (width) + "x" + juce::String (height);
    if (background.isNull() || key != backgroundKey)
    {
        background = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics layers (background);
        layers.addTransform (juce::AffineTransform::scale ((float) width / (float) geometry::designWidth,
                                                           (float) height / (float) content.designHeight()));
        content.paintStaticLayers (layers);
        backgroundKey = key;
    }

    // A view of the content that paints every pixel of its own needs nothing below it. The framework leaves out
    // what lies below an opaque child only within its parent, and the content is scaled: the whole pixels inside
    // such a view are left out here.
    for (const auto* child : content.getChildren())
        if (child->isOpaque() && child->isVisible())
        {
            const auto area = getLocalArea (&content, child->getBounds().toFloat());
            const auto inside = juce::Rectangle<int>::leftTopRightBottom (
                (int) std::ceil (area.getX()), (int) std::ceil (area.getY()), (int) std::floor (area.getRight()),
                (int) std::floor (area.getBottom()));
            if (! inside.isEmpty())
                g.excludeClipRegion (inside);
        }
    if (g.isClipEmpty())
        return;

    // Only the part the clip leaves: the renderer prepares a copy over the whole area it is given, however little
    // of it the clip lets through.
    if (width == getWidth() && height == getHeight())
    {
        const auto area = g.getClipBounds().getIntersection (getLocalBounds());
        if (! area.isEmpty())
            g.drawImageAt (background.getClippedImage (area), area.getX(), area.getY());
        return;
    }
    g.drawImage (background, getLocalBounds().toFloat());
}

void SorvaneEditor::applySizeLimits()
{
    const auto deck = content.isDeckShown();
    const auto aspect = geometry::aspect (deck);

    constrainer.update (deck);
    setConstrainer (&constrainer);

    const auto stored = (double) processor.parameters.state.getProperty (scaleProperty, 0.0);
    const auto width = std::min (geometry::openingWidth (stored, mainWorkArea(), deck), constrainer.getMaximumWidth());
    setSize (width, juce::roundToInt (width / aspect));
}

void SorvaneEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    // Opened at a stored size on a display too small for it, or moved into a window on one.
    constrainer.update (content.isDeckShown());
    if (getWidth() > constrainer.getMaximumWidth())
        setSize (constrainer.getMaximumWidth(), constrainer.getMaximumHeight());
}

std::optional<geometry::WindowRoom> SorvaneEditor::windowRoom() const
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || ! top->isOnDesktop())
        return std::nullopt;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds());
    if (display == nullptr)
        return std::nullopt;

    geometry::WindowRoom room { display->userArea, {} };
    if (top != this)
    {
        // What the window adds around the editor: a title bar above it, and borders at its sides and below that
        // match the one on its left.
        const auto inside = top->getLocalArea (this, getLocalBounds());
        room.frame = { inside.getY(), inside.getX(), inside.getX(), inside.getX() };
    }
    if (auto* peer = top->getPeer())
        if (const auto native = peer->getFrameSizeIfPresent())
            room.frame = room.frame.addedTo (*native);

    // In the editor's own pixels: a host may scale the editor.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (scale > 0.0f && std::abs (scale - 1.0f) > 1.0e-4f)
    {
        const auto shrink = [scale] (int v) { return (int) std::floor ((float) v / scale); };
        room.workArea = { room.workArea.getX(), room.workArea.getY(), shrink (room.workArea.getWidth()),
                          shrink (room.workArea.getHeight()) };
        room.frame = { (int) std::ceil ((float) room.frame.getTop() / scale),
                       (int) std::ceil ((float) room.frame.getLeft() / scale),
                       (int) std::ceil ((float) room.frame.getBottom() / scale),
                       (int) std::ceil ((float) room.frame.getRight() / scale) };
    }
    return room;
}

void SorvaneEditor::keepWindowOnScreen()
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    if (window == nullptr || ! window->isOnDesktop() || window->isFullScreen() || window->isMinimised())
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        return;

    juce::BorderSize<int> native;
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            native = *frame;

    const auto outer = native.addedTo (window->getBounds());
    const auto inside = outer.constrainedWithin (display->userArea);
    if (inside.getPosition() != outer.getPosition())
    {
        window->setTopLeftPosition (window->getPosition() + (inside.getPosition() - outer.getPosition()));
        // What lay off the screen before the move is drawn afresh, whether or not the system reports it uncovered.
        window->repaint();
    }
}

void SorvaneEditor::timerCallback()
{
    // A window being dragged bigger by its border is moved only once it is let go.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    stopTimer();
    keepWindowOnScreen();
}
} // namespace sorvane
