// A host's edit right after a program change: a MIDI program change in process() makes the plug-in change its values;
// as soon as the host hears one of them (v, through process()'s output parameter changes or a performEdit), it sets
// that parameter itself to w (the controller's setParamNormalized, and the next block's input), as a person who
// moves a knob just after choosing a program. From then on the host must never hear, nor get back, the older v over
// its own w: not in the output parameter changes of later blocks (which a host hands back to the controller, putting
// v back over the person's w), not in a performEdit, and the controller's value stays w. Blocks are played on the host's
// user-interface thread, which hands their output back and refreshes its parameter view between them.
//
// TORVIK_BARE_HOST_EDIT_ROUNDS sets the number of program changes (20 by default).

#include "BareHostEventList.h"
#include "BareHostFixture.h"
#include "BareHostParameterChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

constexpr double sameValue = 1.0e-6;

TEST_F (BareHost, AHostsEditRightAfterAProgramChangeIsNeverUndoneByAnOlderValue)
{
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    const auto program = instance->programParameter();
    ASSERT_NE (program, vst::kNoParamId);
    ASSERT_TRUE (instance->startProcessing (256));
    calls.keepToldValues = true;

    // Each parameter's steps (0: continuous), for a w the plug-in keeps as it is.
    std::map<vst::ParamID, int> steps;
    for (Steinberg::int32 i = 0; i < instance->controller->getParameterCount(); ++i)
    {
        vst::ParameterInfo info {};
        if (instance->controller->getParameterInfo (i, info) == Steinberg::kResultOk)
            steps[info.id] = info.stepCount;
    }
    const auto& ids = instance->parameterIds();

    BareHostParameterChanges changes;
    BareHostEventList events;
    int viewRound = 0;
    // One block on this thread, with `edit` among its input changes when given and a program change when asked for;
    // then what it gave out (returned) handed back to the controller as a host does, and the host's parameter view
    // refreshed (a call into the controller, at the end of which the plug-in may tell the host what it queued).
    const auto play = [&] (std::optional<std::pair<vst::ParamID, double>> edit, int programChange)
    {
        changes.clear();
        events.clear();
        if (edit.has_value())
            changes.add (edit->first, 0, edit->second);
        if (programChange >= 0)
            events.programChange (programChange, 0);
        instance->process (256, &changes, &events);
        auto out = instance->takeOutputChanges();
        instance->handBack (calls, out);
        {
            const std::lock_guard<std::recursive_mutex> held (calls.lock);
            instance->controller->getParamNormalized (ids[(size_t) viewRound++ % ids.size()]);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        step();
        return out;
    };

    const auto rounds = environmentNumber ("TORVIK_BARE_HOST_EDIT_ROUNDS", 20);
    int tested = 0, undone = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // A program unlike the one before.
        const auto chosen = 1 + (round * 7) % 30;
        step ("a MIDI program change, until the host hears a value of it");
        const auto toldMark = calls.valuesKept();
        std::optional<std::pair<vst::ParamID, double>> heard;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        for (bool first = true; ! heard.has_value() && std::chrono::steady_clock::now() < end; first = false)
        {
            const auto out = play (std::nullopt, first ? chosen : -1);
            for (const auto& [id, value] : out)
                if (id != program && ! heard.has_value())
                    heard = std::make_pair (id, value);
            for (const auto& told : calls.valuesToldSince (toldMark))
                if (told.id != program && ! heard.has_value())
                    heard = std::make_pair (told.id, told.value);
        }
        if (! heard.has_value())
        {
            ADD_FAILURE() << "round " << round << ": the host heard no value of program " << chosen << " within 30 s";
            continue;
        }

        // The host's own edit, at once: w, far from v, on one of the parameter's steps when it has steps.
        const auto [id, v] = *heard;
        const auto stepCount = steps[id];
        double w = v < 0.5 ? v + 0.37 : v - 0.37;
        if (stepCount > 0)
        {
            const auto vStep = (int) std::lround (v * stepCount);
            w = (double) ((vStep + std::max (1, stepCount / 2)) % (stepCount + 1)) / stepCount;
        }
        step ("the host's edit right after it heard a value of the program");
        const auto editMark = calls.valuesKept();
        {
            const std::lock_guard<std::recursive_mutex> held (calls.lock);
            instance->controller->setParamNormalized (id, w);
            calls.hostSets (id, w);
        }

        // Then blocks: the edit among the first one's input, as a host sends its edit to the processor too.
        step ("blocks after the host's edit");
        std::vector<std::string> olderValues;
        for (int block = 0; block < 40; ++block)
        {
            const auto out = play (block == 0 ? std::make_optional (std::make_pair (id, w)) : std::nullopt, -1);
            const auto found = out.find (id);
            if (found != out.end() && std::abs (found->second - v) < sameValue)
                olderValues.push_back ("block " + std::to_string (block) + " gave it back in its output");
        }
        for (const auto& told : calls.valuesToldSince (editMark))
            if (told.id == id && std::abs (told.value - v) < sameValue)
                olderValues.push_back ("a performEdit told it");
        const auto kept = instance->controller->getParamNormalized (id);
        if (std::abs (kept - v) < sameValue)
            olderValues.push_back ("the controller holds it");

        ++tested;
        if (! olderValues.empty())
        {
            ++undone;
            std::string how;
            for (const auto& o : olderValues)
                how += (how.empty() ? "" : "; ") + o;
            ADD_FAILURE() << "round " << round << ", program " << chosen << ": the host set parameter " << id << " to "
                          << w << " right after hearing " << v << " from the program change, and got " << v
                          << " back over its own edit: " << how;
        }
    }
    std::printf ("bare host edit after a program change: %d rounds, %d with the host's edit undone by the older value\n",
                 tested, undone);
    EXPECT_EQ (tested, rounds);

    step ("teardown");
    instance->stopProcessing();
    instance->disconnect();
    instance->terminateComponent();
    instance->terminateController (calls);
}
} // namespace
