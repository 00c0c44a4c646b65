// A host that connects the component and the controller through proxies of its own, as the SDK's hosting does, and
// hands their messages on at once or a turn of its user-interface loop later. Until the controller's message reaches
// the component, the controller does not know the processor: it lists no parameter and makes no editor, and whatever
// reaches the processor meanwhile (a project restored, values automated through process()) must be in the controller
// once the message arrives, with the host told once, on its user-interface thread, to read the parameters again.
//
// The editor's case needs a display:
// xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/host-test/torvik_bare_host_tests

#include "BareHostFixture.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

enum class Before
{
    restore,  // a project restored (the component's setState, then the controller's setComponentState)
    automate, // values automated through process()
};

struct LateCase
{
    const char* name;
    BareHostConnection::Delivery delivery;
    Before before;
    bool editor; // a view asked for before the message, and the editor opened after it
};

void PrintTo (const LateCase& run, std::ostream* out)
{
    *out << run.name;
}

// Each of the processor's parameters, with its ID, default and steps, as the controller lists them: those the host may
// automate, the program's and the bypass. The controller's own parameters that stand for MIDI controllers (no flag)
// are left out: their values live in the controller alone.
std::vector<vst::ParameterInfo> listed (vst::IEditController& controller)
{
    std::vector<vst::ParameterInfo> infos;
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == Steinberg::kResultOk && info.flags != 0)
            infos.push_back (info);
    }
    return infos;
}

// A value of the parameter's own (a step of it, when it has steps) far from its default.
double awayFromDefault (const vst::ParameterInfo& info)
{
    if (info.stepCount <= 0)
        return info.defaultNormalizedValue < 0.5 ? 0.8 : 0.2;
    const auto defaultStep = (int) std::lround (info.defaultNormalizedValue * info.stepCount);
    return (double) ((defaultStep + 1) % (info.stepCount + 1)) / info.stepCount;
}

bool isProgramOrBypass (const vst::ParameterInfo& info)
{
    return (info.flags & (vst::ParameterInfo::kIsProgramChange | vst::ParameterInfo::kIsBypass)) != 0;
}

constexpr auto toldChanged = vst::kParamValuesChanged | vst::kParamTitlesChanged | vst::kMidiCCAssignmentChanged;

int restartsTellingTheListChanged (const std::vector<Steinberg::int32>& restarts)
{
    int n = 0;
    for (const auto flags : restarts)
        n += (flags & vst::kParamTitlesChanged) != 0 ? 1 : 0;
    return n;
}

class BareHostLateConnection : public BareHost, public ::testing::WithParamInterface<LateCase>
{
};

