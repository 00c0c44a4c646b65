#include "plugin/SorvaneProcessor.h"

#include "platform/DisplayConnection.h"
#include "platform/Skin.h"
#include "patches/PackInstall.h"
#include "patches/UserPatches.h"
#include "plugin/LeftoverSweep.h"
#include "plugin/ParameterLayout.h"
#include "platform/Settings.h"
#include "plugin/SteeringIndices.h"
#include "plugin/Typefaces.h"
#include "sky/Provenance.h"

namespace sorvane
{
SorvaneProcessor::SorvaneProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "SORVANE", params::layout()),
      wavetables (engine::sharedWaves())
{
    blockParameters.attach (parameters);
    renderParameterIndices();
    steeringIndices();
    destinationRanges();

    // The editor's three faces, shared by every instance in the module; each construction loads them afresh.
    mirrow::theme::loadTypefaces();

    // Provenance: once per module, so views holding its records never see it emptied.
    loadEmbeddedProvenance();

    history.attach (parameters);
    history.provider = [this] { return provenance(); };
    history.restore = [this] (const juce::NamedValueSet& values) { restoreProvenance (values); };

    hintsOn = settings::hintsOn();

    // An older product's skin is taken at once; its presets (there may be thousands) are copied on the file worker
    // after construction, and the library is scanned again when they are in.
    UserPatches::migrateOldSkin (mirrow::skin::setCurrent);
    UserPatches::migrateSlots (isFactoryPatchName);
    mirrow::presets::removeUnfinishedInstalls (UserPatches::folder());
    sweepLeftoverWrites();
    refreshLibrary();
    startMigration();

    // The CC map and the queued controller values start empty; a new instance then has CC 11 (expression) on the
    // space, CC 22 on the shimmer, and the keyboard remembered in "controller.txt".
    ccMap.clear();

    pendingValues = std::vector<std::atomic<float>> ((size_t) getParameters().size());
    for (auto& value : pendingValues)
        value.exchange (-1.0f);

    for (const auto& [id, cc] : { std::pair { "space", 11 }, std::pair { "shimmer", 22 } })
    {
        const auto index = parameterIndexOf (id);
        if (index >= 0)
        {
            unbindParameter (index);
            ccMap.slots[(size_t) cc].exchange (index);
        }
    }

    applyDefaultControllerProfile();

    loadBuiltInWeek (0);
    loadedWeekIndex.store (0);

    UserPatches::applyFactoryPatch ((unsigned int) program.load(), parameters);
}

SorvaneProcessor::~SorvaneProcessor()
{
    // A job part-way is stopped (an install leaves nothing, a migration the rest for a later start) and waited for
    // before any member it reads goes.
    fileWork.stopAndWait();
    cancelPendingUpdate();
}

const juce::String SorvaneProcessor::getName() const
{
    return "TORVIK";
}

void SorvaneProcessor::releaseResources() {}

bool SorvaneProcessor::acceptsMidi() const { return true; }
bool SorvaneProcessor::producesMidi() const { return false; }
bool SorvaneProcessor::supportsMPE() const { return false; }
bool SorvaneProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* SorvaneProcessor::createEditor()
{
    const auto make = editorFactory.load();
    return make != nullptr ? make (*this) : nullptr;
}

bool SorvaneProcessor::hasEditor() const
{
    // No editor without a display to show it on: none named, or the one there was gone.
    return editorFactory.load() != nullptr && platform::displayNamed() && ! platform::displayLost();
}

void SorvaneProcessor::changeProgramName (int, const juce::String&) {}

bool SorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.outputBuses.isEmpty())
        return false;
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
} // namespace sorvane
