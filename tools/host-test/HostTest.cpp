// Loads the built TORVIK.vst3 through JUCE's VST3 hosting, as a DAW would, and checks what a host sees.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "BareHostUnknown.h"
#include "HostEditorWindow.h"
#include "OwnParameters.h"
#include "HostStates.h"
#include "HostTake.h"
#include "plugin/ParameterLayout.h"

#include "../../tests/support/CraftedSizes.h"
#include "../../tests/support/CrashTrace.h"
#include "../../tests/support/HostXErrorHandler.h"
#include "../../tests/support/ScratchFolder.h"
#include "../../tests/support/WindowManagerAtoms.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <functional>
#include <chrono>
#include <cstdio>
#include <vector>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

// The plug-in's own VST3 interfaces, for the test that plays a host of its own around the controller.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

namespace
{
using torvikhost::componentBytes;
using torvikhost::hasDisplay;
using torvikhost::OpenEditor;
using torvikhost::hostStateWith;
using torvikhost::numOwnParameters;
using torvikhost::pluginXml;
using torvikhost::sineTakeText;

// The display names of the parameters in their flat order.
const char* const expectedNames[] = {
    "Sky", "Gravity", "Orbit", "Wave",
    "Octave", "Pair", "Tone", "Space",
    "Attack", "Release", "Decay", "Sustain",
    "Body", "Mono", "Transit", "Transit Rate",
    "Transit Set", "Transit Sync", "Transit Bars", "Noise Level",
    "Noise Tone", "Noise Release", "Noise Density", "Edge",
    "Absorb", "Level", "Temperature", "Hold",
    "Airlock", "Drift Bias", "Halo Bias", "Glass Bias",
    "Tide Bias", "Iron Bias", "Hollow Bias", "Flare Bias",
    "Bend Range", "Auto Kill", "MPE", "MPE Slide Destination",
    "MPE Note Bend", "Noise Sync", "Gate", "Resonance",
    "File Level", "Wave Level", "Pitch", "Spread",
    "Sung At", "Grain", "File Boost", "Mute Wave",
    "Mute Pair", "Mute File", "Mute Noise", "File Tune",
    "LFO Intensity", "LFO Rate", "LFO Sync", "Shimmer",
    "Retrograde", "Retrograde Only", "File Retrig", "Texture Set",
    "Gravity Rest", "LFO Destination", "LFO Intensity", "LFO Rate",
    "LFO Sync", "File Sync", "File Bars", "Glide",
    "Wander", "Width", "Embers", "LFO 2 Destination",
    "LFO 2 Intensity", "LFO 2 Rate", "LFO 2 Sync", "LFO 3 Destination",
    "LFO 3 Intensity", "LFO 3 Rate", "LFO 3 Sync", "LFO 4 Destination",
    "LFO 4 Intensity", "LFO 4 Rate", "LFO 4 Sync", "LFO 1 Phase",
    "LFO 2 Phase", "LFO 3 Phase", "LFO 4 Phase", "LFO 1 Shape",
    "LFO 2 Shape", "LFO 3 Shape", "LFO 4 Shape", "Env Destination",
    "Env Intensity", "Env Attack", "Env Decay", "Env Sustain",
    "Moonbounce", "Moonbounce Time", "Moonbounce Feedback", "Moonbounce Mix",
    "Moonbounce Ping-Pong", "Pressure Destination", "Pressure Amount", "Mod Wheel Destination",
    "Mod Wheel Amount", "Tremolo Rate", "Velocity Curve", "Velocity To Tone",
    "Temperament", "Temperament Root", "Retrograde Bars", "Frame",
};
static_assert (std::size (expectedNames) == (size_t) numOwnParameters, "one name for every parameter of the layout");

struct ExpectedDefault
{
    int index;
    const char* text;
};

// Default value texts of a spread of parameters, one of each kind of text.
const ExpectedDefault expectedDefaults[] = {
    { 0, "Apophis Flyby \xc2\xb7 Apr 2029" }, { 1, "1.00" },   { 2, "8 bars" },     { 3, "SPECTRUM" },
    { 4, "-1 oct" },     { 6, "0.00" },         { 12, "off" },   { 15, "10 s a wave" }, { 20, "2827 Hz" },
    { 25, "0.0 dB" },    { 26, "neutral" },     { 37, "On" },    { 40, "48 st" },     { 43, "0.00" },
    { 48, "C3" },        { 57, "0.25 Hz" },     { 87, "0\xc2\xb0" }, { 97, "50 ms" }, { 101, "3/16" },
    { 107, "Tremolo" },  { 110, "linear" },     { 112, "Equal" }, { 114, "1 bar" },   { 115, "sky" },
};

/** The host's plug-in formats, made by the first test suite and released by main before JUCE shuts down, so that
    the framework's leak detector sees nothing of the host's own left over. */
std::unique_ptr<juce::AudioPluginFormatManager> pluginFormats;

class HostTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (pluginFormats == nullptr)
        {
            pluginFormats = std::make_unique<juce::AudioPluginFormatManager>();
            pluginFormats->addFormat (new juce::VST3PluginFormat());
        }
        juce::OwnedArray<juce::PluginDescription> found;
        pluginFormats->getFormat (0)->findAllTypesForFile (found, TORVIK_VST3_BUNDLE);
        if (found.size() == 1)
            description = *found[0];
    }

    void SetUp() override
    {
        // A failure here fails every test, rather than skipping them all.
        ASSERT_EQ (description.name, "TORVIK") << "the bundle " << TORVIK_VST3_BUNDLE << " holds no TORVIK plug-in";
    }

    static std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = pluginFormats->createPluginInstance (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::PluginDescription description;
};

juce::PluginDescription HostTest::description;

TEST_F (HostTest, DescribesItselfAsTheProduct)
{
    EXPECT_EQ (description.name, "TORVIK");
    EXPECT_EQ (description.manufacturerName, "Wendmark");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
}

TEST_F (HostTest, HasOneStereoOutputAndNoInput)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    auto mono = instance->getBusesLayout();
    mono.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (mono));
}

TEST_F (HostTest, ShowsTheParametersInOrderWithTheirDefaults)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // The wrapper may add its own bypass and program parameters after ours.
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), numOwnParameters);

    for (int i = 0; i < numOwnParameters; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), expectedNames[i]) << i;
        EXPECT_TRUE (params[i]->isAutomatable()) << i;
    }

    for (const auto& expected : expectedDefaults)
    {
        auto* p = params[expected.index];
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String::fromUTF8 (expected.text)) << expected.index;
    }

    // A new instance plays factory program 0, which never moves the week or the orbit.
    EXPECT_EQ (params[0]->getCurrentValueAsText(), juce::String::fromUTF8 (expectedDefaults[0].text));
    EXPECT_EQ (params[2]->getCurrentValueAsText(), "8 bars");
}

TEST_F (HostTest, OffersTheFactoryProgramsAndSwitchesThem)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getNumPrograms(), 187);
    EXPECT_TRUE (instance->getProgramName (0).startsWith ("01  BS "));
    EXPECT_TRUE (instance->getProgramName (9).startsWith ("10  "));
    EXPECT_TRUE (instance->getProgramName (186).startsWith ("187  "));

    juce::MemoryBlock before;
    instance->getStateInformation (before);

    instance->setCurrentProgram (5);
    EXPECT_EQ (instance->getCurrentProgram(), 5);

    // The host's own parameter cache follows later, through the message loop; the plug-in's state at once.
    juce::MemoryBlock after;
    instance->getStateInformation (after);
    EXPECT_NE (before, after) << "switching programs applies the factory patch";
}

TEST_F (HostTest, RendersAStereoBlock)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    for (int block = 0; block < 8; ++block)
    {
        instance->processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    instance->releaseResources();
}

TEST_F (HostTest, StateSavedByOneInstanceRestoresIntoAnother)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const auto& params = first->getParameters();
    params[1]->setValueNotifyingHost (0.25f);  // gravity
    params[25]->setValueNotifyingHost (0.75f); // level
    params[3]->setValueNotifyingHost (params[3]->getValueForText ("BELL"));

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < numOwnParameters; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), params[i]->getValue(), 1.0e-5f) << i;
    EXPECT_EQ (second->getParameters()[3]->getCurrentValueAsText(), "BELL");
}

