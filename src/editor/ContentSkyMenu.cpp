/*
 * Builds the menu of weeks, carries out the choice made in it and installs week files into the
 * datasets folder. The item ids carry the choice: built-in rows use their index plus one,
 * installed files count up from firstInstalledWeekId, and three fixed ids stand for the other
 * commands. skyMenu rescans the folder before it numbers the files, and skyMenuResult turns the
 * number back into a row or a file. Playing an installed week goes through a check of the file
 * first, whether it comes from the menu or straight from the file dialog.
 */
#include "editor/SorvaneContent.h"

#include "platform/AppDataFolder.h"
#include "platform/CountText.h"
#include "plugin/SorvaneProcessor.h"
#include "sky/BuiltInWeeks.h"
#include "sky/Dataset.h"

#include <algorithm>

namespace sorvane
{
// Each text is both a submenu's title and the key compared with a row's category, so a built-in
// week whose category is not spelt exactly like one of these appears in no submenu.
const std::array<const char*, 5> SorvaneContent::weekGroups{"Famous Flybys", "Record Grazers", "Missions & Moons",
                                                            "History", "Skies & Seasons"};

namespace
{
/** The built-in week the "week" parameter names: its normalised value through its range, snapped, truncated. */
int currentWeekIndex (juce::RangedAudioParameter& week)
{
    const auto& range = week.getNormalisableRange();
    // Snapping comes before the cast because the cast only cuts off: with whole-number steps,
    // 2.9999 would otherwise become 2 instead of 3.
    return (int)range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, week.getValue())));
}

} // namespace

juce::PopupMenu SorvaneContent::skyMenu()
{
    juce::PopupMenu menu;
    auto* week = processor.parameters.getParameter ("week");
    if (week == nullptr)
        return menu;

    rescanDatasets();
    const auto current = currentWeekIndex (*week);

    bool live = false;
    juce::String liveFile;
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        live = processor.liveWeek;
    }
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        liveFile = processor.liveFile;
    }

    for (const auto* group : weekGroups)
    {
        juce::PopupMenu sub;
        for (int i = 0; i < (int)builtInWeeks.size(); ++i)
        {
            const auto& row = builtInWeeks[(size_t)i];
            if (row.category == nullptr || juce::String::fromUTF8 (row.category) != juce::String::fromUTF8 (group))
                continue;
            // Row 0 gets id 1, because a popup menu reports 0 when it is dismissed. While an
            // installed week plays no built-in week is ticked, although the parameter still names
            // one.
            sub.addItem (i + 1, row.title != nullptr ? juce::String::fromUTF8 (row.title) : juce::String(), true,
                         !live && i == current);
        }
        menu.addSubMenu (juce::String::fromUTF8 (group), sub, true);
    }

    if (!installedWeeks.empty())
    {
        menu.addSeparator();
        menu.addSectionHeader ("INSTALLED");
        for (size_t i = 0; i < installedWeeks.size(); ++i)
        {
            const auto& file = installedWeeks[i];
            menu.addItem (firstInstalledWeekId + (int)i, file.getFileNameWithoutExtension(), true,
                          live && file.getFullPathName().equalsIgnoreCase (liveFile));
        }
    }

    menu.addSeparator();
    menu.addItem (installWeekId, "Install a week from a file...", true, false);
    if (live)
        menu.addItem (backToBuiltInId, "Back to the built-in week");
    // Enabled for a folder that exists but holds no weeks; greyed out when there is no folder to
    // show.
    menu.addItem (showDatasetsId, "Show the datasets folder",
                  !installedWeeks.empty() || datasetsFolder().isDirectory());
    return menu;
}

void SorvaneContent::showSkyMenu (juce::Component* target)
{
    if (processor.parameters.getParameter ("week") == nullptr)
        return;

    // Without an anchor the list opens at the week's name, the control that shows what it chooses.
    showMenuAt (skyMenu(), target != nullptr ? *target : weekChooser.menu,
                [] (SorvaneContent& content, int result) { content.skyMenuResult (result); });
}

void SorvaneContent::skyMenuResult (int result)
{
    if (result <= 0)
        return;

    // The fixed ids are compared before the range test below, so one that lies above
    // firstInstalledWeekId is still not taken for a file.
    if (result == installWeekId)
    {
        importDataset();
        return;
    }
    if (result == backToBuiltInId)
    {
        processor.useBuiltInWeek();
        updateWeekStatus();
        return;
    }
    if (result == showDatasetsId)
    {
        datasetsFolder().revealToUser();
        return;
    }
    if (result >= firstInstalledWeekId)
    {
        // The list is the one of the last scan; an index it no longer holds does nothing.
        const auto index = (size_t)(result - firstInstalledWeekId);
        if (index < installedWeeks.size())
            playInstalledWeek (installedWeeks[index]);
        return;
    }

    auto* week = processor.parameters.getParameter ("week");
    if (week == nullptr || result > (int)builtInWeeks.size())
        return;

    // One gesture, so the choice is one undo step.
    const auto& range = week->getNormalisableRange();
    // Undoes the plus one of the menu: id 5 is row 4, which a range of 0 to 10 would normalise to
    // 0.4.
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue ((float)(result - 1)));
    week->beginChangeGesture();
    week->setValueNotifyingHost (normalised);
    week->endChangeGesture();
    // Needed even when the parameter already held this week: an installed week may be playing in
    // its place, and setting the same value again would not by itself say that the built-in one is
    // wanted.
    processor.useBuiltInWeek();
    updateWeekStatus();
}

