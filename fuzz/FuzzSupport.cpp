#include "FuzzSupport.h"

#include "platform/JsonReader.h"
#include "platform/TextFromBytes.h"
#include "platform/XmlReader.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvik::fuzz
{
namespace
{
juce::File& home()
{
    static juce::File folder;
    return folder;
}
} // namespace

void startUp()
{
    // Each run gets its own folder; several harnesses may run at once.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("torvik-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                     + juce::String (juce::Random::getSystemRandom().nextInt()));
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    home() = folder;

    // The fuzzer leaves through exit(): the folder goes with the run, whatever the harness wrote into it.
    static std::string made;
    made = folder.getFullPathName().toStdString();
    std::atexit ([]
                 {
                     std::error_code ignored;
                     std::filesystem::remove_all (made, ignored);
                 });

    // Never destroyed: the fuzzer leaves through exit() and the processor needs the message manager to the end.
    static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRunning);
}

juce::String textOf (const std::uint8_t* data, std::size_t size)
{
    return sorvane::textFromBytes (data, size);
}

juce::File scratchFile (const std::uint8_t* data, std::size_t size, const juce::String& extension)
{
    auto file = home().getChildFile ("input" + extension);
    file.replaceWithData (data, size);
    return file;
}

namespace
{
/** How many lists and objects deep a value nests (a number or text is 0), walked without recursion. */
int depthOf (const juce::var& value)
{
    int deepest = 0;
    std::vector<std::pair<const juce::var*, int>> pending { { &value, 1 } };
    while (! pending.empty())
    {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (const auto* array = next->getArray())
        {
            deepest = std::max (deepest, depth);
            for (const auto& item : *array)
                pending.emplace_back (&item, depth + 1);
        }
        else if (auto* object = next->getDynamicObject())
        {
            deepest = std::max (deepest, depth);
            for (const auto& member : object->getProperties())
                pending.emplace_back (&member.value, depth + 1);
        }
    }
    return deepest;
}

/** How many elements deep an element nests (text elements left out), walked without recursion. */
int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);
        for (const auto* child : next->getChildIterator())
            if (! child->isTextElement())
                pending.emplace_back (child, depth + 1);
    }
    return deepest;
}
} // namespace

void requireShallowJson (const juce::String& text, int limit)
{
    const auto read = sorvane::readJson (text, limit);
    if (read.error.isEmpty() == read.value.isVoid() || (read.error.isEmpty() && depthOf (read.value) > limit))
        std::abort();
}

void requireShallowXml (const juce::String& text, int limit)
{
    const auto read = sorvane::readXml (text, limit);
    if (read.error.isEmpty() == (read.root == nullptr) || (read.root != nullptr && depthOf (*read.root) > limit))
        std::abort();
}

sorvane::SorvaneProcessor& processor()
{
    static auto* shared = new sorvane::SorvaneProcessor();
    return *shared;
}
} // namespace torvik::fuzz