/** Runs the host's message loop for a while: what the plug-in tells the host from its own message thread lands here. */
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Renders a few blocks, the first carrying midi, as a host would between its other calls. */
void renderBlocks (juce::AudioPluginInstance& instance, const juce::MidiBuffer& midi = {})
{
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 4; ++block)
    {
        auto events = block == 0 ? midi : juce::MidiBuffer();
        buffer.clear();
        instance.processBlock (buffer, events);
    }
}

/** Every parameter's value as the host holds it. */
std::vector<float> hostValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back (p->getValue());
    return values;
}

/** A two-approach week in the feed layout. */
juce::String smallWeek()
{
    auto object = [] { return juce::var (new juce::DynamicObject()); };
    auto approach = [&object] (const char* id, const char* when, juce::int64 epoch, const char* km, const char* speed) {
        auto size = object(), kilometres = object(), pass = object(), velocity = object(), miss = object(), rock = object();
        kilometres.getDynamicObject()->setProperty ("estimated_diameter_min", 0.01);
        kilometres.getDynamicObject()->setProperty ("estimated_diameter_max", 0.03);
        size.getDynamicObject()->setProperty ("kilometers", kilometres);
        velocity.getDynamicObject()->setProperty ("kilometers_per_second", speed);
        miss.getDynamicObject()->setProperty ("kilometers", km);
        auto* p = pass.getDynamicObject();
        p->setProperty ("close_approach_date", juce::String (when).substring (0, 10));
        p->setProperty ("close_approach_date_full", when);
        p->setProperty ("epoch_date_close_approach", epoch);
        p->setProperty ("relative_velocity", velocity);
        p->setProperty ("miss_distance", miss);
        p->setProperty ("orbiting_body", "Earth");
        auto* r = rock.getDynamicObject();
        r->setProperty ("id", id);
        r->setProperty ("name", juce::String ("(") + id + ")");
        r->setProperty ("nasa_jpl_url", juce::String ("https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=") + id);
        r->setProperty ("is_potentially_hazardous_asteroid", false);
        r->setProperty ("estimated_diameter", size);
        r->setProperty ("close_approach_data", juce::Array<juce::var> { pass });
        return juce::Array<juce::var> { rock };
    };
    auto days = object(), root = object();
    days.getDynamicObject()->setProperty ("2019-07-21", approach ("3001", "2019-Jul-21 00:51", 1563670260000LL, "29796905.9", "17.47"));
    days.getDynamicObject()->setProperty ("2019-07-22", approach ("3002", "2019-Jul-22 05:02", 1563771720000LL, "15092339.3", "8.44"));
    root.getDynamicObject()->setProperty ("element_count", 2);
    root.getDynamicObject()->setProperty ("near_earth_objects", days);
    return juce::JSON::toString (root, true);
}

TEST_F (HostTest, ProjectKeysSurviveTheWrapper)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock state;
    first->getStateInformation (state);
    auto xml = pluginXml (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SORVANE");

    // A project as a user would leave it: own binds on top of a profile, a scale, a live week, the sky order.
    auto* map = xml->getChildByName ("midiMap");
    ASSERT_NE (map, nullptr);
    auto* bind = map->createNewChildElement ("bind");
    bind->setAttribute ("cc", 5);
    bind->setAttribute ("param", "gravity");
    xml->setAttribute ("controllerProfile", "Generic");
    xml->setAttribute ("scopeOn", false);
    xml->setAttribute ("quadFocus", 3);
    xml->setAttribute ("skyReverse", true);
    xml->setAttribute ("skySeed", 77);
    xml->setAttribute ("scala", "three\n3\n6/5\n3/2\n2/1\n");
    xml->setAttribute ("scalaName", "three.scl");
    xml->setAttribute ("live", true);
    xml->setAttribute ("liveJson", smallWeek());
    xml->setAttribute ("liveTitle", "Two Rocks");
    xml->setAttribute ("liveFile", "D:\\weeks\\two.json");
    const auto take = sineTakeText();
    ASSERT_TRUE (take.isNotEmpty());
    xml->setAttribute ("takeAudio", take);
    xml->setAttribute ("takeName", "hum.wav");
    xml->setAttribute ("takeRate", 44100.0);
    xml->setAttribute ("takeTrimStart", 1000);
    xml->setAttribute ("takeTrimLength", 150000);
    xml->setAttribute ("takeSteadyStart", 20000);
    xml->setAttribute ("takeSteadyLength", 90000);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (hostStateWith (*xml).getData(), (int) hostStateWith (*xml).getSize());
    juce::MemoryBlock secondState;
    second->getStateInformation (secondState);
    const auto back = pluginXml (secondState);
    ASSERT_NE (back, nullptr);

    for (const auto* key : { "controllerProfile", "scopeOn", "quadFocus", "skyReverse", "skySeed", "scala",
                             "scalaName", "live", "liveJson", "liveTitle", "liveFile", "takeAudio", "takeName",
                             "takeRate", "takeTrimStart", "takeTrimLength", "takeSteadyStart", "takeSteadyLength" })
        EXPECT_EQ (back->getStringAttribute (key), xml->getStringAttribute (key)) << key;

    std::map<int, juce::String> binds;
    for (auto* b : back->getChildByName ("midiMap")->getChildIterator())
        binds[b->getIntAttribute ("cc")] = b->getStringAttribute ("param");
    EXPECT_EQ (binds[5], "gravity");
    EXPECT_EQ (binds[74], "tone"); // the profile's binds fill the gaps
    EXPECT_EQ (binds[11], "space");
    EXPECT_NE (back->getChildByName ("mapBeforeProfile"), nullptr);
}

TEST_F (HostTest, DamagedStateLeavesTheInstanceWorking)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    params[1]->setValueNotifyingHost (0.25f);
    std::vector<float> before;
    for (auto* p : params)
        before.push_back (p->getValue());

    juce::MemoryBlock garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append ("VC2!\xff\xff\xff\x7f<SORVANE", (size_t) (i % 17));
    const juce::MemoryBlock damaged[] = {
        hostStateWith (garbage),
        hostStateWith (juce::XmlElement ("SomethingElse")),
        hostStateWith (juce::MemoryBlock ("VC2!", 4)),
    };
    for (const auto& block : damaged)
    {
        instance->setStateInformation (block.getData(), (int) block.getSize());
        for (size_t i = 0; i < (size_t) numOwnParameters; ++i)
            EXPECT_NEAR (params[(int) i]->getValue(), before[i], 1.0e-5f) << i;
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    EXPECT_NE (pluginXml (state), nullptr);
}

//======================================================================================================================
// The private section the framework's VST3 wrapper appends to every state it saves, after ours: eight zero bytes, a
// value tree holding the bypass flag, the tree's size in eight bytes and the text "JUCEPrivateData". The wrapper reads
// it from the end of whatever the host hands back, before the processor sees the rest, so only crafted host states
// reach it.

constexpr const char* privateSectionMagic = "JUCEPrivateData";
constexpr int gravityIndex = 1;

/** Our block alone: the component stream less the section the wrapper wrote after it. */
juce::MemoryBlock withoutPrivateSection (const juce::MemoryBlock& component)
{
    const auto magicSize = std::strlen (privateSectionMagic);
    if (component.getSize() < magicSize + 16)
        return {};
    juce::uint64 treeSize = 0;
    std::memcpy (&treeSize, static_cast<const char*> (component.getData()) + component.getSize() - magicSize - 8, 8);
    if (treeSize > component.getSize() - magicSize - 16)
        return {};
    return juce::MemoryBlock (component.getData(), component.getSize() - magicSize - 16 - (size_t) treeSize);
}

