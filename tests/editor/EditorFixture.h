#pragma once

#include "editor/SorvaneEditor.h"
#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/FinishFileWork.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>

namespace torvik::testing
{
/** A real processor and, on demand, its editor. The processor's state can be given a stored scale or deck flag
    before the editor opens, as a restored project would. */
struct EditorFixture
{
    std::unique_ptr<sorvane::SorvaneProcessor> processor = std::make_unique<sorvane::SorvaneProcessor>();
    std::unique_ptr<sorvane::SorvaneEditor> editor;

    /** Opens the editor at a stored scale (none when not positive). */
    sorvane::SorvaneContent& open (double storedScale = 1.0, bool deck = false)
    {
        if (storedScale > 0.0)
            processor->parameters.state.setProperty ("editorScaleDeck", storedScale, nullptr);
        processor->parameters.state.setProperty ("keyboard", deck, nullptr);
        editor.reset (static_cast<sorvane::SorvaneEditor*> (processor->createEditorIfNeeded()));
        return editor->getContent();
    }

    ~EditorFixture()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }
};

/** A test with an editor open at scale 1 on a real processor, and the parameter helpers the content's tests use. */
class ContentTest : public ::testing::Test
{
protected:
    EditorFixture f;
    sorvane::SorvaneContent& content = f.open (1.0);
    sorvane::SorvaneProcessor& processor = *f.processor;

    /** Steps in the undo history. */
    size_t undoSteps() const { return processor.history.undoStack.size(); }
    /** A parameter's value in its own units. */
    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
    /** Sets a parameter in its own units, as a host would. */
    void setPlain (const char* id, float value) { setParameter (processor, id, value); }

    /** Runs the message loop for at least `milliseconds`, then until the focus and flip animations have ended (at
        most ten seconds more: a loaded machine or an instrumented build gives their clocks fewer ticks). */
    void settleAnimations (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        const auto running = [this]
        {
            for (const auto* tween : { &content.mixerFocusTween, &content.quadFocusTween, &content.skyChooserTween,
                                       &content.ringFlipTween, &content.discFlipTween })
                if (tween->isTimerRunning())
                    return true;
            return false;
        };
        for (int i = 0; i < 200 && running(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
};

/** A mouse event on a component at a point of its own, with the left button held (or no button). */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool dragged, bool buttonHeld = true)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position,
                             juce::ModifierKeys (buttonHeld ? juce::ModifierKeys::leftButtonModifier : 0),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1,
                             dragged);
}

/** One press, drag by (dx, dy) and release on a component, as a person drags a knob. */
inline void dragBy (juce::Component& component, float dx, float dy)
{
    const auto start = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseAt (component, start, start, false));
    for (int step = 1; step <= 4; ++step)
        component.mouseDrag (mouseAt (component, start + juce::Point<float> (dx, dy) * (float) step / 4.0f, start,
                                      true));
    component.mouseUp (mouseAt (component, start + juce::Point<float> (dx, dy), start, dx != 0.0f || dy != 0.0f));
}

/** Lets pending asynchronous calls (button clicks, callAsync) run. */
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** An open editor put on the desktop in a window of its own while this lives. Moves, presses and keys go in through
    the window's peer, the way the system delivers them, so the framework's own routing decides where they land. */
struct EditorWindow
{
    explicit EditorWindow (EditorFixture& fixture) : f (fixture)
    {
        f.editor->addToDesktop (0);
        f.editor->setVisible (true);
        f.editor->toFront (true);
        pumpMessages (200);
        peer = f.editor->getPeer();
    }

    ~EditorWindow()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (f.editor != nullptr)
            f.editor->removeFromDesktop();
    }

    /** Sends the pointer to a point of a component, with the left button held or not. */
    void pointer (juce::Component& c, juce::Point<float> local, bool held)
    {
        // Event times follow the clock, so presses far apart in time never count as one multiple click.
        clock = std::max (clock + 20, juce::Time::currentTimeMillis());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, f.editor->getLocalPoint (&c, local),
                                held ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                     : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                clock);
    }

    EditorFixture& f;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 clock = juce::Time::currentTimeMillis();
};
} // namespace torvik::testing
