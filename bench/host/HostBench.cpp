// torvik_hostbench: the built TORVIK.vst3 measured as a host runs it, through JUCE's own VST3 hosting, and a peer
// synthesiser (ZynAddSubFX's LV2 plug-in, when installed) playing the same notes in the same run, side by side.
//
// Each scene renders 48 kHz stereo in 512-sample blocks, one settling second first, then the measured stretch; the
// figure is the process's CPU time over the audio time (the share of one core, helper threads included), the best
// of a few repeats. Only one plug-in is loaded at a time, so a plug-in's own threads never count against the other.

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
                 "[--bundle path/TORVIK.vst3]\n");
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String bundle = TORVIK_VST3_BUNDLE;
    double seconds = 10.0;
    int repeats = 3;
    bool withPeer = true;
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
