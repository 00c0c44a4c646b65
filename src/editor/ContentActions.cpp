#include "editor/SorvaneContent.h"

#include "platform/CountText.h"
#include "platform/Skin.h"
#include "platform/FileGuards.h"
#include "patches/UserPatches.h"
#include "platform/SafeWrite.h"
#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** The largest Scala file read: a scale file is text of a few kilobytes. */
constexpr juce::int64 largestScalaFile = 262144;
} // namespace

void SorvaneContent::initPatch()
{
    {
        const History::Transaction step (processor.history);
        UserPatches::resetPatchParameters (processor.parameters);
        processor.clearTake();
        // The strip, the CAPTURE arm, CLEAR and the take status follow the cleared take.
        updateTakeStatus();
        processor.patchChanged();
    }
    processor.markInitPatch();
    refreshPatchLists();
}

void SorvaneContent::toggleHints()
{
    // Flips what this instance does: the stored setting reads "off" after any tour, so flipping that instead would
    // leave hints on for good once the page shown has toured.
    const auto on = ! processor.hintsOn;
    const auto error = settings::setHintsOn (on);
    processor.hintsOn = on;
    processor.touredPages = 0;

    if (on)
        showSectionHints (currentPage);

    // The choice holds in this instance all the same.
    if (error.isNotEmpty())
        showFileMessage (notWrittenSentence (juce::String ("Hints are ") + (on ? "on" : "off")
                                                 + " here, but the choice could not be remembered",
                                             error),
                         true);
}

void SorvaneContent::chooseSkin (const juce::String& name)
{
    if (name == mirrow::skin::current().name)
        return;

    mirrow::skin::setCurrent (name);
    const auto error = settings::saveSkinName (mirrow::skin::current().name);
    applySkin();

    if (error.isNotEmpty())
        showFileMessage (notWrittenSentence ("The skin changed, but the choice could not be remembered", error), true);
}

void SorvaneContent::chooseScalaFile()
{
    fileChooser = std::make_unique<FilePicker> (
        "Load a Scala tuning", juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.scl");

    // The dialog can finish after the editor closed: the handler only acts while the content exists.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<SorvaneContent> (this)] (const FilePicker& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->scalaFileChosen (chooser.getResult());
                              });
}

void SorvaneContent::loadScala (const juce::File& file)
{
    juce::String error;
    auto accepted = false;

    juce::String scaleText;
    if (file.getSize() > largestScalaFile)
        error = "it is too large to be a scale";
    else if (! readSmallTextFile (file, largestScalaFile, scaleText))
        error = "it could not be read";
    else
        accepted = processor.loadScale (scaleText, file.getFileName(), error);

    if (! accepted)
    {
        showFileMessage (file.getFileName() + " is not a Scala tuning: " + error + ".");
        return;
    }

    auto text = file.getFileName() + ": " + countText (processor.scaleTable.count) + " notes";
    if (processor.scaleDescription.isNotEmpty())
        text << ". " << processor.scaleDescription;
    showFileMessage (text);
    temperPick.repaint();
}
} // namespace sorvane