/** The wrapper's section around the given tree bytes, declaring the size given (the tree's own unless stated). */
juce::MemoryBlock privateSection (const juce::MemoryBlock& tree, std::optional<juce::uint64> declaredSize = {})
{
    juce::MemoryOutputStream out;
    out.writeInt64 (0);
    out.write (tree.getData(), tree.getSize());
    out.writeInt64 ((juce::int64) declaredSize.value_or ((juce::uint64) tree.getSize()));
    out << privateSectionMagic;
    return out.getMemoryBlock();
}

/** The tree the wrapper writes, with a bypass flag as a bool, or as an int when asked. */
juce::MemoryBlock bypassTree (bool bypassed, bool asInt = false)
{
    juce::ValueTree tree (privateSectionMagic);
    tree.setProperty ("Bypass", asInt ? juce::var (bypassed ? 1 : 0) : juce::var (bypassed), nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** A tree nested the given number of levels deep, written level by level as the framework's writer would. */
juce::MemoryBlock nestedTree (int depth)
{
    juce::MemoryOutputStream out;
    out.writeString (privateSectionMagic);
    for (int level = 0; level < depth; ++level)
    {
        out.writeCompressedInt (0); // no properties
        out.writeCompressedInt (1); // one child
        out.writeString ("a");
    }
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

/** A tree whose "Bypass" is a string of the given length, declaring the length given (the string's own unless
    stated); binary, when asked, with the framework's binary marker. */
juce::MemoryBlock treeWithLongValue (size_t length, std::optional<int> declaredLength, bool binary)
{
    juce::MemoryOutputStream out;
    out.writeString (privateSectionMagic);
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    out.writeCompressedInt (declaredLength.value_or ((int) length + 1));
    out.writeByte (binary ? 8 : 5); // the framework's markers for binary data and strings
    out.writeRepeatedByte ('x', length);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock joined (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    auto block = first;
    block.append (second.getData(), second.getSize());
    return block;
}

/** One crafted section after a saved block, and what the instance should make of it. */
struct TrailerShape
{
    const char* name;
    juce::MemoryBlock section;
    std::optional<bool> bypassAfter; // none: left as it was before the restore
};

TEST_F (HostTest, CraftedPrivateSectionsLeaveTheInstanceWorking)
{
    // Our block, from an instance with a value of its own to recognise.
    juce::MemoryBlock ourBlock;
    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        source->getParameters()[gravityIndex]->setValueNotifyingHost (0.25f);
        juce::MemoryBlock saved;
        source->getStateInformation (saved);
        ourBlock = withoutPrivateSection (componentBytes (saved));
        ASSERT_GT (ourBlock.getSize(), 0u);
        ASSERT_NE (juce::AudioProcessor::getXmlFromBinary (ourBlock.getData(), (int) ourBlock.getSize()), nullptr);
    }

    const auto bypassOff = bypassTree (false);
    // One byte more than the block holds in front of the eight zero bytes.
    const auto tooMany = (juce::uint64) (ourBlock.getSize() + bypassOff.getSize() + 1);
    std::vector<TrailerShape> shapes;
    shapes.push_back ({ "the size 0x7fffffff", privateSection (bypassOff, 0x7fffffffull), {} });
    shapes.push_back ({ "the size 2^63", privateSection (bypassOff, 1ull << 63), {} });
    shapes.push_back ({ "the size 2^64 - 1", privateSection (bypassOff, ~0ull), {} });
    shapes.push_back ({ "a size one byte larger than the block", privateSection (bypassOff, tooMany), {} });
    shapes.push_back ({ "100,000 nested levels", privateSection (nestedTree (100000)), false });
    shapes.push_back ({ "a 1 MiB string", privateSection (treeWithLongValue (1 << 20, {}, false)), false });
    shapes.push_back ({ "a 1 MiB binary value", privateSection (treeWithLongValue (1 << 20, {}, true)), false });
    shapes.push_back ({ "a string declaring 2 GB", privateSection (treeWithLongValue (16, 0x7fffffff, false)), false });
    shapes.push_back ({ "a negative value size", privateSection (treeWithLongValue (16, -5, true)), false });
    shapes.push_back ({ "a tree cut short", privateSection (juce::MemoryBlock (bypassOff.getData(), 20)), false });
    shapes.push_back ({ "bypass on", privateSection (bypassTree (true)), true });
    shapes.push_back ({ "bypass on as an int", privateSection (bypassTree (true, true)), true });
    shapes.push_back ({ "bypass off", privateSection (bypassOff), false });
    shapes.push_back ({ "no section at all", {}, {} });

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        auto* bypass = instance->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        bypass->setValueNotifyingHost (1.0f);
        instance->getParameters()[gravityIndex]->setValueNotifyingHost (0.75f);

        const auto state = hostStateWith (joined (ourBlock, shape.section));
        instance->setStateInformation (state.getData(), (int) state.getSize());

        // Our block is restored whatever follows it: a section that does not fit goes to the processor with it,
        // whose reader takes what its own header declares and no more.
        EXPECT_NEAR (instance->getParameters()[gravityIndex]->getValue(), 0.25f, 1.0e-5f);
        EXPECT_EQ (bypass->getValue() >= 0.5f, shape.bypassAfter.value_or (true));

        bypass->setValueNotifyingHost (0.0f);
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        float peak = 0.0f;
        for (int block = 0; block < 16; ++block)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
            midi.clear();
            peak = juce::jmax (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_GT (peak, 0.0f) << "a note plays after the restore";
        instance->releaseResources();

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        ASSERT_NE (pluginXml (saved), nullptr);
        auto again = load();
        ASSERT_NE (again, nullptr);
        again->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_NEAR (again->getParameters()[gravityIndex]->getValue(), 0.25f, 1.0e-5f);
        EXPECT_LT (again->getBypassParameter()->getValue(), 0.5f);
    }
}

//======================================================================================================================
// What the instrument tells the host from its own message thread: without an editor open, the plug-in's copy of the
// framework runs a message thread of its own, apart from the host's (this test's main thread).

/** What the host's side of one parameter heard from the plug-in's thread, in order: "begin", "end" and values. */
class HeardFromThePlugin : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HeardFromThePlugin (juce::AudioProcessorParameter& parameterToWatch) : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~HeardFromThePlugin() override { parameter.removeListener (this); }

    struct Event
    {
        juce::String what;
        float value = 0.0f;
    };

    std::vector<Event> events()
    {
        const juce::ScopedLock sl (lock);
        return heard;
    }

    /** Called on the plug-in's thread inside each value it tells, with the parameter's host-side lock held. */
    std::function<void()> onValue;

    /** Hears the host's message thread too: with the editor open, the plug-in tells the host from that thread. */
    bool onEveryThread = false;

private:
    void parameterValueChanged (int, float newValue) override
    {
        if (! onEveryThread && juce::MessageManager::getInstance()->isThisTheMessageThread())
            return; // the host's own resynchronisation, not the plug-in telling
        {
            const juce::ScopedLock sl (lock);
            heard.push_back ({ "value", newValue });
        }
        if (onValue)
            onValue();
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (! onEveryThread && juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        const juce::ScopedLock sl (lock);
        heard.push_back ({ starting ? "begin" : "end", 0.0f });
    }

    juce::AudioProcessorParameter& parameter;
    juce::CriticalSection lock;
    std::vector<Event> heard;
};

/** Runs the host's message loop until the condition holds or ten seconds pass. */
template <typename Condition>
bool runMessageLoopUntil (Condition condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        runMessageLoop (10);
    }
    return true;
}

/** Plays blocks and runs the host's message loop, as a host does, until the condition holds or ten seconds pass. A
    value the plug-in changes on its own message thread goes out of the next block as an output parameter change, which
    the framework's hosting hands back to the controller on the host's message thread; the plug-in tells the host what
    it queued at the end of that call. */
template <typename Condition>
bool playUntil (juce::AudioPluginInstance& instance, Condition condition)
{
    return runMessageLoopUntil ([&instance, &condition]
    {
        if (condition())
            return true;
        renderBlocks (instance);
        return false;
    });
}

TEST_F (HostTest, AProgramChangeTheInstrumentMakesReachesTheHostInsideAGesture)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    juce::AudioProcessorParameter* program = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (100) == "Program")
            program = p;
    ASSERT_NE (program, nullptr);
    HeardFromThePlugin heardProgram (*program), heardGravity (*instance->getParameters()[gravityIndex]);
    // The plug-in tells the host on the host's own thread.
    heardProgram.onEveryThread = heardGravity.onEveryThread = true;

    // A MIDI program change: the instrument applies it on its own message thread, and tells the host on the host's
    // thread once the host hands the program's value back from the block's output.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 0);
    renderBlocks (*instance, midi);
    ASSERT_TRUE (playUntil (*instance, [&heardProgram] { return heardProgram.events().size() >= 3; }));
    runMessageLoop (200);

    // The program's value heard inside a gesture, on the host's thread; every gesture paired, every value the
    // program's. (The values sent again after the change make a second gesture, its value told already in the first;
    // the framework's hosting tells its listeners of a value again on its own, writing what it hears back into the
    // controller's copy.)
    const auto events = heardProgram.events();
    int open = 0, valuesInside = 0;
    for (const auto& e : events)
    {
        if (e.what == "begin")
            ++open;
        else if (e.what == "end")
            --open;
        else
        {
            EXPECT_NEAR (e.value, 7.0f / 186.0f, 1.0e-6f);
            valuesInside += open > 0 ? 1 : 0;
        }
        EXPECT_GE (open, 0) << "a gesture ended before it began";
    }
    EXPECT_EQ (open, 0) << "a gesture was never ended";
    EXPECT_GE (valuesInside, 1) << "the program's value was not told inside a gesture";
    EXPECT_EQ (instance->getCurrentProgram(), 7);
    EXPECT_NEAR (program->getValue(), 7.0f / 186.0f, 1.0e-6f);

    // The program's values were told too; gravity is 1.00 in program 8.
    const auto gravityEvents = heardGravity.events();
    ASSERT_FALSE (gravityEvents.empty());
    EXPECT_NEAR (gravityEvents.back().value, 1.0f, 1.0e-6f);
    EXPECT_NEAR (instance->getParameters()[gravityIndex]->getValue(), 1.0f, 1.0e-6f);
    instance->releaseResources();
}

