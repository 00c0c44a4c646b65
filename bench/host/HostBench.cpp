// torvik_hostbench: the built TORVIK.vst3 measured as a host runs it, through JUCE's own VST3 hosting, and a peer
// synthesiser (ZynAddSubFX's LV2 plug-in, when installed) playing the same notes in the same run, side by side.
//
// Each scene renders 48 kHz stereo in 512-sample blocks, one settling second first, then the measured stretch; the
// figure is the process's CPU time over the audio time (the share of one core, helper threads included), the best
// of a few repeats. Only one plug-in is loaded at a time, so a plug-in's own threads never count against the other.

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr const char* peerUri = "http://zynaddsubfx.sourceforge.net";
constexpr const char* peerPackage = "zynaddsubfx-lv2";

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

enum class Scene
{
    idle,
    eightVoices,
    fullLoad
};

const char* sceneName (Scene scene)
{
    switch (scene)
    {
        case Scene::idle: return "idle";
        case Scene::eightVoices: return "8 voices";
        case Scene::fullLoad: return "full load";
    }
    return "";
}

struct Figure
{
    double process = -1.0; ///< process CPU over audio time, best of the repeats
    double thread = -1.0;  ///< the rendering thread's own CPU over audio time, best of the repeats
    float peak = 0.0f;     ///< the largest output sample of the measured stretch
};

/** Sets a hosted parameter found by its name to a normalised value; says so when the plug-in has no such one. */
void setByName (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
        {
            parameter->setValue (normalised);
            return;
        }
    std::fprintf (stderr, "hostbench: the plug-in has no parameter \"%s\"\n", name.toRawUTF8());
}

/** The scene's MIDI for block number `block`: the notes in the first block, then (full load only) a pitch bend on
    every channel that holds notes, each following its own slow sine. `mpe` spreads the 24 notes over the member
    channels 2..16 as TORVIK's suite does; without it everything plays on channel 1. */
void sceneMidi (Scene scene, long block, bool mpe, juce::MidiBuffer& midi)
{
    midi.clear();
    if (scene == Scene::idle)
        return;

    if (block == 0)
    {
        const auto notes = scene == Scene::fullLoad ? 24 : 8;
        for (int i = 0; i < notes; ++i)
        {
            const auto channel = scene == Scene::fullLoad && mpe ? 2 + i % 15 : 1;
            midi.addEvent (juce::MidiMessage::noteOn (channel, 36 + i * 3, (juce::uint8) 100), 0);
        }
        return;
    }

    if (scene != Scene::fullLoad)
        return;

    const auto first = mpe ? 2 : 1, last = mpe ? 16 : 1;
    for (int channel = first; channel <= last; ++channel)
    {
        const auto phase = 0.01 * (double) block + 0.37 * channel;
        const auto value = 8192 + (int) (3000.0 * std::sin (phase));
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, value), (channel * 29) % blockSize);
    }
}

/** Renders the scene on a freshly created instance and measures it. */
Figure measure (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description, Scene scene,
                bool torvik, double seconds, int repeats)
{
    juce::String error;
    auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "hostbench: %s could not be created: %s\n", description.name.toRawUTF8(),
                      error.toRawUTF8());
        return {};
    }

    auto layout = plugin->getBusesLayout();
    plugin->setPlayConfigDetails (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels(),
                                  sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    if (torvik && scene != Scene::idle)
        setByName (*plugin, "Mono", 0.0f);
    if (torvik && scene == Scene::fullLoad)
    {
        // Normalised values of the suite's full-load settings (the take aside: a host cannot hand one over).
        setByName (*plugin, "MPE", 1.0f);
        setByName (*plugin, "Transit", 1.0f);
        setByName (*plugin, "Transit Set", 1.0f);   // 511
        setByName (*plugin, "Transit Rate", 0.0f);  // 4 s a wave
        setByName (*plugin, "Noise Level", 1.0f);   // 0.4, the maximum
        setByName (*plugin, "Noise Density", 1.0f);
        setByName (*plugin, "Moonbounce", 1.0f);
        setByName (*plugin, "Moonbounce Mix", 0.5f);
        setByName (*plugin, "Moonbounce Feedback", 0.6f / 0.95f);
        setByName (*plugin, "Space", 0.8f);
        setByName (*plugin, "Shimmer", 0.6f);
        setByName (*plugin, "Absorb", 0.7f);
        setByName (*plugin, "Mute Pair", 0.0f);
        setByName (*plugin, "Body", 0.5f);
        setByName (*plugin, "Edge", 0.5f);
    }

    const auto channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (std::max (channels, 2), blockSize);
    juce::MidiBuffer midi;
    long block = 0;
    const auto render = [&]
    {
        buffer.clear();
        sceneMidi (scene, block++, torvik, midi);
        plugin->processBlock (buffer, midi);
    };

    for (int i = 0; i < (int) (sampleRate / blockSize); ++i)
        render();

    Figure figure;
    const auto blocks = std::max (1, (int) (seconds * sampleRate / blockSize));
    const auto audio = (double) blocks * blockSize / sampleRate;
    for (int r = 0; r < repeats; ++r)
    {
        const auto processStart = processCpuSeconds();
        const auto threadStart = threadCpuSeconds();
        for (int i = 0; i < blocks; ++i)
        {
            render();
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                figure.peak = std::max (figure.peak, buffer.getMagnitude (ch, 0, blockSize));
        }
        const auto process = (processCpuSeconds() - processStart) / audio;
        const auto thread = (threadCpuSeconds() - threadStart) / audio;
        figure.process = figure.process < 0.0 ? process : std::min (figure.process, process);
        figure.thread = figure.thread < 0.0 ? thread : std::min (figure.thread, thread);
    }

    plugin->releaseResources();
    juce::ignoreUnused (layout);
    return figure;
}

