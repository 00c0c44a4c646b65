#pragma once

// The bare host's test fixture (BareHost*Test.cpp): one instance of the plug-in held through its VST3 interfaces, the
// host's objects it calls (BareHost*.h), the host's window and frame for the editor, and the watchdog (StallWatch) over
// the host's threads, which ends a deadlock or a hang with every thread's stack and the step it stood at.

#include "BareHostApplication.h"
#include "BareHostCalls.h"
#include "BareHostFrame.h"
#include "BareHostHandler.h"
#include "BareHostInstance.h"
#include "BareHostModule.h"
#include "BareHostRunLoop.h"
#include "BareHostWindow.h"
#include "EnvironmentNumber.h"
#include "StallWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace torvikhost
{
/** The module, loaded once for the process by main. */
extern BareHostModule* bareHostModule;

// After this long without progress the watchdog looks for threads waiting on each other's locks; a stretch of the hang
// time without progress and without such a wait is a hang. Every step here takes milliseconds (well under a second
// under ThreadSanitizer). TORVIK_BARE_HOST_HANG_SECONDS shortens the hang time, to look through many hanging cases.
constexpr int stallSeconds = 10;
inline int hangSeconds()
{
    return environmentNumber ("TORVIK_BARE_HOST_HANG_SECONDS", 120);
}

// The editor's width in the content's design pixels.
constexpr int designWidth = 1400;

class BareHost : public ::testing::Test
{
protected:
    void TearDown() override
    {
        instance.reset();
        frame.reset();
        window.reset();
        watch.reset();
        for (const auto& fault : calls.faults())
            ADD_FAILURE() << fault;
    }

    /** A new instance, its controller given the host's handler. */
    void make (bool connect = true)
    {
        ASSERT_NE (bareHostModule, nullptr);
        ASSERT_EQ (bareHostModule->error(), "");
        instance = std::make_unique<BareHostInstance> (*bareHostModule, application.unknown(), connect);
        ASSERT_EQ (instance->error(), "");
        // Unconnected, the controller has no processor and lists no parameters: the probe then asks for any ID.
        ASSERT_EQ (instance->parameterIds().empty(), ! connect);
        instance->controller->setComponentHandler (&handler);
        calls.userInterfaceThreadIsThis();
        calls.probeController (instance->controller, connect ? instance->parameterIds().front() : 0);
    }

    /** A new instance whose component and controller the host connects through proxies of its own
        (BareHostConnection), which hand the messages between them on as `delivery` says; the controller is given the
        host's handler first. Queued, the controller lists no parameter until deliverMessages(). */
    void makeConnectedThroughProxies (BareHostConnection::Delivery delivery)
    {
        ASSERT_NE (bareHostModule, nullptr);
        ASSERT_EQ (bareHostModule->error(), "");
        instance = std::make_unique<BareHostInstance> (*bareHostModule, application.unknown(), false);
        ASSERT_EQ (instance->error(), "");
        instance->controller->setComponentHandler (&handler);
        calls.userInterfaceThreadIsThis();
        instance->connectThroughProxies (calls, delivery);
        instance->listParameters();
        const auto& ids = instance->parameterIds();
        calls.probeController (instance->controller, ids.empty() ? 0 : ids.front());
    }

    /** Watches the host's thread (this one) and `others`. */
    void watchThreads (std::vector<StallWatch::Counter*> others = {})
    {
        hostSteps.belongsToThisThread();
        others.push_back (&hostSteps);
        watch = std::make_unique<StallWatch> (others, stallSeconds, hangSeconds());
    }

    /** The host's thread moved on; `now`, when given, names what it does next, for the watchdog to say where it
        stood still (a string that outlives the test). */
    void step (const char* now = nullptr)
    {
        if (now != nullptr)
            hostSteps.step = now;
        ++hostSteps.count;
    }

    /** One turn of the host's user-interface loop: the run loop served for up to 10 ms, then what the instance's
        process() gave out handed back to its controller (BareHostInstance::handOutputChangesBack). */
    void serve()
    {
        runLoop.pump (10);
        if (instance != nullptr)
            instance->handOutputChangesBack (calls);
        step();
    }

    /** Lets the plug-in's threads run for `milliseconds`, serving the host's user-interface loop (serve). */
    void settle (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
            serve();
    }

    /** Serves the host's user-interface loop until `done`, or fails after `seconds` (a bound on a hang, not a time
        limit). */
    template <typename Done>
    bool pumpUntil (Done done, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
        while (! done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            serve();
        }
        return true;
    }

    /** The host's window and the frame the editor is given; false (with a failure) when there is no window. */
    bool openWindow (BareHostFrame::Answer answer = BareHostFrame::Answer::onSize, bool offerRunLoop = true)
    {
        window = std::make_unique<BareHostWindow> (designWidth, 860);
        if (! window->isOpen())
        {
            ADD_FAILURE() << "The host's window could not be opened on the display.";
            return false;
        }
        frame = std::make_unique<BareHostFrame> (calls, runLoop, *window, answer, offerRunLoop);
        return true;
    }

    /** Opens the editor in a window of the host's; false (with a failure) when it could not. */
    bool openEditor()
    {
        if (! openWindow())
            return false;
        if (! instance->openEditor (*frame, *window))
        {
            ADD_FAILURE() << "The controller made no editor the host could attach to an X window.";
            return false;
        }
        step();
        return pumpUntil ([this] { return runLoop.registered() > 0 && frame->resizes.load() > 0; }, 30);
    }

    /** What a host's parameter view does each round: reads a value from the controller. */
    std::function<void (int)> refreshTheParameterView()
    {
        return [this] (int round)
        {
            const auto& ids = instance->parameterIds();
            if (! ids.empty())
                instance->controller->getParamNormalized (ids[(size_t) round % ids.size()]);
        };
    }

    /** What a host's parameter view does as it writes a value back, on the host's user-interface thread (this one):
        one of the host's calls that change the plug-in, at whose end the plug-in tells the host what it queued. The
        host's lock is taken only to note the set, as the plug-in's callbacks take it one by one. */
    void writeBackAValue()
    {
        const auto& ids = instance->parameterIds();
        const auto program = instance->programParameter();
        for (const auto id : ids)
        {
            if (id == program)
                continue;
            const auto value = instance->controller->getParamNormalized (id);
            instance->controller->setParamNormalized (id, value);
            const std::lock_guard<std::recursive_mutex> held (calls.lock);
            calls.hostSets (id, value);
            return;
        }
    }

    /** A program chosen through the controller, as a host chooses one: the plug-in then tells the host its values. */
    void chooseProgram (int index)
    {
        ASSERT_NE (instance->programParameter(), Steinberg::Vst::kNoParamId);
        instance->controller->setParamNormalized (instance->programParameter(), instance->programValue (index));
    }

    BareHostCalls calls;
    BareHostApplication application { calls };
    BareHostHandler handler { calls };
    BareHostRunLoop runLoop { calls };
    std::unique_ptr<BareHostWindow> window;
    std::unique_ptr<BareHostFrame> frame;
    std::unique_ptr<BareHostInstance> instance;
    StallWatch::Counter hostSteps { "host's user-interface thread" };
    std::unique_ptr<StallWatch> watch;
};
} // namespace torvikhost
