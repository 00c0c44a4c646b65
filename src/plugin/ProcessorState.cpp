// The project state: what the host stores with a project, and how an older or damaged one is read back.

#include "plugin/SorvaneProcessor.h"

#include "platform/LargeBlock.h"
#include "platform/TextFromBytes.h"
#include "platform/ValueTreeFromXml.h"
#include "platform/XmlReader.h"
#include "plugin/ControllerProfiles.h"
#include "plugin/StateMigration.h"
#include "sky/Dataset.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace sorvane
{
namespace
{
namespace key
{
const juce::Identifier midiMap ("midiMap"), mapBeforeProfile ("mapBeforeProfile"), bind ("bind"), cc ("cc"),
    param ("param");
const juce::Identifier controllerProfile ("controllerProfile"), program ("program"), orbitChoices ("orbitChoices"),
    fileBarChoices ("fileBarChoices"), scopeOn ("scopeOn"), scala ("scala"), scalaName ("scalaName"),
    mixerFocus ("mixerFocus"), quadFocus ("quadFocus"), skyReverse ("skyReverse"), skyRandom ("skyRandom"),
    skySeed ("skySeed"), live ("live"), liveStart ("liveStart"), liveJson ("liveJson"), liveTitle ("liveTitle"),
    liveFile ("liveFile"), weekOffset ("weekOffset");
const juce::Identifier userPatch ("userPatch"), patchFile ("patchFile"), initPatch ("initPatch"),
    packLabel ("packLabel");
const juce::Identifier takeAudio ("takeAudio"), takeName ("takeName"), takeRate ("takeRate"),
    takeTrimStart ("takeTrimStart"), takeTrimLength ("takeTrimLength"), takeSteadyStart ("takeSteadyStart"),
    takeSteadyLength ("takeSteadyLength");
const juce::Identifier* const takeKeys[] = { &takeAudio,       &takeName,       &takeRate,        &takeTrimStart,
                                             &takeTrimLength, &takeSteadyStart, &takeSteadyLength };
} // namespace key

/** What the state keeps of the take beside its audio: its name, its rate and its bounds (-1 each when absent). */
struct TakeKeys
{
    juce::String name;
    double rate = 0.0;
    int trimStart = -1, trimLength = -1, steadyStart = -1, steadyLength = -1;

    static TakeKeys of (const ostvel::VoiceSample& take)
    {
        return { take.name, take.sampleRate, take.trimStart, take.trimLength, take.steadyStart, take.steadyLength };
    }

    static TakeKeys readFrom (const juce::ValueTree& tree)
    {
        TakeKeys saved;
        saved.name = tree.getProperty (key::takeName).toString();
        saved.rate = (double) tree.getProperty (key::takeRate, 0.0);
        for (const auto& [bound, field] : bounds)
            saved.*field = (int) tree.getProperty (*bound, -1);
        return saved;
    }

    void writeTo (juce::ValueTree& tree) const
    {
        tree.setProperty (key::takeName, name, nullptr);
        tree.setProperty (key::takeRate, rate, nullptr);
        for (const auto& [bound, field] : bounds)
            tree.setProperty (*bound, this->*field, nullptr);
    }

    static constexpr std::pair<const juce::Identifier*, int TakeKeys::*> bounds[] = {
        { &key::takeTrimStart, &TakeKeys::trimStart },
        { &key::takeTrimLength, &TakeKeys::trimLength },
        { &key::takeSteadyStart, &TakeKeys::steadyStart },
        { &key::takeSteadyLength, &TakeKeys::steadyLength },
    };
};

/** The keys of the patch provenance with the names the undo history gives them. */
const std::pair<const juce::Identifier*, const char*> provenanceKeys[] = {
    { &key::userPatch, "user" }, { &key::patchFile, "file" }, { &key::initPatch, "init" }, { &key::packLabel, "pack" }
};

/** The state block's magic, "VC2!" read as a little-endian word (the framework's XML-in-binary format). */
constexpr juce::uint32 stateMagic = 0x21324356;

/** True on the message thread, and where there is no message thread at all. */
bool onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

/** The XML of a state block, or a sentence saying why there is none. */
XmlRead readStateXml (const void* data, int size)
{
    XmlRead read;
    read.error = "It is not a state this instrument saved.";
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return read;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return read;

    // Decoded as any text from outside is: a damaged block may hold bytes that are not well-formed UTF-8.
    const auto text = textFromBytes (static_cast<const char*> (data) + 8, (std::size_t) juce::jmin (size - 8, length));
    return readXml (text, SorvaneProcessor::maximumStateDepth);
}

juce::String parameterIdAt (const juce::Array<juce::AudioProcessorParameter*>& list, int index)
{
    if (index < 0 || index >= list.size())
        return {};
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[index]))
        return withId->paramID;
    return {};
}