bool findTorvik (juce::AudioPluginFormatManager& formats, const juce::String& bundle, juce::PluginDescription& out)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (found, bundle);
    if (found.isEmpty())
        return false;
    out = *found[0];
    return true;
}

bool findPeer (juce::AudioPluginFormatManager& formats, juce::PluginDescription& out)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->getName() == "LV2")
            format->findAllTypesForFile (found, peerUri);
    if (found.isEmpty())
        return false;
    out = *found[0];
    return true;
}

/** The share of a core each scene may take through a host. */
double targetFor (Scene scene)
{
    switch (scene)
    {
        case Scene::idle: return 0.003;
        case Scene::eightVoices: return 0.035;
        case Scene::fullLoad: return 0.12;
    }
    return 0.0;
}

void printRow (Scene scene, const Figure& torvik, const Figure* peer)
{
    const auto target = targetFor (scene);
    const auto* verdict = torvik.process < 0.0 ? "" : torvik.process <= target ? "met" : "missed";
    if (peer == nullptr || peer->process <= 0.0)
    {
        std::printf ("%-10s %10.4f %10.4f %10s %10s %8s %8.3f %s\n", sceneName (scene), torvik.process, torvik.thread,
                     "-", "-", "-", target, verdict);
        return;
    }
    std::printf ("%-10s %10.4f %10.4f %10.4f %10.4f %8.1f %8.3f %s\n", sceneName (scene), torvik.process,
                 torvik.thread, peer->process, peer->thread, torvik.process / peer->process, target, verdict);
}

int usage()
{
    std::printf ("usage: torvik_hostbench [--seconds S] [--repeats N] [--scene idle|8voices|full] [--no-peer] "
                 "[--bundle path/TORVIK.vst3] [--states]\n");
    return 1;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** The process's resident memory in MB, from /proc. */
double residentMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("VmRSS:", false, false).trim();
    return line.getDoubleValue() / 1024.0;
}

/** The plug-in's own VST3 component: its state is what a host stores in a project, with no wrapping of the host's. */
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

/** The component's state, as a host asks for it on saving a project. */
juce::MemoryBlock componentState (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream stream;
    component.getState (&stream);
    return { stream.getData(), (size_t) stream.getSize() };
}