TEST_F (HostTest, AHostSettingAParameterFromItsCallbackIsNeverKeptWaitingByThePlugIn)
{
    // A host may set a parameter from inside the plug-in's callback of that very parameter, holding the locks it holds
    // there (the framework's hosting holds the parameter's listener lock): the plug-in tells the host on the host's
    // own thread, from inside the host's call into the controller, and must take the set at once, without waiting for
    // its own flush to end.
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);
    auto* gravity = instance->getParameters()[gravityIndex];
    HeardFromThePlugin heard (*gravity);
    heard.onEveryThread = true;

    std::atomic<bool> asked { false }, setReturned { false };
    heard.onValue = [&] {
        if (asked.exchange (true))
            return;
        gravity->setValue (0.5f); // straight into the plug-in's controller, on the host's message thread
        setReturned = true;
    };

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 0);
    renderBlocks (*instance, midi);
    ASSERT_TRUE (playUntil (*instance, [&asked] { return asked.load(); })) << "the plug-in told the host nothing";
    EXPECT_TRUE (setReturned.load()) << "the host's call into the plug-in waited for the plug-in's callback";
    renderBlocks (*instance);
    runMessageLoop (300);
    for (int i = 0; i < numOwnParameters; ++i)
        EXPECT_TRUE (std::isfinite (instance->getParameters()[i]->getValue())) << i;
    instance->releaseResources();
}

TEST_F (HostTest, AValueChangedTwiceBeforeTheHostHearsOfItIsToldOnceAtItsNewest)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    // With the editor open, the plug-in's message thread is the host's: what the plug-in queues for it waits for the
    // host's loop, so the controller move and the program change of one block are set in one update, before the
    // plug-in tells the host anything.
    OpenEditor window (*instance);
    ASSERT_NE (window.editor, nullptr);
    runMessageLoop (200);

    constexpr int spaceIndex = 7; // controller 11 moves it in a new instance
    auto* space = instance->getParameters()[spaceIndex];
    ASSERT_EQ (space->getName (100), "Space");
    HeardFromThePlugin heard (*space);
    heard.onEveryThread = true;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, 0), 0);
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 1);
    renderBlocks (*instance, midi);
    ASSERT_TRUE (runMessageLoopUntil ([&heard] { return ! heard.events().empty(); }));
    runMessageLoop (300);
    renderBlocks (*instance);
    runMessageLoop (300);

    // The host heard the newest value only: the controller's, older, never reached it, so the host never wrote it
    // back into the plug-in over the program's.
    EXPECT_EQ (space->getCurrentValueAsText(), "0.85");
    for (const auto& event : heard.events())
        if (event.what == "value")
            EXPECT_NEAR (event.value, space->getValue(), 1.0e-6f) << "the host was told an older value";
    instance->releaseResources();
}

//======================================================================================================================
// A host of the plug-in's own VST3 interfaces, without the framework's hosting between: it makes the component and
// the controller from the module's factory, connects them, and answers the controller's calls itself, so that it may
// let go of the controller from inside one of them, as the framework's hosting never does.

namespace vst = Steinberg::Vst;

/** An object of the host's, counted: the plug-in holds it while its count is above zero (heldByPlugin). The bare
    host's, which answers for its one interface here. */
template <typename Interface>
using Counted = torvikhost::BareHostUnknown<Interface>;

class HostApplication : public Counted<vst::IHostApplication>
{
public:
    HostApplication() : BareHostUnknown (vst::IHostApplication_iid) {}

    Steinberg::tresult PLUGIN_API getName (vst::String128 name) override
    {
        const std::u16string text = u"TORVIK host test";
        std::copy (text.begin(), text.end(), name);
        name[text.size()] = 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }
};

/** The host's answer to the controller's calls, as a host that takes a lock of its own in every callback (hostLock)
    answers them. The first value the controller tells runs onFirstValue inside the call, and every value onEveryValue;
    every call runs onEveryCall first. Every call after the controller was let go is counted apart. */
class ComponentHandler : public Counted<vst::IComponentHandler>
{
public:
    ComponentHandler() : BareHostUnknown (vst::IComponentHandler_iid) {}

