// The project state block a host hands back: restored, then saved and restored again.
#include "FuzzSupport.h"

#include "platform/TextFromBytes.h"
#include "platform/XmlReader.h"
#include "sky/Feed.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The state's XML, and a week saved inside it, read as the processor reads them: neither is accepted deeper
    // than its limit. The whole input is tried as the XML too, so the fuzzer need not find the block's header first.
    const auto depthChecked = [] (const juce::String& text)
    {
        torvik::fuzz::requireShallowXml (text, sorvane::SorvaneProcessor::maximumStateDepth);
        if (const auto read = sorvane::readXml (text, sorvane::SorvaneProcessor::maximumStateDepth); read.root != nullptr)
            torvik::fuzz::requireShallowJson (read.root->getStringAttribute ("liveJson"), ostvel::maximumFeedDepth);
    };
    depthChecked (torvik::fuzz::textOf (data, size));
    if (size > 8)
        depthChecked (sorvane::textFromBytes (data + 8, size - 8));

    auto& processor = torvik::fuzz::processor();
    processor.setStateInformation (data, (int) size);

    // Whatever was restored must save and restore cleanly.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}