/** Gives the component a state, as a host does on opening a project. */
void setComponentState (Steinberg::Vst::IComponent& component, const juce::MemoryBlock& state)
{
    Steinberg::MemoryStream stream (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
    component.setState (&stream);
}

/** A project of the plug-in as a host keeps it: a fresh instance's component state with, when `rate` is above 0, a
    30-second stereo take at that rate in the keys the plug-in saves it under (the wrapper's own data after the
    plug-in's block kept as it was). */
juce::MemoryBlock projectState (Steinberg::Vst::IComponent& component, double rate)
{
    const auto fresh = componentState (component);
    if (rate <= 0.0 || fresh.getSize() <= 8)
        return fresh;
    const auto blockSize = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (fresh.getData(), 4)) + 9;
    auto xml = juce::AudioProcessor::getXmlFromBinary (fresh.getData(), (int) blockSize);
    if (xml == nullptr)
        return fresh;

    // A 16-bit stereo PCM WAV file, its header written by hand: the host programs carry no audio file writers.
    const int frames = (int) (30.0 * rate);
    const auto dataBytes = (juce::uint32) frames * 4;
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt ((int) (36 + dataBytes));
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1); // PCM
    wav.writeShort (2);
    wav.writeInt ((int) rate);
    wav.writeInt ((int) rate * 4);
    wav.writeShort (4);
    wav.writeShort (16);
    wav.write ("data", 4);
    wav.writeInt ((int) dataBytes);
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
        for (const auto frequency : { 220.0, 330.0 })
            wav.writeShort ((short) (13000.0 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)
                                     + random.nextInt (300) - 150));
    xml->setAttribute ("takeAudio", wav.getMemoryBlock().toBase64Encoding());
    xml->setAttribute ("takeName", "hum");
    xml->setAttribute ("takeRate", rate);
    xml->setAttribute ("takeTrimStart", 0);
    xml->setAttribute ("takeTrimLength", frames);
    xml->setAttribute ("takeSteadyStart", frames / 4);
    xml->setAttribute ("takeSteadyLength", frames / 2);
    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (*xml, project);
    project.append (juce::addBytesToPointer (fresh.getData(), blockSize), fresh.getSize() - blockSize);
    return project;
}

/** A project reopened in a fresh instance, then saved five times in a row as an autosave would, for no take and the
    largest takes at 48 and 384 kHz: the plug-in's component asked for its state and given it, as a host does. */
void measureStates (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description)
{
    std::printf ("A project given to a fresh instance's component (the plug-in made first), then its state asked for 5 "
                 "times in a row.\n\n");
    std::printf ("%-28s %10s %12s %12s %12s %10s\n", "take", "state MB", "reopen ms", "first save", "later saves",
                 "RSS MB");
    double withoutTake = 0.0;
    for (const auto rate : { 0.0, 48000.0, 384000.0 })
    {
        juce::String error;
        juce::MemoryBlock project;
        {
            const auto source = formats.createPluginInstance (description, sampleRate, blockSize, error);
            auto* component = source != nullptr ? componentOf (*source) : nullptr;
            if (component == nullptr)
                return;
            project = projectState (*component, rate);
        }

        const auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);
        auto* component = plugin != nullptr ? componentOf (*plugin) : nullptr;
        if (component == nullptr)
            return;
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        auto start = std::chrono::steady_clock::now();
        setComponentState (*component, project);
        const auto reopen = millisecondsSince (start);

        // Each save into a fresh stream of the host's, timed from the call to getState to its return: the wrapper's
        // and the plug-in's work and the stream's write of the bytes, as a host sees it. What a host then does with
        // the bytes (JUCE's own hosting turns them into base-64 text, this bench would copy them out) is left out.
        std::vector<double> saves;
        size_t savedBytes = 0;
        for (int i = 0; i < 5; ++i)
        {
            Steinberg::MemoryStream stream;
            start = std::chrono::steady_clock::now();
            component->getState (&stream);
            saves.push_back (millisecondsSince (start));
            savedBytes = (size_t) stream.getSize();
        }
        if (rate > 0.0 && savedBytes < project.getSize() / 2)
            std::printf ("(the take did not come back: %zu bytes saved)\n", savedBytes);
        const auto later = *std::max_element (saves.begin() + 1, saves.end());
        if (rate <= 0.0)
            withoutTake = reopen;

        const auto name = rate <= 0.0 ? juce::String ("no take")
                                      : "30 s stereo " + juce::String ((int) (rate / 1000.0)) + " kHz";
        std::printf ("%-28s %10.1f %12.1f %12.1f %12.1f %10.0f", name.toRawUTF8(), (double) project.getSize() / 1.0e6,
                     reopen, saves.front(), later, residentMegabytes());
        if (rate > 0.0)
            std::printf ("   (reopen %.0f ms beyond no take)", reopen - withoutTake);
        std::printf ("\n");
        plugin->releaseResources();
    }
    std::printf ("\n\"later saves\": the slowest of the four after the first.\n");
}
} // namespace

