#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace sorvane
{
namespace
{
/** Listens to the processor and its parameters as the plug-in wrapper does, and notes what the processor reports as
    its program at each call: the wrapper compares it with the program it last told the host, and chooses the
    reported program again when they differ. */
class ProgramWatchingHost : public juce::AudioProcessorListener, public juce::AudioProcessorParameter::Listener
{
public:
    explicit ProgramWatchingHost (SorvaneProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ProgramWatchingHost() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
        processor.removeListener (this);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { note(); }
    void parameterValueChanged (int index, float) override
    {
        note();
        ++valuesTold[index];
    }
    void parameterGestureChanged (int, bool) override { note(); }

    std::vector<int> programsSeen;
    std::map<int, int> valuesTold;

private:
    void note() { programsSeen.push_back (processor.getCurrentProgram()); }

    SorvaneProcessor& processor;
};

TEST (ProgramHandOver, TheNewProgramIsReportedBeforeTheHostHearsOfItAndEachValueIsSetOnce)
{
    SorvaneProcessor processor;
    processor.setCurrentProgram (3);

    ProgramWatchingHost host (processor);
    processor.setCurrentProgram (7);

    ASSERT_FALSE (host.programsSeen.empty());
    for (size_t i = 0; i < host.programsSeen.size(); ++i)
        ASSERT_EQ (host.programsSeen[i], 7) << "call " << i << " of " << host.programsSeen.size()
                                            << " saw the program before the change: the wrapper would choose it again";

    // Applied once: each patch parameter is told its new value once, never a passing default first.
    for (const auto& value : UserPatches::factoryPatchValues (7, processor.parameters))
        EXPECT_EQ (host.valuesTold[value.parameter->getParameterIndex()], 1) << value.parameter->paramID;
}

/** The values of a saved state, normalised, by parameter ID. */
std::map<juce::String, float> savedValues (SorvaneProcessor& processor, const juce::MemoryBlock& block, int& program)
{
    std::map<juce::String, float> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    program = xml != nullptr ? xml->getIntAttribute ("program", -1) : -1;
    if (xml == nullptr)
        return values;
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (auto* parameter = processor.parameters.getParameter (param->getStringAttribute ("id")))
            values[parameter->paramID] = parameter->convertTo0to1 ((float) param->getDoubleAttribute ("value"));
    return values;
}

// A host saving on its own thread while the instrument changes programs on the message thread: every save names one
// program and holds that program's values, never the old name with some of the old values and some of the new.
TEST (ProgramHandOver, ASaveTakenDuringAProgramChangeHoldsOneWholePatch)
{
    SorvaneProcessor processor;
    const int programs[] = { 7, 20, 42, 3 };
    std::map<int, std::vector<UserPatches::PatchValue>> expected;
    for (const auto program : programs)
        expected[program] = UserPatches::factoryPatchValues ((unsigned int) program, processor.parameters);
    processor.setCurrentProgram (programs[0]);

    std::atomic<bool> changing { true };
    std::vector<juce::MemoryBlock> saves;
    std::thread saver ([&]
    {
        while (changing.load())
        {
            saves.emplace_back();
            processor.getStateInformation (saves.back());
        }
    });

    for (int round = 0; round < 200 || saves.size() < 50; ++round)
        processor.setCurrentProgram (programs[(size_t) round % std::size (programs)]);
    changing = false;
    saver.join();

    int broken = 0;
    for (const auto& save : saves)
    {
        int program = -1;
        auto values = savedValues (processor, save, program);
        ASSERT_TRUE (expected.count (program) > 0) << "a save names program " << program;

        int wrong = 0;
        for (const auto& value : expected[program])
            if (std::abs (values[value.parameter->paramID] - value.value) > 1.0e-4f)
                ++wrong;
        if (wrong > 0 && ++broken <= 3)
            ADD_FAILURE() << "a save naming program " << program << " holds " << wrong << " of "
                          << expected[program].size() << " values of another patch";
    }
    EXPECT_EQ (broken, 0) << "of " << saves.size() << " saves";
}

// A restore on a host's worker thread beside saves on another: each save holds the project before the restore or the
// restored one, whole.
TEST (ProgramHandOver, ASaveTakenDuringARestoreHoldsOneWholeProject)
{
    SorvaneProcessor source;
    source.setCurrentProgram (42);
    juce::MemoryBlock restored;
    source.getStateInformation (restored);

    SorvaneProcessor processor;
    processor.setCurrentProgram (7);
    const auto before = UserPatches::factoryPatchValues (7, processor.parameters);
    const auto after = UserPatches::factoryPatchValues (42, processor.parameters);

    std::atomic<bool> restoring { true };
    std::vector<juce::MemoryBlock> saves;
    std::thread saver ([&]
    {
        while (restoring.load())
        {
            saves.emplace_back();
            processor.getStateInformation (saves.back());
        }
    });
    std::thread worker ([&]
    {
        for (int i = 0; i < 20; ++i)
            processor.setStateInformation (restored.getData(), (int) restored.getSize());
        restoring = false;
    });
    worker.join();
    saver.join();

    for (const auto& save : saves)
    {
        int program = -1;
        auto values = savedValues (processor, save, program);
        ASSERT_TRUE (program == 7 || program == 42) << program;
        int wrong = 0;
        for (const auto& value : program == 7 ? before : after)
            if (std::abs (values[value.parameter->paramID] - value.value) > 1.0e-4f)
                ++wrong;
        ASSERT_EQ (wrong, 0) << "a save naming program " << program << " holds values of another patch";
    }
}
} // namespace
} // namespace sorvane