    Steinberg::tresult PLUGIN_API beginEdit (vst::ParamID) override
    {
        heard();
        ++begins;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (vst::ParamID) override
    {
        heard();
        ++ends;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override
    {
        heard();
        ++restarts;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit (vst::ParamID id, vst::ParamValue value) override
    {
        heard();
        if (! letGo.load() && onFirstValue)
        {
            onFirstValue();
            letGo = true;
        }
        if (onEveryValue)
            onEveryValue (id, value);
        return Steinberg::kResultOk;
    }

    std::function<void()> onFirstValue, onEveryCall;
    std::function<void (vst::ParamID, vst::ParamValue)> onEveryValue;
    std::atomic<bool> letGo { false }, waitingForLock { false };
    std::atomic<int> callsAfterLetGo { 0 }, restarts { 0 }, begins { 0 }, ends { 0 };
    std::mutex hostLock;

private:
    Steinberg::tresult heard()
    {
        waitingForLock = true;
        const std::lock_guard<std::mutex> held (hostLock);
        waitingForLock = false;
        if (letGo.load())
            ++callsAfterLetGo;
        if (onEveryCall)
            onEveryCall();
        return Steinberg::kResultOk;
    }
};

/** The plug-in's module as a host of its own opens it: its factory, one component and one controller, connected. */
struct OwnPlugin
{
    explicit OwnPlugin (HostApplication& host)
    {
        const auto library = juce::String (TORVIK_VST3_BUNDLE) + "/Contents/x86_64-linux/TORVIK.so";
        module = ::dlopen (library.toRawUTF8(), RTLD_NOW);
        if (module == nullptr)
            return;
        using GetFactory = Steinberg::IPluginFactory* (*)();
        auto getFactory = reinterpret_cast<GetFactory> (::dlsym (module, "GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;
        if (factory == nullptr)
            return;

        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
                continue;
            const auto* cid = reinterpret_cast<const char*> (info.cid);
            if (juce::String (info.category) == "Audio Module Class")
                factory->createInstance (cid, reinterpret_cast<const char*> (vst::IComponent_iid), (void**) &component);
            else if (juce::String (info.category) == kVstComponentControllerClass)
                factory->createInstance (cid, reinterpret_cast<const char*> (vst::IEditController_iid),
                                         (void**) &controller);
        }
        if (component == nullptr || controller == nullptr)
            return;

        component->initialize (&host);
        controller->initialize (&host);
        component->queryInterface (vst::IConnectionPoint_iid, (void**) &componentPoint);
        controller->queryInterface (vst::IConnectionPoint_iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~OwnPlugin()
    {
        letGo();
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
            ::dlclose (module);
    }

    bool ready() const { return componentPoint != nullptr && controllerPoint != nullptr; }

    /** The program change parameter's ID, found by its flag; kNoParamId when there is none. */
    vst::ParamID programParameter() const
    {
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == Steinberg::kResultOk
                && (info.flags & vst::ParameterInfo::kIsProgramChange) != 0)
                return info.id;
        }
        return vst::kNoParamId;
    }

    /** One step of a host's closing of the plug-in. */
    enum class Step { disconnect, terminateController, releaseController, terminateComponent, releaseComponent };

    void take (Step step)
    {
        switch (step)
        {
            case Step::disconnect:
                if (componentPoint != nullptr && controllerPoint != nullptr)
                {
                    controllerPoint->disconnect (componentPoint);
                    componentPoint->disconnect (controllerPoint);
                }
                break;
            case Step::terminateController: terminateHeld (controller); break;
            case Step::releaseController: releaseHeld (controllerPoint, controller); break;
            case Step::terminateComponent: terminateHeld (component); break;
            case Step::releaseComponent: releaseHeld (componentPoint, component); break;
        }
    }

    /** As a host closes a plug-in: disconnected, terminated and released. */
    void letGo()
    {
        for (const auto step : { Step::disconnect, Step::terminateController, Step::releaseController,
                                 Step::terminateComponent, Step::releaseComponent })
            take (step);
    }

    template <typename Unit>
    static void terminateHeld (Unit* unit)
    {
        if (unit != nullptr)
            unit->terminate();
    }

    template <typename Unit>
    static void releaseHeld (vst::IConnectionPoint*& point, Unit*& unit)
    {
        if (point != nullptr)
            std::exchange (point, nullptr)->release();
        if (unit != nullptr)
            std::exchange (unit, nullptr)->release();
    }

    void* module = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    vst::IComponent* component = nullptr;
    vst::IEditController* controller = nullptr;
    vst::IConnectionPoint* componentPoint = nullptr;
    vst::IConnectionPoint* controllerPoint = nullptr;
};

/** The first parameter the host may set itself: neither the program, nor read-only, nor the bypass. */
vst::ParamID anOrdinaryParameter (vst::IEditController& controller)
{
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        vst::ParameterInfo info {};
        const auto skipped = vst::ParameterInfo::kIsProgramChange | vst::ParameterInfo::kIsReadOnly
                             | vst::ParameterInfo::kIsBypass;
        if (controller.getParameterInfo (i, info) == Steinberg::kResultOk && (info.flags & skipped) == 0)
            return info.id;
    }
    return vst::kNoParamId;
}

/** What the host's parameter view does on the host's user-interface thread (the one that initialised the
    controller) as it writes a value back: one of the host's calls that change the plug-in, at whose end the plug-in
    tells the host what it queued. Writes until `done` (checked before each write), or ten seconds; says whether done. */
template <typename Done>
bool writeBackUntil (vst::IEditController& controller, Done done)
{
    const auto id = anOrdinaryParameter (controller);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        controller.setParamNormalized (id, controller.getParamNormalized (id));
        runMessageLoop (2);
    }
    return true;
}

TEST_F (HostTest, AControllerLetGoDuringItsFlushTellsNothingMoreAndOutlivesTheFlush)
{
    // An instance of the framework's hosting keeps the module loaded and its message thread running, as in a DAW
    // holding other instances.
    auto keeper = load();
    ASSERT_NE (keeper, nullptr);

    HostApplication host, laterHost;
    ComponentHandler handler;
    OwnPlugin plugin (host);
    ASSERT_TRUE (plugin.ready()) << "the module's factory made no connected component and controller";
    const auto program = plugin.programParameter();
    ASSERT_NE (program, vst::kNoParamId);
    plugin.controller->setComponentHandler (&handler);

    // Inside the first value the controller tells the host: the host closes the plug-in, then initialises the
    // controller again as a host reusing it would, giving it laterHost and the same handler. The flush under way must
    // tell nothing more, and the controller must live until that flush is done with it: laterHost, which only the
    // controller holds now, is let go of when the controller goes.
    std::atomic<int> laterHostHeldAtReturn { -1 };
    std::atomic<bool> returned { false };
    handler.onFirstValue = [&]
    {
        auto* controller = plugin.controller;
        controller->addRef();
        plugin.letGo();
        controller->initialize (&laterHost);
        controller->setComponentHandler (&handler);
        controller->release();
        laterHostHeldAtReturn = laterHost.heldByPlugin();
        returned = true;
    };

    // A program chosen on the host's thread: the plug-in tells the host its values at the end of the host's next call
    // on that thread that changes the plug-in, here its parameter view writing a value back (which stops once the
    // host let go of the controller, from inside the first value told).
    auto* controller = plugin.controller;
    controller->addRef();
    controller->setParamNormalized (program, 7.0 / 186.0);
    const auto told = writeBackUntil (*controller, [&returned] { return returned.load(); });
    controller->release();
    ASSERT_TRUE (told) << "the controller told the host nothing";
    ASSERT_TRUE (runMessageLoopUntil ([&laterHost] { return laterHost.heldByPlugin() == 0; }))
        << "the controller was never released";

    EXPECT_GT (laterHostHeldAtReturn.load(), 0) << "the controller went while its flush was still telling the host";
    EXPECT_EQ (handler.callsAfterLetGo.load(), 0) << "the controller told the host after it was terminated";
}

/** Whether another thread can enter the plug-in (a call of the host's, which waits for the plug-in's message gate)
    while this thread is inside a call the plug-in made to the host: the plug-in must never call the host with the gate
    held. A thread that could not enter is waited for by join(), once the call has returned. */
class GateProbe
{
public:
    GateProbe (vst::IEditController& controllerIn, vst::ParamID idIn) : controller (controllerIn), id (idIn) {}
    ~GateProbe() { join(); }

    void probe()
    {
        if (heldDuringCall.load() > 0)
            return;
        auto entered = std::make_shared<std::atomic<bool>> (false);
        std::thread other ([this, entered] {
            controller.getParamNormalized (id);
            *entered = true;
        });
        // Far more than entering takes on a busy machine: past it, the gate is held.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! entered->load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (entered->load())
        {
            other.join();
            return;
        }
        ++heldDuringCall;
        const std::lock_guard<std::mutex> held (lock);
        waiting.push_back (std::move (other));
    }

    void join()
    {
        const std::lock_guard<std::mutex> held (lock);
        for (auto& thread : waiting)
            thread.join();
        waiting.clear();
    }

    std::atomic<int> heldDuringCall { 0 };

private:
    vst::IEditController& controller;
    const vst::ParamID id;
    std::mutex lock;
    std::vector<std::thread> waiting;
};

/** A host of the plug-in's own interfaces with its handler given to the controller, beside an instance of the
    framework's hosting that keeps the module loaded and its message thread running, as in a DAW holding others. */
class OwnHostTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        keeper = load();
        ASSERT_NE (keeper, nullptr);
        ASSERT_TRUE (plugin.ready()) << "the module's factory made no connected component and controller";
        plugin.controller->setComponentHandler (&handler);
    }

    std::unique_ptr<juce::AudioPluginInstance> keeper;
    HostApplication host;
    ComponentHandler handler;
    OwnPlugin plugin { host };
};