/** A "midiMap" or "mapBeforeProfile" child: one "bind" per bound controller, in controller order. */
template <typename SlotRead>
juce::ValueTree makeBindList (const juce::Identifier& type, const juce::Array<juce::AudioProcessorParameter*>& list,
                              SlotRead slotAt)
{
    juce::ValueTree binds (type);
    for (int cc = 0; cc < CcMap::numControllers; ++cc)
    {
        const auto id = parameterIdAt (list, slotAt (cc));
        if (id.isEmpty())
            continue;
        juce::ValueTree bind (key::bind);
        bind.setProperty (key::cc, cc, nullptr);
        bind.setProperty (key::param, id, nullptr);
        binds.appendChild (bind, nullptr);
    }
    return binds;
}

/** The controller map and, while a profile is active, the map it replaced, as the children "midiMap" and
    "mapBeforeProfile" beside the profile's name. */
void writeControllerMaps (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& list,
                          const CcMap& map)
{
    tree.removeChild (tree.getChildWithName (key::midiMap), nullptr);
    tree.appendChild (makeBindList (key::midiMap, list, [&map] (int cc) { return map.slots[(size_t) cc].load(); }),
                      nullptr);

    tree.removeChild (tree.getChildWithName (key::mapBeforeProfile), nullptr);
    tree.setProperty (key::controllerProfile, profiles::name (map.profileIndex), nullptr);
    if (map.profileIndex != 0)
        tree.appendChild (makeBindList (key::mapBeforeProfile, list, [&map] (int cc) { return map.backup[(size_t) cc]; }),
                          nullptr);
}

/** The program, the provenance of the sound (see savedProvenance) and the choice counts of the projects' own form. */
void writeProvenance (juce::ValueTree& tree, int program, const juce::NamedValueSet& patch)
{
    tree.setProperty (key::program, program, nullptr);
    for (const auto& [provenanceKey, name] : provenanceKeys)
        tree.setProperty (*provenanceKey, patch[name], nullptr);
    tree.setProperty (key::orbitChoices, 6, nullptr);
    tree.setProperty (key::fileBarChoices, 6, nullptr);
}

/** The length of a text when each of its characters is one the framework's XML writer copies as it stands (those of
    the memory-block base-64 text: the digits of the count, its dot and the alphabet); nothing otherwise. */