int main (int argc, char** argv)
{
    juce::String bundle = TORVIK_VST3_BUNDLE;
    double seconds = 10.0;
    int repeats = 3;
    bool withPeer = true;
    bool states = false;
    std::vector<Scene> scenes { Scene::idle, Scene::eightVoices, Scene::fullLoad };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (arg == "--seconds")
            seconds = std::clamp (next().getDoubleValue(), 0.1, 600.0);
        else if (arg == "--repeats")
            repeats = std::clamp (next().getIntValue(), 1, 100);
        else if (arg == "--no-peer")
            withPeer = false;
        else if (arg == "--bundle")
            bundle = next();
        else if (arg == "--states")
            states = true;
        else if (arg == "--scene")
        {
            const auto name = next();
            if (name == "idle")
                scenes = { Scene::idle };
            else if (name == "8voices")
                scenes = { Scene::eightVoices };
            else if (name == "full")
                scenes = { Scene::fullLoad };
            else
                return usage();
        }
        else
            return usage();
    }

    // Settings the plug-in writes go to a throw-away home folder.
    const auto home = std::filesystem::temp_directory_path() / ("torvik-hostbench-" + std::to_string (::getpid()));
    std::filesystem::create_directories (home);
    ::setenv ("HOME", home.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        formats.addFormat (new juce::LV2PluginFormat());

        juce::PluginDescription torvik, peer;
        if (! findTorvik (formats, bundle, torvik))
        {
            std::fprintf (stderr, "hostbench: no TORVIK plug-in in %s; build the TORVIK_VST3 target first.\n",
                          bundle.toRawUTF8());
            result = 1;
        }
        else if (states)
        {
            measureStates (formats, torvik);
        }
        else
        {
            const auto havePeer = withPeer && findPeer (formats, peer);
            if (withPeer && ! havePeer)
                std::printf ("The peer (ZynAddSubFX's LV2 plug-in, %s) is not installed, so only TORVIK is measured; "
                             "install it with: apt-get install %s\n\n", peerUri, peerPackage);

            std::map<Scene, Figure> ours, theirs;
            for (auto scene : scenes)
            {
                ours[scene] = measure (formats, torvik, scene, true, seconds, repeats);
                if (havePeer)
                {
                    // The peer prints a line to its standard output for every block it cannot report to its (absent)
                    // editor; those lines are dropped while it plays.
                    std::fflush (stdout);
                    const auto saved = ::dup (STDOUT_FILENO);
                    const auto sink = ::open ("/dev/null", O_WRONLY);
                    if (saved >= 0 && sink >= 0)
                        ::dup2 (sink, STDOUT_FILENO);
                    theirs[scene] = measure (formats, peer, scene, false, seconds, repeats);
                    std::fflush (stdout);
                    if (saved >= 0 && sink >= 0)
                        ::dup2 (saved, STDOUT_FILENO);
                    if (sink >= 0)
                        ::close (sink);
                    if (saved >= 0)
                        ::close (saved);
                }
            }

            std::printf ("Through a host: %.0f Hz, %d-sample blocks, %.1f s a repeat, best of %d; CPU time over audio "
                         "time (a share of one core).\n", sampleRate, blockSize, seconds, repeats);
            std::printf ("\"process\" counts every thread of the process, \"thread\" the rendering thread alone.\n\n");
            std::printf ("%-10s %10s %10s %10s %10s %8s %8s\n", "scene", "TORVIK", "(thread)",
                         havePeer ? "peer" : "", havePeer ? "(thread)" : "", havePeer ? "ratio" : "", "target");
            for (auto scene : scenes)
                printRow (scene, ours[scene], havePeer ? &theirs[scene] : nullptr);

            std::printf ("\nTORVIK: the first factory sound; 8 voices with \"Mono\" off; full load with the suite's "
                         "settings, 24 notes on MPE member channels and moving bends, but no take (a host cannot hand "
                         "one over).\n");
            if (havePeer)
                std::printf ("peer: %s (LV2), its default sound; the same 8 and 24 notes and bends on channel 1.\n",
                             peer.name.toRawUTF8());
            std::printf ("output peaks (TORVIK%s):", havePeer ? " / peer" : "");
            for (auto scene : scenes)
            {
                std::printf ("  %s %g", sceneName (scene), (double) ours[scene].peak);
                if (havePeer)
                    std::printf (" / %g", (double) theirs[scene].peak);
            }
            std::printf ("\n");
        }
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