TEST_P (BareHostLateConnection, TheControllerHoldsWhatTheProcessorGotBeforeTheMessageAndTellsTheHostOnce)
{
    const auto run = GetParam();
    const bool queued = run.delivery == BareHostConnection::Delivery::queued;

    // A second instance, connected directly, lists the parameters, makes the project and reads back what the first
    // one's processor holds at the end.
    BareHostInstance reader (*bareHostModule, application.unknown(), true);
    ASSERT_EQ (reader.error(), "");
    const auto infos = listed (*reader.controller);
    ASSERT_FALSE (infos.empty());
    std::vector<char> project;
    if (run.before == Before::restore)
    {
        // A factory program, and every other parameter away from its default, as a project holds them.
        reader.controller->setParamNormalized (reader.programParameter(), reader.programValue (7));
        for (const auto& info : infos)
            if (! isProgramOrBypass (info) && (info.flags & vst::ParameterInfo::kIsReadOnly) == 0)
                reader.controller->setParamNormalized (info.id, awayFromDefault (info));
        project = reader.save();
        ASSERT_FALSE (project.empty());
    }

    makeConnectedThroughProxies (run.delivery);
    if (HasFatalFailure())
        return;
    watchThreads();
    auto* controller = instance->controller;

    if (queued)
    {
        // Before the message: an empty controller, which answers every query without a fault.
        step ("queries before the message");
        EXPECT_EQ (controller->getParameterCount(), 0);
        vst::ParameterInfo info {};
        EXPECT_NE (controller->getParameterInfo (0, info), Steinberg::kResultOk);
        controller->getParamNormalized (infos.front().id);
        if (auto* mapping = instance->midiMapping())
        {
            vst::ParamID mapped = vst::kNoParamId;
            EXPECT_NE (mapping->getMidiControllerAssignment (0, 0, 11, mapped), Steinberg::kResultTrue);
        }
        vst::IUnitInfo* units = nullptr;
        if (controller->queryInterface (vst::IUnitInfo_iid, (void**) &units) == Steinberg::kResultOk
            && units != nullptr)
        {
            vst::UnitInfo unit {};
            vst::ProgramListInfo list {};
            vst::String128 name {};
            units->getUnitCount();
            units->getUnitInfo (0, unit);
            units->getProgramListCount();
            units->getProgramListInfo (0, list);
            units->getProgramName (0, 0, name);
            units->getSelectedUnit();
            units->release();
        }
    }
    if (run.editor)
    {
        // A host asks for the editor: before the message it may be refused (the host asks again) or made.
        step ("a view asked for before the message");
        if (auto* early = controller->createView (vst::ViewType::kEditor))
            early->release();
    }

    step ("what reaches the processor before the message");
    std::vector<std::pair<vst::ParamID, double>> automated;
    if (run.before == Before::restore)
    {
        instance->restore (project);
    }
    else
    {
        // Continuous parameters (no steps) moved far from their defaults in one block's changes.
        ASSERT_TRUE (instance->startProcessing (256));
        BareHostParameterChanges changes;
        for (const auto& info : infos)
            if (info.stepCount == 0 && ! isProgramOrBypass (info)
                && (info.flags & vst::ParameterInfo::kCanAutomate) != 0 && automated.size() < 24)
                automated.emplace_back (info.id, awayFromDefault (info));
        ASSERT_GE (automated.size(), 8u);
        for (const auto& [id, value] : automated)
            changes.add (id, 0, value);
        ASSERT_TRUE (instance->process (256, &changes, nullptr));
        ASSERT_TRUE (instance->process (256, nullptr, nullptr));
    }
    const auto restartsBefore = handler.restarts();

    step ("the message handed on");
    const auto delivered = instance->deliverMessages();
    EXPECT_EQ (delivered, queued ? 1 : 0);
    const auto restartsAfter = handler.restarts();

    // The controller lists every parameter now, each at the processor's value: a save of this instance, restored
    // into the reader (whose controller reads its processor), says what the processor holds. A value automated in
    // process() is in the parameter at once and in a save once its listeners were told on the plug-in's message thread,
    // within a frame or two: the host serves its loop until the save has them.
    instance->listParameters();
    EXPECT_EQ (instance->parameterIds(), reader.parameterIds()) << run.name;
    EXPECT_EQ (listed (*controller).size(), infos.size()) << run.name;
    const auto savedWithTheAutomation = [&]
    {
        reader.restore (instance->save());
        for (const auto& [id, value] : automated)
            if (std::abs (reader.controller->getParamNormalized (id) - value) > 0.02)
                return false;
        return true;
    };
    step ("a save holding the automated values");
    ASSERT_TRUE (pumpUntil (savedWithTheAutomation, 30)) << run.name << ": no save holds the automated values";
    int differ = 0, awayFromDefaults = 0;
    for (const auto& info : infos)
    {
        const auto expected = reader.controller->getParamNormalized (info.id);
        const auto held = controller->getParamNormalized (info.id);
        if (std::abs (held - expected) > 1e-6)
        {
            ++differ;
            ADD_FAILURE() << run.name << ": parameter " << info.id << " holds " << held << " in the controller, "
                          << expected << " in the processor";
        }
        awayFromDefaults += std::abs (expected - info.defaultNormalizedValue) > 1e-6 ? 1 : 0;
    }
    for (const auto& [id, value] : automated)
        EXPECT_NEAR (controller->getParamNormalized (id), value, 0.02)
            << run.name << ": the value automated before the message is lost for parameter " << id;
    std::printf ("bare host late connection, %s: %d of %zu values away from their defaults, %d differ from the "
                 "processor's; restarts before the message %zu, after %zu\n",
                 run.name, awayFromDefaults, infos.size(), differ, restartsBefore.size(), restartsAfter.size());
    // The case can fail: most values of the project, or each value automated, are away from their defaults.
    EXPECT_GE (awayFromDefaults, run.before == Before::restore ? (int) infos.size() / 2 : (int) automated.size());

    // One restart says the list, the values and the mapping changed: queued, told as the message arrived.
    EXPECT_EQ (restartsTellingTheListChanged (handler.restarts()), 1) << run.name << ": " << calls.callsText();
    if (queued)
    {
        EXPECT_EQ (restartsTellingTheListChanged (restartsBefore), 0) << run.name;
        ASSERT_EQ (restartsAfter.size(), restartsBefore.size() + 1) << run.name << ": " << calls.callsText();
        EXPECT_EQ (restartsAfter.back() & toldChanged, toldChanged) << run.name;
    }

    if (run.editor)
    {
        step ("the editor opened after the message");
        EXPECT_TRUE (openEditor()) << run.name;
        settle (100);
    }
    step ("teardown");
}

using Delivery = BareHostConnection::Delivery;
INSTANTIATE_TEST_SUITE_P (Deliveries, BareHostLateConnection,
                          ::testing::Values (LateCase { "queuedRestoredWithEditor", Delivery::queued, Before::restore,
                                                        true },
                                             LateCase { "queuedAutomated", Delivery::queued, Before::automate, false },
                                             LateCase { "atOnceRestored", Delivery::atOnce, Before::restore, false }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