std::optional<std::size_t> lengthWrittenAsItStands (const juce::String& text)
{
    static const auto asItStands = []
    {
        std::array<bool, 256> table {};
        for (const auto* c = ".+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; *c != 0; ++c)
            table[(unsigned char) *c] = true;
        return table;
    }();

    const auto* start = text.toRawUTF8();
    const auto* c = start;
    for (; *c != 0; ++c)
        if (! asItStands[(unsigned char) *c])
            return std::nullopt;
    return (std::size_t) (c - start);
}

/** Writes the state block of a tree byte for byte as the framework's copyXmlToBinary does. The take's text goes in as
    it stands, copied once, instead of through the framework's XML writer, which writes an attribute one character
    at a time into a block it grows a megabyte at a time: seconds for the largest take. */
void writeStateBlock (juce::ValueTree tree, juce::MemoryBlock& destData)
{
    const auto audio = tree.getProperty (key::takeAudio).toString();
    const auto audioLength = lengthWrittenAsItStands (audio);
    if (audio.isNotEmpty() && audioLength.has_value())
        tree.setProperty (key::takeAudio, juce::String(), nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return;
    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
    if (audio.isEmpty() || ! audioLength.has_value())
        return;

    // The root's attributes come first, and no value holds a quote mark unescaped: the first empty "takeAudio" is
    // the root's own.
    constexpr std::string_view empty (" takeAudio=\"\"");
    const std::string_view written (static_cast<const char*> (destData.getData()), destData.getSize());
    const auto at = written.find (empty);
    if (at == std::string_view::npos)
    {
        jassertfalse;
        tree.setProperty (key::takeAudio, audio, nullptr);
        if (const auto whole = tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*whole, destData);
        return;
    }

    const auto valueAt = at + empty.size() - 1; // where the closing quote is now
    const auto before = destData.getSize();
    destData.setSize (before + *audioLength);
    auto* bytes = static_cast<char*> (destData.getData());
    // The block is fresh memory the text is copied into once: backed by large pages, a take of tens of megabytes
    // costs a few dozen faults rather than thousands, most of such a save's time.
    platform::preferLargePages (bytes, destData.getSize());
    std::memmove (bytes + valueAt + *audioLength, bytes + valueAt, before - valueAt);
    std::memcpy (bytes + valueAt, audio.toRawUTF8(), *audioLength);

    // The text's length, as copyXmlToBinary writes it: all but the magic, the length itself and the closing NUL.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (destData.getSize() - 9));
    std::memcpy (bytes + 4, &length, sizeof (length));
}

/** A saved file path is used as a file only when it is absolute here; anything else (a path saved on Windows, a
    relative name, one starting with "~") names no file of this system. */
bool isUsableAbsolutePath (const juce::String& path)
{
    return path.startsWithChar (juce::File::getSeparatorChar()) && juce::File::isAbsolutePath (path);
}

/** The provenance a project saved beside "program": the user patch's name, its file, the INIT mark and the pack's
    label, under the keys the undo history uses. A project saved before these were kept has none of them, and its
    sound is then named by its program alone. A saved file path that names no file of this system is left out; the
    name still shows. */
juce::NamedValueSet savedProvenance (const juce::ValueTree& tree, int program)
{
    juce::NamedValueSet values;
    values.set ("program", program);
    values.set ("user", tree.getProperty (key::userPatch).toString());
    const auto path = tree.getProperty (key::patchFile).toString();
    values.set ("file", isUsableAbsolutePath (path) ? path : juce::String());
    values.set ("init", (bool) tree.getProperty (key::initPatch, false));
    values.set ("pack", tree.getProperty (key::packLabel).toString());
    return values;
}

/** A week text saved in a project, refused unparsed when it is larger than a week file may be; otherwise the ordinary
    week check. */
ostvel::DatasetCheck checkSavedWeek (const juce::String& json, const juce::String& title)
{
    ostvel::DatasetCheck check;
    if ((std::int64_t) json.getNumBytesAsUTF8() > ostvel::maximumDatasetBytes)
        check.error = "It is larger than a week file may be.";
    else
        check = ostvel::checkDataset (json, title);
    return check;
}

/** A saved fraction of the week: kept within 0..1, and 0 when it is not a number. */
float weekFraction (double saved)
{
    if (! std::isfinite (saved))
        return 0.0f;
    const auto f = (float) (saved - std::floor (saved));
    return f < 1.0f ? f : 0.0f;
}
} // namespace

void SorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts save on worker threads while their message thread waits for them: this never waits for it.
    const juce::ScopedLock state (stateLock);

    // A project being restored on another thread is the project from now on: it is saved whole, as it arrives.
    if (arrivingState.has_value())
    {
        writeStateBlock (arrivingState->tree.createCopy(), destData);
        return;
    }

    auto tree = parameters.copyState();

    // A program change under way on another thread: its values, with the program it has already named.
    if (arrivingPatch.has_value())
        for (const auto& arriving : arrivingPatch->values)
            tree.getChildWithProperty ("id", arriving.parameter->paramID)
                .setProperty ("value", arriving.parameter->convertFrom0to1 (arriving.value), nullptr);

    writeControllerMaps (tree, getParameters(), ccMap);
    // A restore on another thread may have left its provenance for the message thread: that is the current one.
    writeProvenance (tree, program.load(), provenanceAfterRestore.has_value() ? *provenanceAfterRestore : provenance());
    writeViewState (tree);
    writeLiveWeek (tree);
    writeTake (tree);
    writeStateBlock (tree, destData);
}