SorvaneContent::FileDialog SorvaneContent::installWeekDialog (const juce::File& start)
{
    return { "Install a week of close approaches", start, "*.json",
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::canSelectMultipleItems };
}

void SorvaneContent::importDataset()
{
    auto start = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
    if (!start.isDirectory())
        start = platform::specialLocation (juce::File::userDocumentsDirectory);

    const auto dialog = installWeekDialog (start);
    // The dialog is still open when this method returns, so the picker is kept in a member, and
    // the SafePointer covers an editor that is closed before the user has chosen.
    fileChooser = std::make_unique<FilePicker> (dialog.title, dialog.start, dialog.pattern);
    fileChooser->launchAsync (dialog.flags,
                              [safe = juce::Component::SafePointer<SorvaneContent> (this)] (const FilePicker& fc)
                              {
                                  if (safe != nullptr)
                                      safe->installWeekFiles (fc.getResults());
                              });
}

void SorvaneContent::installWeekFiles (const juce::Array<juce::File>& files)
{
    // Cancelling the dialog ends here, with the list, the status and the playing week untouched.
    if (files.isEmpty())
        return;

    // Every file goes through the sky data's own checks: one read, the size limit, a cleaned name, nothing written
    // outside the Datasets folder.
    const auto folder = datasetsFolder();
    juce::File lastInstalled;
    juce::StringArray failures;
    bool notAWeek = false;
    for (const auto& file : files)
    {
        juce::String error;
        const auto installed = ostvel::installDataset (folder, file, error, &notAWeek);
        // An empty File marks a failure, so lastInstalled keeps the latest success: of A, B and C
        // with C refused, B is the one that plays.
        if (installed != juce::File())
            lastInstalled = installed;
        else
            failures.add (file.getFileName() + " - " + error);
    }

    // Done before the message and the playback, so the list already holds the files that went in
    // even when others failed.
    rescanDatasets();

    if (!failures.isEmpty())
    {
        // With three files chosen and one refused, the title counts 2 of 3. notAWeek matters only
        // when a single file was chosen.
        const auto chosen = files.size();
        // A good week the disk would not take is no fault of the file: the title says what failed.
        const auto title = chosen != 1
                               ? countText (chosen - failures.size()) + " of " + countText (chosen) + " installed"
                           : notAWeek ? juce::String ("That file is not a week")
                                      : juce::String ("The week could not be saved.");
        desktop.showMessage (title, failures.joinIntoString ("\n\n"));

        // The week status says it too, until a week that went in plays.
        {
            const juce::ScopedLock lock (processor.liveWeekLock);
            // The status has room for one text, so it takes the last failure, while the message
            // above lists them all.
            processor.statusLine = failures[failures.size() - 1];
        }
        updateWeekStatus();
    }

    if (lastInstalled != juce::File())
        playInstalledWeek (lastInstalled);
}

void SorvaneContent::playInstalledWeek (const juce::File& file)
{
    // Checked at each play, since a file in the folder can change after it was installed or
    // listed. On an error the processor gets no week from here, only the status line.
    const auto check = ostvel::checkDatasetFile (file);
    if (check.error.isNotEmpty())
    {
        juce::String line;
        {
            const juce::ScopedLock lock (processor.liveWeekLock);
            processor.statusLine = check.error;
        }
        {
            const juce::ScopedLock lock (processor.liveWeekLock);
            line = processor.statusLine;
        }
        desktop.showMessage ("Could not play that week", line);
    }
    else
    {
        // The week played and saved with the project is the very text that passed the check: no second read.
        processor.installLiveWeek (check, file);
    }

    updateWeekStatus();
    repaint();
}

void SorvaneContent::rescanDatasets()
{
    std::vector<juce::File> found;
    const auto folder = datasetsFolder();
    // Without the folder the list ends up empty, and the menu then leaves out its INSTALLED
    // section.
    if (folder.isDirectory())
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
            if (!file.isHidden() && !file.getFileName().startsWithChar ('.'))
                found.push_back (file);

    // Natural order puts "Week 2" before "Week 10". The menu ids count positions in this sorted
    // list, so the order decides which file an id means.
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension()) < 0; });
    installedWeeks = std::move (found);
}
} // namespace sorvane