TEST_F (OwnHostTest, TheHostIsToldWithTheGateOpenAndNeverAValueOlderThanTheControllersCopy)
{
    const auto program = plugin.programParameter();
    ASSERT_NE (program, vst::kNoParamId);
    auto& controller = *plugin.controller;

    GateProbe probe (controller, program);
    handler.onEveryCall = [&probe] { probe.probe(); };

    // Inside the first value told, the host sets every other value to another, as its own thread may between the
    // plug-in's queueing of a value and its telling: a value queued before must not reach the host after it.
    std::atomic<bool> setAll { false }, setAllDone { false }, closing { false };
    std::atomic<int> values { 0 }, olderValues { 0 };
    std::string firstOlder;
    handler.onEveryValue = [&] (vst::ParamID id, vst::ParamValue value)
    {
        ++values;
        if (! setAll.exchange (true))
        {
            for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
            {
                vst::ParameterInfo info {};
                const auto skipped = vst::ParameterInfo::kIsProgramChange | vst::ParameterInfo::kIsReadOnly;
                if (controller.getParameterInfo (i, info) == Steinberg::kResultOk && info.id != id
                    && (info.flags & skipped) == 0)
                    controller.setParamNormalized (info.id, 1.0 - controller.getParamNormalized (info.id));
            }
            setAllDone = true;
        }
        const auto copy = controller.getParamNormalized (id);
        if (closing.load())
            return; // the copy went with the controller's termination, under way
        if (std::abs (copy - value) > 1.0e-9 && olderValues++ == 0)
            firstOlder = "parameter " + std::to_string (id) + (id == program ? " (the program)" : "") + " told "
                       + std::to_string (value) + " while its copy was " + std::to_string (copy);
    };

    // A program chosen on the host's thread: the plug-in tells the host its values at the end of the host's calls on
    // that thread that change the plug-in, here its parameter view writing values back. A second program's values
    // are told after the first's are all told (or dropped).
    controller.setParamNormalized (program, 7.0 / 186.0);
    ASSERT_TRUE (writeBackUntil (controller, [&setAllDone] { return setAllDone.load(); }))
        << "the controller told the host nothing";
    const auto toldOfTheFirst = values.load();
    controller.setParamNormalized (program, 12.0 / 186.0);
    ASSERT_TRUE (writeBackUntil (controller, [&values, toldOfTheFirst] { return values.load() > toldOfTheFirst; }))
        << "the controller told the host nothing of the second program";

    // Closed, and the handler let go of, before the callbacks' state goes.
    closing = true;
    plugin.letGo();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return handler.heldByPlugin() == 0; }))
        << "the handler was never let go of";
    probe.join();

    EXPECT_GT (values.load(), 0);
    EXPECT_EQ (olderValues.load(), 0) << "the host was told values older than the controller's own copy, first "
                                      << firstOlder;
    EXPECT_EQ (probe.heldDuringCall.load(), 0) << "the plug-in called the host with its message gate held";
}

TEST_F (HostTest, OnlyRealMidiControllersAreMappedToParameters)
{
    HostApplication host;
    OwnPlugin plugin (host);
    ASSERT_TRUE (plugin.ready()) << "the module's factory made no connected component and controller";
    vst::IMidiMapping* mapping = nullptr;
    ASSERT_EQ (plugin.controller->queryInterface (vst::IMidiMapping_iid, (void**) &mapping), Steinberg::kResultOk);

    struct Question
    {
        const char* what;
        Steinberg::int32 bus;
        Steinberg::int16 channel, number;
        bool mapped;
    };
    const Question questions[] = {
        { "channel 1, controller 0", 0, 0, 0, true },
        { "channel 1, the mod wheel", 0, 0, vst::kCtrlModWheel, true },
        { "channel 1, channel pressure", 0, 0, vst::kAfterTouch, true },
        { "channel 16, pitch bend, the last controller", 0, 15, vst::kPitchBend, true },
        { "channel 1, program change", 0, 0, vst::kCtrlProgramChange, false },
        { "channel 16, program change", 0, 15, vst::kCtrlProgramChange, false },
        { "channel 16, poly pressure", 0, 15, vst::kCtrlPolyPressure, false },
        { "channel 16, quarter frame", 0, 15, vst::kCtrlQuarterFrame, false },
        { "channel 17", 0, 16, 0, false },
        { "the largest channel", 0, 32767, 0, false },
        { "channel -1", 0, -1, 0, false },
        { "controller -1", 0, 0, -1, false },
        { "the largest controller number", 0, 0, 32767, false },
        { "the second event bus", 1, 0, 0, false },
        { "bus -1", -1, 0, 0, false },
    };
    constexpr vst::ParamID untouched = 0xfeedbeef;
    for (const auto& question : questions)
    {
        vst::ParamID id = untouched;
        const auto result = mapping->getMidiControllerAssignment (question.bus, question.channel, question.number, id);
        if (question.mapped)
        {
            EXPECT_EQ (result, Steinberg::kResultTrue) << question.what;
            EXPECT_NE (id, untouched) << question.what;
        }
        else
        {
            EXPECT_EQ (result, Steinberg::kResultFalse) << question.what;
            EXPECT_EQ (id, untouched) << question.what << ": a parameter was named";
        }
    }

    // Every real controller of every channel has a parameter of its own.
    std::set<vst::ParamID> ids;
    for (Steinberg::int16 channel = 0; channel < 16; ++channel)
        for (Steinberg::int16 number = 0; number < vst::kCountCtrlNumber; ++number)
        {
            vst::ParamID id = untouched;
            EXPECT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), Steinberg::kResultTrue);
            ids.insert (id);
        }
    EXPECT_EQ (ids.size(), (size_t) (16 * vst::kCountCtrlNumber));
    EXPECT_EQ (ids.count (untouched), 0u);
    mapping->release();
}

/** Runs `step` on a thread of its own; a step that has not returned after two minutes (teardown takes milliseconds)
    ends the program with the step named, rather than leaving the test to CTest's limit. */