void SorvaneProcessor::writeViewState (juce::ValueTree& tree) const
{
    tree.setProperty (key::scopeOn, scopeOn.load(), nullptr);

    if (scaleName.isNotEmpty())
    {
        tree.setProperty (key::scala, scaleText, nullptr);
        tree.setProperty (key::scalaName, scaleName, nullptr);
    }
    else
    {
        tree.removeProperty (key::scala, nullptr);
        tree.removeProperty (key::scalaName, nullptr);
    }

    tree.setProperty (key::mixerFocus, mixerFocus.load(), nullptr);
    tree.setProperty (key::quadFocus, quadFocus.load(), nullptr);
    tree.setProperty (key::skyReverse, skyReverse.load(), nullptr);
    tree.setProperty (key::skyRandom, skyRandom.load(), nullptr);
    tree.setProperty (key::skySeed, (juce::int64) skySeed.load(), nullptr);
}

void SorvaneProcessor::writeLiveWeek (juce::ValueTree& tree) const
{
    const juce::ScopedLock lock (liveWeekLock);
    tree.setProperty (key::live, liveWeek, nullptr);
    tree.setProperty (key::liveStart, liveStart, nullptr);
    tree.setProperty (key::liveJson, liveJson, nullptr);
    tree.setProperty (key::liveTitle, liveTitle, nullptr);
    tree.setProperty (key::liveFile, liveFile, nullptr);
}

void SorvaneProcessor::writeTake (juce::ValueTree& tree) const
{
    for (const auto* takeKey : key::takeKeys)
        tree.removeProperty (*takeKey, nullptr);

    // One take for its audio and its keys alike; its audio the text made when it became the take, copied here.
    if (const auto saved = currentTake())
    {
        const auto audio = takeAsWav (saved);
        if (audio.isNotEmpty())
        {
            tree.setProperty (key::takeAudio, audio, nullptr);
            TakeKeys::of (*saved).writeTo (tree);
        }
    }
}

void SorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A refusal is shown in the status line; the host has no one else to tell.
    restoreState (data, sizeInBytes);
}

SorvaneProcessor::StateRestore SorvaneProcessor::restoreState (const void* data, int sizeInBytes,
                                                               const juce::String& savedIn)
{
    StateRestore outcome;
    reverbSizeFollow.store (true);

    // Hosts restore on worker threads while their message thread waits for them: this never waits for it. What
    // belongs to the message thread alone (the library scan the editor reads, the undo history) is left to the
    // asynchronous update when the host calls from elsewhere.
    //
    // The state lock is held around the processor's own members only, never while parameters are set or the host, a
    // listener or the disk is called: a host may take a parameter's change under a lock of its own, and save on
    // another thread while it holds it. Until the restore is done, a save takes the project as it arrives.
    const auto messageThread = onMessageThread();

    const auto read = readStateXml (data, sizeInBytes);
    const auto& xml = read.root;
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
    {
        // Nothing is restored, and the musician is told why rather than left with a project that silently sounds
        // like something else. An empty block is a host with nothing to restore, not a fault.
        outcome.refusal = xml == nullptr ? read.error : juce::String ("It was saved by another instrument.");
        if (sizeInBytes > 0)
        {
            const juce::ScopedLock lock (liveWeekLock);
            statusLine = "The sound saved in " + savedIn + " could not be restored. " + outcome.refusal;
            restoreMessage = statusLine;
        }
        return outcome;
    }

    // Whatever the case of the saved root tag, the restored tree keeps the parameter tree's own type.
    auto tree = valueTreeFromXml (*xml, parameters.state.getType());

    migrateOrbitChoice (tree);
    migrateFileBarsChoice (tree);
    repairParameterValues (tree);

    std::uint64_t serial = 0;
    {
        const juce::ScopedLock state (stateLock);
        serial = ++arrivalSerial;
        arrivingState = ArrivingState { serial, tree.createCopy() };
    }

    restoreViewState (tree);

    // The take is kept by the processor, not in the parameter tree, where its audio text would sit unused.
    const auto takeAudio = tree.getProperty (key::takeAudio).toString();
    const auto takeKeys = TakeKeys::readFrom (tree);
    for (const auto* takeKey : key::takeKeys)
        tree.removeProperty (*takeKey, nullptr);

    const auto savedMap = tree.getChildWithName (key::midiMap);
    restoreParameterValues (tree);

    weekOffset.store (weekFraction (tree.getProperty (key::weekOffset, 0.0)));

    // Damaged take data keeps the current take; everything else of the project is restored regardless, and the
    // musician is told what did not come back. A restore that came back whole leaves nothing to tell.
    if (takeAudio.isNotEmpty())
        outcome.notWhole = restoreTake (takeAudio, takeKeys.name, takeKeys.rate, takeKeys.trimStart,
                                        takeKeys.trimLength, takeKeys.steadyStart, takeKeys.steadyLength, savedIn);
    else
        clearTake();
    {
        const juce::ScopedLock lock (liveWeekLock);
        restoreMessage = outcome.notWhole;
    }

    if (savedMap.isValid())
        restoreMidiMap (savedMap, messageThread);

    restoreControllers (tree);
    restoreProgram (tree, messageThread);

    auto liveWeekBack = false;
    {
        // Taken with the lock held, as the asynchronous update serves a week request with it held: a request it
        // takes never replaces the week restored here, and one left for it is the restored one.
        const juce::ScopedLock state (stateLock);
        liveWeekBack = restoreLiveWeek (tree);

        // The restore is done: a save takes the processor's own state again.
        if (arrivingState.has_value() && arrivingState->serial == serial)
            arrivingState.reset();
    }
    if (liveWeekBack)
        return outcome;

    if (messageThread)
        history.clear();
    else
        clearHistoryAfterRestore.store (true);
    triggerAsyncUpdate();
    return outcome;
}

