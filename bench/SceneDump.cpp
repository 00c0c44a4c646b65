/*
 * Renders every listed scene through a player of its own and writes the samples to one file per
 * scene, stopping at the first file that cannot be opened.
 */
#include "SceneDump.h"

#include "BenchScenes.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace torvik::bench
{
namespace
{
struct NamedScene
{
    Scene scene;
    const char* name;
};

constexpr NamedScene scenes[] { { Scene::idle, "idle" },
                                { Scene::eightNotes, "eightNotes" },
                                { Scene::eightVoices, "eightVoices" },
                                { Scene::fullLoad, "fullLoad" } };
} // namespace

int writeScenes (const juce::File& folder, double seconds)
{
    if (! folder.createDirectory())
    {
        std::cerr << "Could not create " << folder.getFullPathName() << ".\n";
        return 1;
    }

    // The cast drops a part block and the one added makes up for it: 1 s is 93.75 blocks, so 94
    // are written.
    const auto blocks = (int) (seconds * sampleRate / blockSize) + 1;
    for (const auto& named : scenes)
    {
        const auto file = folder.getChildFile (juce::String (named.name) + ".f32");
        // A FileOutputStream appends to an existing file, so an older dump must go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
        {
            std::cerr << "Could not write " << file.getFullPathName() << ".\n";
            return 1;
        }

        ScenePlayer player (named.scene);
        for (int b = 0; b < blocks; ++b)
        {
            player.renderBlock();
            const auto& buffer = player.output();
            // Channels run in the inner loop, which interleaves the samples.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    out.writeFloat (buffer.getSample (c, i));
        }
        std::cout << file.getFullPathName() << ": " << blocks << " blocks\n";
    }
    return 0;
}
} // namespace torvik::bench