void returnsOrEnds (const std::string& what, const std::function<void()>& step)
{
    std::atomic<bool> returned { false };
    std::thread runner ([&] {
        step();
        returned = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes (2);
    while (! returned.load())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            std::fprintf (stderr, "HANG: %s never returned\n", what.c_str());
            std::fflush (stderr);
            std::_Exit (1);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    runner.join();
}

TEST_F (HostTest, TeardownInAnyOrderReturnsAndTellsTheHostNothingAfterTheControllersTermination)
{
    auto keeper = load();
    ASSERT_NE (keeper, nullptr);

    // The steps a host takes to close a plug-in, in the orders hosts take them.
    using Step = OwnPlugin::Step;
    struct Order
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Order orders[] = {
        { "disconnected, controller first",
          { Step::disconnect, Step::terminateController, Step::releaseController, Step::terminateComponent, Step::releaseComponent } },
        { "disconnected, component first",
          { Step::disconnect, Step::terminateComponent, Step::releaseComponent, Step::terminateController, Step::releaseController } },
        { "not disconnected, the component terminated and released first",
          { Step::terminateComponent, Step::releaseComponent, Step::terminateController, Step::releaseController } },
        { "not disconnected, both terminated, component first",
          { Step::terminateComponent, Step::terminateController, Step::releaseController, Step::releaseComponent } },
        { "not disconnected, controller first",
          { Step::terminateController, Step::releaseController, Step::terminateComponent, Step::releaseComponent } },
        { "not disconnected, controller terminated, component let go of, controller released",
          { Step::terminateController, Step::terminateComponent, Step::releaseComponent, Step::releaseController } },
    };

    for (const auto& order : orders)
    {
        for (const bool flushUnderWay : { false, true })
        {
            const auto name = std::string (order.name) + (flushUnderWay ? ", the plug-in telling the host" : "");
            HostApplication host;
            ComponentHandler handler;
            OwnPlugin plugin (host);
            ASSERT_TRUE (plugin.ready()) << name;
            plugin.controller->setComponentHandler (&handler);

            // With a flush under way, the host's user-interface thread (this one, which tells its parameter view's
            // values back) is inside a slow call to the host (it returns when the teardown is done) as a worker of
            // the host's starts the teardown.
            std::atomic<bool> inside { false }, teardownDone { false }, viewStopped { ! flushUnderWay };
            auto* controller = plugin.controller;
            const auto teardown = [&plugin, &handler, &order, &name, &teardownDone, &viewStopped]
            {
                for (const auto step : order.steps)
                    returnsOrEnds (name, [&plugin, &handler, &teardownDone, &viewStopped, step] {
                        // The host lets its own view's call end before it lets go of the controller.
                        if (step == Step::releaseController)
                        {
                            teardownDone = true;
                            while (! viewStopped.load())
                                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        }
                        plugin.take (step);
                        if (step == Step::terminateController)
                            handler.letGo = true;
                    });
                teardownDone = true;
            };
            if (flushUnderWay)
            {
                handler.onEveryCall = [&inside, &teardownDone] {
                    inside = true;
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
                    while (! teardownDone.load() && std::chrono::steady_clock::now() < end)
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                };
                controller->setParamNormalized (plugin.programParameter(), 9.0 / 186.0);
                std::thread worker ([&inside, &teardown] {
                    while (! inside.load())
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    teardown();
                });
                const auto told = writeBackUntil (*controller, [&inside] { return inside.load(); });
                viewStopped = true;
                if (! told)
                    inside = true; // lets the worker go on, so that it can be joined
                worker.join();
                ASSERT_TRUE (told) << name << ": nothing told";
            }
            else
            {
                teardown();
            }

            // Whatever the plug-in's message thread had under way is done once it lets go of the host's objects.
            ASSERT_TRUE (runMessageLoopUntil ([&handler, &host] { return handler.heldByPlugin() == 0 && host.heldByPlugin() == 0; }))
                << name << ": the host's objects were never let go of";
            EXPECT_EQ (handler.callsAfterLetGo.load(), 0) << name << ": the host was called after the controller's termination";
        }
    }
}

TEST_F (OwnHostTest, ATerminationUnderTheHostsLockReturnsWhileThePlugInWaitsForThatLock)
{
    // A worker of the host's holds the host's lock while it terminates the controller; the plug-in meanwhile waits for
    // that lock inside its call to the host, on the host's user-interface thread (this one), where it tells the host
    // what it queued at the end of the host's parameter view writing a value back.
    auto* controller = plugin.controller;
    std::atomic<bool> locked { false }, terminated { false };
    std::thread worker ([this, &locked, &terminated] {
        std::unique_lock<std::mutex> hostLock (handler.hostLock);
        locked = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! handler.waitingForLock.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        returnsOrEnds ("the controller's termination under the host's lock", [this] {
            plugin.take (OwnPlugin::Step::terminateController);
            handler.letGo = true;
        });
        terminated = true;
    });
    while (! locked.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    controller->setParamNormalized (plugin.programParameter(), 11.0 / 186.0);
    const auto told = writeBackUntil (*controller, [&terminated] { return terminated.load(); });
    worker.join();
    ASSERT_TRUE (told) << "the plug-in told the host nothing";
    // The call that waited entered the host once the lock was let go of: it began before the termination returned.
    // None begins after.
    EXPECT_FALSE (handler.waitingForLock.load());
    returnsOrEnds ("the rest of the teardown", [this] { plugin.letGo(); });
    ASSERT_TRUE (runMessageLoopUntil ([this] { return handler.heldByPlugin() == 0; }))
        << "the handler was never let go of";
    EXPECT_EQ (handler.callsAfterLetGo.load(), 1) << "only the call that waited for the lock may reach the host";
}

//======================================================================================================================
// The editor, opened through the host's side of VST3 as a DAW opens it. These need a display (xvfb-run).

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The process's resident memory in bytes. */
long residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return resident * ::sysconf (_SC_PAGESIZE);
}

double storedScale (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto xml = pluginXml (state);
    return xml != nullptr ? xml->getDoubleAttribute ("editorScaleDeck", 0.0) : 0.0;
}

TEST_F (HostTest, EditorOpensAtItsFirstSizeResizesAndCloses)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    {
        OpenEditor window (*instance);
        ASSERT_NE (window.editor, nullptr);

        // On a 1920 by 1080 screen, with the deck hidden, the first size is 1260 by 774.
        const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        if (work.getWidth() == 1920 && work.getHeight() == 1080)
        {
            EXPECT_EQ (window.editor->getWidth(), 1260);
            EXPECT_EQ (window.editor->getHeight(), 774);
        }
        EXPECT_NEAR (storedScale (*instance), window.editor->getWidth() / 1400.0, 0.001);

        // The host resizes the window; the plug-in scales to it and remembers the scale.
        window.editor->setSize (1400, 860);
        pump (60);
        EXPECT_NEAR (storedScale (*instance), 1.0, 0.001);
    }

    // Closed, the instance still renders.
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    instance->releaseResources();
}

TEST_F (HostTest, EditorOpensAndClosesFiftyTimesWithoutGrowing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // A few rounds first, so that caches filled once (fonts, images, the X connection) are not counted.
    for (int i = 0; i < 5; ++i)
        OpenEditor window (*instance);

    const auto before = residentBytes();
    for (int i = 0; i < 50; ++i)
    {
        OpenEditor window (*instance);
        ASSERT_NE (window.editor, nullptr);
    }
    const auto grown = residentBytes() - before;

    // A leaked content (hundreds of components, attachments, a keyboard) would cost well over this in 50 rounds.
    EXPECT_LT (grown, 12L * 1024 * 1024) << "resident memory grew by " << grown << " bytes";
}

TEST_F (HostTest, EditorOpensAndClosesTwentyTimesWhileANotePlaysAndTheHostAutomates)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    // What the host automates: a few sound parameters, moved between blocks as a host writes automation.
    std::vector<juce::AudioProcessorParameter*> automated;
    for (auto* parameter : instance->getParameters())
        for (auto* name : { "Tone", "Space", "Edge", "Gravity" })
            if (parameter->getName (100) == name)
                automated.push_back (parameter);
    ASSERT_EQ (automated.size(), 4u);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, silentBlocks { 0 }, badSamples { 0 };
    std::atomic<double> longestBlockMs { 0.0 };

    // The host's audio thread: one held note, automation at every block, the output checked block by block.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        for (int block = 0; running.load(); ++block)
        {
            for (size_t i = 0; i < automated.size(); ++i)
                automated[i]->setValue (0.5f + 0.4f * (float) std::sin (0.05 * block + (double) i));

            buffer.clear();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            instance->processBlock (buffer, midi);
            const auto took = juce::Time::getMillisecondCounterHiRes() - start;
            if (took > longestBlockMs.load())
                longestBlockMs.store (took);
            midi.clear();

            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    if (! std::isfinite (buffer.getSample (ch, n)) || std::abs (buffer.getSample (ch, n)) > 8.0f)
                        ++badSamples;
            // After the attack the held note never goes quiet.
            if (block >= 20 && buffer.getMagnitude (0, buffer.getNumSamples()) < 1.0e-5f)
                ++silentBlocks;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int i = 0; i < 3; ++i) // caches filled once are not counted
        OpenEditor window (*instance);

    const auto before = residentBytes();
    const auto blocksBefore = blocks.load();
    for (int i = 0; i < 20; ++i)
    {
        OpenEditor window (*instance);
        ASSERT_NE (window.editor, nullptr);
        pump (30); // the editor's timers run against the playing instance
    }
    const auto grown = residentBytes() - before;
    const auto blocksDuring = blocks.load() - blocksBefore;

    running = false;
    audio.join();
    instance->releaseResources();

    EXPECT_LT (grown, 12L * 1024 * 1024) << "resident memory grew by " << grown << " bytes";
    EXPECT_GT (blocksDuring, 20) << "the audio thread hardly ran while the editor opened and closed";
    EXPECT_EQ (silentBlocks.load(), 0) << "of " << blocks.load() << " blocks";
    EXPECT_EQ (badSamples.load(), 0);
    // A hang detector, not a timing test: no block may wait on the editor.
    EXPECT_LT (longestBlockMs.load(), 500.0);
}