juce::String SorvaneProcessor::takeRestoreMessage()
{
    const juce::ScopedLock lock (liveWeekLock);
    return std::exchange (restoreMessage, {});
}

void SorvaneProcessor::restoreViewState (const juce::ValueTree& tree)
{
    scopeOn.store ((bool) tree.getProperty (key::scopeOn, true));

    const auto scale = tree.getProperty (key::scala).toString();
    juce::String scaleError;
    if (scale.isEmpty() || ! loadScale (scale, tree.getProperty (key::scalaName).toString(), scaleError))
        clearScale();

    mixerFocus.store ((bool) tree.getProperty (key::mixerFocus, false));
    quadFocus.store (juce::jlimit (0, 4, (int) tree.getProperty (key::quadFocus, 0)));
    skySeed.store ((std::uint32_t) (juce::int64) tree.getProperty (key::skySeed, (juce::int64) 1));
    skyReverse.store ((bool) tree.getProperty (key::skyReverse, false));
    skyRandom.store ((bool) tree.getProperty (key::skyRandom, false));
    rebuildWeek();
}

void SorvaneProcessor::restoreParameterValues (juce::ValueTree& tree)
{
    const auto hadModWheelDest = tree.getChildWithProperty ("id", "modWheelDest").isValid();
    const auto hadEmbers = tree.getChildWithProperty ("id", "embers").isValid();

    // The parameters take their restored values here, with no lock held, and the tree then carries exactly the values
    // they hold: replacing the state, which holds the parameter tree's own lock throughout, finds nothing left to
    // change and tells no one. A parameter the project leaves out goes to its default, as the replacement would.
    for (auto* listed : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (listed);
        if (parameter == nullptr)
            continue;
        auto child = tree.getChildWithProperty ("id", parameter->paramID);
        if (! child.isValid())
        {
            child = juce::ValueTree ("PARAM");
            child.setProperty ("id", parameter->paramID, nullptr);
            tree.appendChild (child, nullptr);
        }
        auto* held = parameters.getRawParameterValue (parameter->paramID);
        const auto byDefault = parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto restored = (float) child.getProperty ("value", byDefault);
        if (held != nullptr && held->load() != restored)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (restored));
        if (held != nullptr)
            child.setProperty ("value", held->load(), nullptr);
    }

    parameters.replaceState (tree);

    if (! hadModWheelDest)
        if (auto* wheel = parameters.getParameter ("modWheelDest"))
            wheel->setValueNotifyingHost (wheel->convertTo0to1 (0.0f));
    if (! hadEmbers)
        if (auto* embers = parameters.getParameter ("embers"))
            embers->setValueNotifyingHost (1.0f);
}

void SorvaneProcessor::restoreMidiMap (const juce::ValueTree& savedMap, bool messageThread)
{
    if (messageThread)
    {
        refreshLibrary();
    }
    else
    {
        refreshLibraryAfterRestore.store (true);
        triggerAsyncUpdate();
    }

    const juce::ScopedLock state (stateLock);
    ccMap.clear();
    for (const auto& bind : savedMap)
        if (bind.hasType (key::bind))
            if (const auto index = parameterIndexOf (bind.getProperty (key::param).toString()); index >= 0)
                bindController (bind.getProperty (key::cc, -1), index);
}

