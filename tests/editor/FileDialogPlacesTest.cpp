// Every file dialog the editor opens shows its places at once, whatever the desktop's list of the user's folders
// (~/.config/user-dirs.dirs) is: the framework's browser read that list whole and unguarded, so a named pipe there
// held the first dialog for good and a link to a device filled the memory. A list that could hang runs in a child
// process the parent watches: a hang fails the test at the child's time limit instead of holding the suite.

#include "EditorFixture.h"
#include "editor/FilePicker.h"
#include "editor/PlacesBrowser.h"
#include "editor/SorvaneContent.h"
#include "support/HostileFiles.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace sorvane
{
namespace
{
using torvik::testing::EditorFixture;

juce::File dialogsUserDirs()
{
    return juce::File ("~/.config/user-dirs.dirs");
}

juce::File dialogsHome()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** The text of each item of the browser's drop-down list of places, in order ("" for a separator). */
juce::StringArray placesShown (PlacesBrowser& browser)
{
    juce::StringArray shown;
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            for (int i = 0; i < box->getNumItems(); ++i)
                shown.add (box->getItemText (i));
    return shown;
}

/** Opens every file dialog of the editor in turn and checks that each is up, modal, with its places, then closes it.
    desktop: the desktop folder the places must name. */
void openEveryDialog (const juce::File& desktop)
{
    EditorFixture f;
    auto& content = f.open (1.0);

    const struct
    {
        const char* title;
        std::function<FilePicker*()> open;
    } dialogs[]{
        {"Install a week of close approaches",
         [&]
         {
             content.importDataset();
             return content.fileChooser.get();
         }},
        {"Load a Scala tuning",
         [&]
         {
             content.chooseScalaFile();
             return content.fileChooser.get();
         }},
        {"Export patch",
         [&]
         {
             content.handleFileMenu (1);
             return content.fileChooser.get();
         }},
        {"Import a patch or a pack",
         [&]
         {
             content.handleFileMenu (2);
             return content.fileChooser.get();
         }},
        // The pack's dialog follows the manifest's, which the menu item opens first.
        {"Export your patches as a pack",
         [&]
         {
             content.desktop.openFileDialog (
                 SorvaneContent::exportPackDialog ("Pack", SorvaneContent::documentsFolder()),
                 [] (const juce::File&) {});
             return content.fileChooser.get();
         }},
        {"A sung note",
         [&]
         {
             content.chooseTakeFile();
             return content.takeChooser.get();
         }},
    };

    for (const auto& dialog : dialogs)
    {
        SCOPED_TRACE (dialog.title);
        auto* picker = dialog.open();
        ASSERT_NE (picker, nullptr);
        auto* box = picker->dialogBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), dialog.title);
        EXPECT_TRUE (box->isCurrentlyModal());
        EXPECT_TRUE (box->isVisible());

        juce::StringArray names, paths;
        picker->browser()->getRoots (names, paths);
        EXPECT_EQ (names, juce::StringArray ({"/", "Home folder", "Desktop"}));
        EXPECT_EQ (paths, juce::StringArray ("/", dialogsHome().getFullPathName(), desktop.getFullPathName()));
        // The drop-down list shows those places (and the folder the dialog started in, once it is opened).
        const auto shown = placesShown (*picker->browser());
        ASSERT_GE (shown.size(), 3);
        EXPECT_EQ (juce::StringArray (shown.begin(), 3), names);

        // Cancelled: the completion runs with nothing chosen and the dialog is gone. The completion comes through the
        // message queue after the modal state ends; until it has run, the dialog and the completion's hold on its
        // picker are still there.
        box->exitModalState (0);
        torvik::testing::pumpUntil (
            [&] { return juce::Component::getCurrentlyModalComponent() == nullptr && picker->dialogBox() == nullptr; });
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (picker->dialogBox(), nullptr);
    }
}

class FileDialogPlaces : public ::testing::Test
{
protected:
    void TearDown() override
    {
        hostile::releasePipeReader (dialogsUserDirs());
        dialogsUserDirs().deleteRecursively();
        dialogsHome().getChildFile ("Desk").deleteRecursively();
    }
};

TEST (FileDialogPlacesChild, OpensEveryDialogOnTheListItsParentPlanted)
{
    if (!torvik::testing::childTask().has_value())
        GTEST_SKIP() << "runs only when a FileDialogPlaces test starts it";
    openEveryDialog (dialogsHome().getChildFile ("Desktop"));
}

TEST_F (FileDialogPlaces, ADesktopNamedInTheListIsAPlaceOfEveryDialog)
{
    ASSERT_TRUE (dialogsHome().getChildFile ("Desk").createDirectory());
    ASSERT_TRUE (dialogsUserDirs().getParentDirectory().createDirectory());
    ASSERT_TRUE (dialogsUserDirs().replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"));
    openEveryDialog (dialogsHome().getChildFile ("Desk"));
}

TEST_F (FileDialogPlaces, EveryDialogOpensAtOnceWhateverTheListIs)
{
    const struct
    {
        const char* name;
        std::function<void()> plant;
    } lists[]{
        {"a named pipe", [] { hostile::plant (dialogsUserDirs(), hostile::Hostile::namedPipe); }},
        {"a link to /dev/zero", [] { hostile::plant (dialogsUserDirs(), hostile::Hostile::zeroLink); }},
        {"a link to /dev/urandom",
         []
         {
             dialogsUserDirs().deleteRecursively();
             ASSERT_EQ (::symlink ("/dev/urandom", dialogsUserDirs().getFullPathName().toRawUTF8()), 0);
         }},
        {"a sparse file of 4 GiB", [] { hostile::plant (dialogsUserDirs(), hostile::Hostile::overLimit); }},
    };

    for (const auto& list : lists)
    {
        SCOPED_TRACE (list.name);
        list.plant();
        torvik::testing::TestChild child{"FileDialogPlacesChild.OpensEveryDialogOnTheListItsParentPlanted", list.name};
        // An editor and six dialogs take a few seconds; a dialog held by the list would hold the child for ever.
        child.timeoutSeconds = 120;
        // The memory a dialog may take while it opens: far more than it needs, far less than a device's endless
        // bytes would grow to.
        if (torvik::testing::addressSpaceCanBeLimited())
            child.limits.addressSpaceLimit = (rlim_t)8 << 30;
        const auto outcome = torvik::testing::runTestInChild (child);
        EXPECT_TRUE (outcome.passed) << outcome.failure;
        EXPECT_FALSE (outcome.timedOut);
        TearDown();
    }
}
} // namespace
} // namespace sorvane
