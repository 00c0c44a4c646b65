// The take on the OSC MIXER page: LOAD and its dialog, files dropped on the editor, the take status and what mirrors
// the take (the strip, the CAPTURE arm, CLEAR); also the mixer's arm callbacks and EVA's walk over the waves.

#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/ContentValues.h"
#include "platform/AppDataFolder.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"

namespace sorvane
{
namespace
{
/** A value with exactly one decimal ("2.5", "16.0"). */
juce::String oneDecimal (double value)
{
    return juce::String (std::round (value * 10.0) / 10.0, 1, false);
}

juce::RangedAudioParameter* armParameter (SorvaneProcessor& processor, RadialMixer& mixer, int arm)
{
    if (arm < 0 || arm >= (int) mixer.arms.size())
        return nullptr;
    return processor.parameters.getParameter (mixer.arms[(size_t) arm].paramID);
}

using contentValues::writeIndex;
} // namespace

//======================================================================================================================
void SorvaneContent::chooseTakeFile()
{
    auto music = platform::specialLocation (juce::File::userMusicDirectory);
    takeChooser =
        std::make_shared<FilePicker> ("A sung note", music.isDirectory() ? music : juce::File(), take::audioWildcard());
    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    // The dialog can outlive the editor: the completion holds the chooser and only a safe pointer to the content.
    takeChooser->launchAsync (
        chooserFlags,
        [safe = juce::Component::SafePointer<SorvaneContent> (this), chooser = takeChooser] (const FilePicker& done)
        {
            juce::ignoreUnused (chooser);
            if (auto* content = safe.getComponent())
                content->takeFileChosen (done.getResult());
        });
}

void SorvaneContent::takeFileChosen (const juce::File& file)
{
    // A cancelled dialog gives an empty path and changes nothing.
    if (file.getFullPathName().isEmpty())
        return;

    if (file.existsAsFile())
        loadTake (file);
    else
        reportTakeFailure (notLoadedText (file));
}

juce::String SorvaneContent::notLoadedText (const juce::File& file)
{
    return "Nothing was loaded: " + file.getFileName()
           + (file.isDirectory() ? " is a folder, not an audio file." : " could not be found.");
}

void SorvaneContent::reportTakeFailure (const juce::String& text)
{
    const auto& skin = mirrow::skin::current();
    takeStatus.setFont (contentText::mono (12.0f));
    takeStatus.setText (text, juce::dontSendNotification);
    takeStatus.setColour (juce::Label::textColourId, skin.hazard);

    // The take status label is not on screen everywhere: the status line says it too, and keeps it. Where the label
    // says it, what the line kept about an earlier file ends.
    if (takeStatusVisible())
        dropFileMessage();
    else
        showFileMessage (text, true);
}

void SorvaneContent::followRestoredState()
{
    if (const auto message = processor.takeRestoreMessage(); message.isNotEmpty())
    {
        // The take that stays is the one shown.
        updateTakeStatus();
        showFileMessage (message, true);
    }
}

bool SorvaneContent::takeStatusVisible() const
{
    return takeStatus.isShowing() && ! takeStatus.getBounds().isEmpty();
}

void SorvaneContent::loadTake (const juce::File& file)
{
    if (processor.loadTakeFile (file))
    {
        updateTakeStatus();
        showSection (oscMixer);

        // A file cut short still gives a take of what it holds, and the status line says so; a whole file ends
        // what was said about the file before it.
        showFileMessage (take::cutShortText (file));
        return;
    }

    // The previous take stays; the failure is said where it can be seen.
    reportTakeFailure (take::loadFailureText (file));
}

void SorvaneContent::updateTakeStatus()
{
    const auto& skin = mirrow::skin::current();
    takeStatus.setFont (contentText::mono (12.0f));

    const auto current = processor.currentTake();
    // The strip keeps its zoom over a re-trim of the same audio and starts from the whole take for other audio.
    takeStrip.setTake (current);

    const auto silent = current == nullptr;
    auto& captureArm = radialMixer.arms[2];
    if (captureArm.silent != silent)
    {
        captureArm.silent = silent;
        radialMixer.repaint();
    }

    clearButton.setVisible (currentPage == oscMixer && current != nullptr);

    if (current != nullptr)
    {
        const auto rate = current->sampleRate > 0.0 ? current->sampleRate : 1.0;
        auto text = juce::String::fromUTF8 ("\xe2\x97\x8f  ") + current->name + "   "
                    + oneDecimal (current->steadyLength / rate) + " s held of "
                    + oneDecimal (current->audio.getNumSamples() / rate) + " s";
        if (current->gainClamped)
            text << "   (recorded quietly)";
        takeStatus.setText (text, juce::dontSendNotification);
        takeStatus.setColour (juce::Label::textColourId, skin.screenText);
    }
    else
    {
        takeStatus.setText ("no take  -  drop an audio file here, press LOAD, or FREEZE the last sixteen seconds you "
                            "played",
                            juce::dontSendNotification);
        takeStatus.setColour (juce::Label::textColourId, skin.screenDim);
    }
}

//======================================================================================================================
bool SorvaneContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (take::hasAudioExtension (file) || file.hasFileExtension ("scl"))
            return true;
    }
    return false;
}

void SorvaneContent::filesDropped (const juce::StringArray& files, int, int)
{
    // The earliest usable file wins, whatever its kind; folders, missing files and other kinds are passed over.
    auto loaded = false;
    juce::String refusal;

    for (const auto& path : files)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);
        if (! file.existsAsFile())
        {
            if (refusal.isEmpty())
                refusal = notLoadedText (file);
            continue;
        }

        if (file.hasFileExtension ("scl"))
        {
            loadScala (file);
            loaded = true;
            break;
        }
        if (take::hasAudioExtension (file))
        {
            loadTake (file);
            loaded = true;
            break;
        }
    }

    // A drop that loads nothing still says so.
    if (! loaded && files.size() > 0)
        reportTakeFailure (refusal.isNotEmpty()
                               ? refusal
                               : juce::String ("Nothing was loaded: none of the dropped files is an audio file or a "
                                               "Scala scale."));

    repaint();
}

//======================================================================================================================
void SorvaneContent::setArmValue (int arm, float value)
{
    auto* parameter = armParameter (processor, radialMixer, arm);
    if (parameter == nullptr)
        return;

    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    radialMixer.arms[(size_t) arm].level = parameter->getValue();
    radialMixer.repaint();
}

void SorvaneContent::setArmGesture (int arm, bool begin)
{
    if (auto* parameter = armParameter (processor, radialMixer, arm))
    {
        if (begin)
            parameter->beginChangeGesture();
        else
            parameter->endChangeGesture();
    }
}

void SorvaneContent::seedTransitSet()
{
    if (! evaButton.getToggleState())
        return;

    auto* set = processor.parameters.getParameter ("transitSet");
    if (set == nullptr || (int) set->convertFrom0to1 (set->getValue()) != 0)
        return;

    const auto* wave = processor.parameters.getRawParameterValue ("wave");
    const auto w = juce::jlimit (0, 8, wave != nullptr ? (int) wave->load() : 0);
    const auto mask = (1 << w) | (1 << ((w + 3) % 9)) | (1 << ((w + 6) % 9));
    writeIndex (*set, mask);
    repaint();
}

void SorvaneContent::toggleTransitWave (int wave)
{
    auto* set = processor.parameters.getParameter ("transitSet");
    if (set == nullptr || wave < 0 || wave > 8)
        return;

    const auto v = (int) set->convertFrom0to1 (set->getValue());
    writeIndex (*set, v ^ (1 << wave));
    waveSelector.repaint();
}
} // namespace sorvane