void SorvaneProcessor::restoreProgram (const juce::ValueTree& tree, bool messageThread)
{
    const juce::ScopedLock state (stateLock);
    program = juce::jlimit (0, juce::jmax (0, getNumPrograms() - 1), (int) tree.getProperty (key::program, 0));

    // The patch bar names what the project was saved with. The editor reads these fields on the message thread, so a
    // restore on another thread leaves them to the asynchronous update.
    if (messageThread)
    {
        provenanceAfterRestore.reset();
        restoreProvenance (savedProvenance (tree, program.load()));
    }
    else
    {
        provenanceAfterRestore = savedProvenance (tree, program.load());
        triggerAsyncUpdate();
    }
}

void SorvaneProcessor::restoreControllers (const juce::ValueTree& tree)
{
    auto noProfile = false;
    {
        const juce::ScopedLock state (stateLock);
        ccMap.profileIndex = 0;
        ccMap.backup.fill (-1);
        ccMap.profileIndex = profiles::find (tree.getProperty (key::controllerProfile, "none").toString());

        for (const auto& bind : tree.getChildWithName (key::mapBeforeProfile))
        {
            const int cc = bind.getProperty (key::cc, -1);
            const auto index = parameterIndexOf (bind.getProperty (key::param).toString());
            if (bind.hasType (key::bind) && cc >= 0 && cc < CcMap::numControllers && index >= 0)
                ccMap.backup[(size_t) cc] = index;
        }

        // Projects saved with the DeepMind profile while it sent sustain on CC 44 move it to CC 40.
        const auto sustain = parameterIndexOf ("sustain");
        if (profiles::name (ccMap.profileIndex).startsWith ("DeepMind") && ccMap.slots[44].load() == sustain)
        {
            ccMap.slots[44].exchange (-1);
            if (sustain >= 0)
            {
                unbindParameter (sustain);
                ccMap.slots[40].exchange (sustain);
            }
        }
        noProfile = ccMap.profileIndex == 0;
    }

    // Reads the settings file without the lock, and takes it itself around the map.
    if (noProfile)
        applyDefaultControllerProfile();

    const juce::ScopedLock state (stateLock);
    if (ccMap.profileIndex != 0)
    {
        // Only fills gaps: the user's own binds made on top of the profile stay.
        for (const auto& profileBind : profiles::table[(size_t) ccMap.profileIndex].binds)
        {
            if (profileBind.controller < 0 || profileBind.controller >= CcMap::numControllers)
                continue;
            const auto index = parameterIndexOf (profileBind.parameterId);
            if (index >= 0 && ccMap.boundTo (profileBind.controller) < 0 && ccMap.findController (index) < 0)
                bindController (profileBind.controller, index);
        }
    }
}

bool SorvaneProcessor::restoreLiveWeek (const juce::ValueTree& tree)
{
    const auto savedWeek = (int) parameters.getRawParameterValue ("week")->load();
    const auto liveText = tree.getProperty (key::liveJson).toString();
    if ((bool) tree.getProperty (key::live, false) && liveText.isNotEmpty())
    {
        const auto check = checkSavedWeek (liveText, tree.getProperty (key::liveTitle).toString());
        if (check.error.isEmpty())
        {
            // The file itself is never read: it may be gone, or be a path of another system, kept only as text.
            const auto savedPath = tree.getProperty (key::liveFile).toString();
            const auto usable = isUsableAbsolutePath (savedPath);
            installLiveWeek (check, usable ? juce::File (savedPath) : juce::File(), liveText);
            if (! usable)
            {
                const juce::ScopedLock lock (liveWeekLock);
                liveFile = savedPath;
            }
            // A week request still queued (by an earlier restore, or by a block after a patch changed "week") must
            // not replace the week just brought back.
            loadedWeekIndex.store (savedWeek);
            pendingWeekIndex.exchange (-1);
            return true;
        }

        const juce::ScopedLock lock (liveWeekLock);
        statusLine = "The week saved in this project could not be read: " + check.error;
    }

    {
        // A live week playing now must give way even when the built-in week asked for is the one loaded last.
        const juce::ScopedLock lock (liveWeekLock);
        if (liveWeek)
            loadedWeekIndex.store (-1);
    }
    pendingWeekIndex.exchange (savedWeek);
    return false;
}
} // namespace sorvane