TEST_F (HostTest, RestoredProjectReopensItsEditorAtTheSavedSize)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    juce::MemoryBlock state;
    {
        auto first = load();
        ASSERT_NE (first, nullptr);
        OpenEditor window (*first);
        ASSERT_NE (window.editor, nullptr);
        window.editor->setSize (1120, 688);
        pump (60);
        first->getStateInformation (state);
    }

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    OpenEditor window (*second);
    ASSERT_NE (window.editor, nullptr);
    EXPECT_EQ (window.editor->getWidth(), 1120);
    EXPECT_EQ (window.editor->getHeight(), 688);
}

/** Program 8 ("Hazard Corridor") as the host should see it and as the plug-in saves it. */
struct ProgramEight
{
    std::vector<float> values;
    juce::MemoryBlock state;
};

// Indices of the parameters named in the checks below.
constexpr int gravity = 1, wave = 3, pair = 5, tone = 6, space = 7, mono = 13;

class HostProgramTest : public HostTest
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
    {
        auto instance = load();
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (48000.0, 512);
        }
        return instance;
    }

    /** The reference: the state a program change to program 8 leaves, restored into a fresh instance. A restore
        reaches the host through the wrapper's own resynchronisation of every value, so this view is right. */
    const ProgramEight& programEight()
    {
        static const ProgramEight reference = [this] {
            ProgramEight made;
            auto source = loadPrepared();
            source->setCurrentProgram (7);
            runMessageLoop (300);
            source->getStateInformation (made.state);

            auto restored = loadPrepared();
            restored->setStateInformation (made.state.getData(), (int) made.state.getSize());
            runMessageLoop (300);
            made.values = hostValues (*restored);
            return made;
        }();
        return reference;
    }

    /** Checks what the host shows and what the plug-in saves after the loop ran, blocks were rendered and the loop
        ran again; then writes every cached value back, as a host does when its lanes are touched, and checks again. */
    void expectProgramEight (juce::AudioPluginInstance& instance)
    {
        runMessageLoop (500);
        renderBlocks (instance);
        runMessageLoop (500);

        const auto& params = instance.getParameters();
        const auto& expected = programEight().values;
        ASSERT_EQ (params.size(), (int) expected.size());
        for (int i = 0; i < numOwnParameters; ++i)
            EXPECT_NEAR (params[i]->getValue(), expected[(size_t) i], 1.0e-6f)
                << i << " " << params[i]->getName (100) << " reads " << params[i]->getCurrentValueAsText();

        for (int i = 0; i < numOwnParameters; ++i)
            params[i]->setValueNotifyingHost (params[i]->getValue());
        renderBlocks (instance);
        runMessageLoop (200);

        juce::MemoryBlock state;
        instance.getStateInformation (state);
        const auto saved = pluginXml (state);
        const auto reference = pluginXml (programEight().state);
        ASSERT_NE (saved, nullptr);
        ASSERT_NE (reference, nullptr);
        EXPECT_EQ (saved->getIntAttribute ("program", -1), 7);
        for (auto* param : reference->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            const auto* back = saved->getChildByAttribute ("id", id);
            ASSERT_NE (back, nullptr) << id;
            EXPECT_DOUBLE_EQ (back->getDoubleAttribute ("value"), param->getDoubleAttribute ("value")) << id;
        }
    }
};

TEST_F (HostProgramTest, TheReferenceIsProgramEight)
{
    const auto& reference = programEight();
    const auto xml = pluginXml (reference.state);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("program", -1), 7);

    auto instance = loadPrepared();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->getProgramName (7).endsWith ("Hazard Corridor"));
    const auto& params = instance->getParameters();
    auto textOf = [&params] (int index, float value) { return params[index]->getText (value, 100); };

    // A new instance reads program 1; the reference program 8, as the factory bank has them.
    EXPECT_EQ (params[gravity]->getCurrentValueAsText(), "0.20");
    EXPECT_EQ (params[wave]->getCurrentValueAsText(), "SPECTRUM");
    EXPECT_EQ (params[mono]->getCurrentValueAsText(), "On");
    EXPECT_EQ (textOf (gravity, reference.values[gravity]), "1.00");
    EXPECT_EQ (textOf (wave, reference.values[wave]), "ODD");
    EXPECT_EQ (textOf (pair, reference.values[pair]), "1.00");
    EXPECT_EQ (textOf (tone, reference.values[tone]), "+0.10");
    EXPECT_EQ (textOf (space, reference.values[space]), "0.85");
    EXPECT_EQ (textOf (mono, reference.values[mono]), "Off");
}

TEST_F (HostProgramTest, AProgramChosenByTheHostReachesItsParameterView)
{
    auto instance = loadPrepared();
    ASSERT_NE (instance, nullptr);
    instance->setCurrentProgram (7);
    EXPECT_EQ (instance->getCurrentProgram(), 7);
    expectProgramEight (*instance);
}

TEST_F (HostProgramTest, AMidiProgramChangeReachesTheHostsParameterView)
{
    auto instance = loadPrepared();
    ASSERT_NE (instance, nullptr);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 0);
    renderBlocks (*instance, midi);
    expectProgramEight (*instance);
    EXPECT_EQ (instance->getCurrentProgram(), 7);
}

TEST_F (HostProgramTest, ARestoredStateReachesTheHostsParameterView)
{
    auto instance = loadPrepared();
    ASSERT_NE (instance, nullptr);
    const auto& state = programEight().state;
    instance->setStateInformation (state.getData(), (int) state.getSize());
    expectProgramEight (*instance);
}
//======================================================================================================================
// Project states declaring sizes their bytes do not hold, as a crafted project hands them to the host.

/** Our state block around an XML text, as the processor writes one, without parsing the text first. */
juce::MemoryBlock stateBlockAround (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8() + 1);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

TEST_F (HostTest, CraftedSizesInAProjectLeaveTheInstanceRenderingAndSaving)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock plain;
    source->getStateInformation (plain);
    auto xml = pluginXml (plain);
    ASSERT_NE (xml, nullptr);
    const auto take = sineTakeText();
    xml->setAttribute ("takeAudio", take);
    xml->setAttribute ("takeName", "hum.wav");
    xml->setAttribute ("takeRate", 44100.0);
    const auto withTake = hostStateWith (*xml);
    const auto savedXml = xml->toString();

    for (const auto& shape : torvik::testing::craftedSizeStates (savedXml))
    {
        SCOPED_TRACE (shape.name);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
        instance->setStateInformation (withTake.getData(), (int) withTake.getSize());

        const auto crafted = hostStateWith (stateBlockAround (shape.xml));
        instance->setStateInformation (crafted.getData(), (int) crafted.getSize());

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        float peak = 0.0f;
        for (int block = 0; block < 16; ++block)
        {
            instance->processBlock (buffer, midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                    peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
                }
        }
        EXPECT_GT (peak, 0.0f);

        // The take comes back from the project, or the one loaded before stays: either way it is the same audio.
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto back = pluginXml (state);
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->getStringAttribute ("takeAudio"), take);
        instance->releaseResources();
    }
}
} // namespace

int main (int argc, char** argv)
{
    torvik::testing::printStackOnCrash();

    // Settings and presets written by the plug-in go to a throw-away home folder.
    // It goes when the program ends, however it ends but by a signal (see removedWhenTheTestsEnd). A death test's
    // child, this program started again by the test framework and ended on purpose, keeps its parent's home, which
    // the parent removes.
    if (const auto* inherited = std::getenv ("TORVIK_HOST_TEST_HOME"); inherited != nullptr && *inherited != 0)
    {
        ::setenv ("HOME", inherited, 1);
    }
    else
    {
        const auto home = std::filesystem::temp_directory_path() / ("torvik-host-" + std::to_string (::getpid()));
        std::filesystem::create_directories (home);
        torvik::testing::removedWhenTheTestsEnd (juce::File (home.string()));
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("TORVIK_HOST_TEST_HOME", home.c_str(), 1);
    }

    const torvik::testing::WindowManagerAtoms windowManagerAtoms;
    const torvik::testing::HostXErrorHandler xErrors;
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        pluginFormats.reset();
    }
    return result;
}
