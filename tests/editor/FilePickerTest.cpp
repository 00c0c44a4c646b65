// The file a file dialog opens is the one named in its file box. The framework's browser puts the highlighted file's
// name back in the box whenever the box loses focus, as it does when the dialog's button is clicked: a name typed
// over a highlighted file was dropped for the highlighted one. The dialog is driven as a person drives it: the name
// typed into the box, Return pressed or not, then the focus leaves the box and the button is clicked, in that order.

#include "editor/FilePicker.h"
#include "editor/KeyboardReturn.h"
#include "editor/PlacesBrowser.h"
#include "editor/SkinnedAlert.h"
#include "editor/SorvaneContent.h"
#include "support/KeyboardHome.h"
#include "support/PumpUntil.h"
#include "support/ScratchFolder.h"
#include "support/TypeKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace sorvane
{
namespace
{
using torvik::testing::pumpUntil;

template <typename Kind>
Kind* findChild (juce::Component& parent, std::function<bool (Kind&)> wanted)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* kind = dynamic_cast<Kind*> (child); kind != nullptr && wanted (*kind))
            return kind;
        if (auto* found = findChild<Kind> (*child, wanted))
            return found;
    }
    return nullptr;
}

class FilePickerNamedFile : public ::testing::Test
{
protected:
    void TearDown() override { scratch.deleteRecursively(); }

    juce::File scratch = torvik::testing::freshScratchFolder ("torvik-file-picker");
    juce::File folder = scratch.getChildFile ("states"), other = scratch.getChildFile ("elsewhere");
};

TEST_F (FilePickerNamedFile, TheFileNamedInTheBoxIsTheFileOpenedWhateverIsHighlighted)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (other.createDirectory());
    for (const auto& file : { folder.getChildFile ("a.state"), folder.getChildFile ("b.state"),
                              other.getChildFile ("c.state") })
        ASSERT_TRUE (file.replaceWithText ("state"));

    const struct
    {
        const char* what;
        juce::String typed;
        bool returnPressed;
        juce::File opened;
        /** The file highlighted once the name is typed, when the list can know it at once. */
        std::optional<juce::File> highlighted;
    } cases[]{
        { "a name in the folder shown", "b.state", false, folder.getChildFile ("b.state"), folder.getChildFile ("b.state") },
        { "a name in the folder shown, then Return", "b.state", true, folder.getChildFile ("b.state"), {} },
        { "a full path in the folder shown", folder.getChildFile ("b.state").getFullPathName(), false,
          folder.getChildFile ("b.state"), juce::File() },
        { "a full path in the folder shown, then Return", folder.getChildFile ("b.state").getFullPathName(), true,
          folder.getChildFile ("b.state"), folder.getChildFile ("b.state") },
        { "a full path in another folder", other.getChildFile ("c.state").getFullPathName(), false,
          other.getChildFile ("c.state"), juce::File() },
        { "a full path in another folder, then Return", other.getChildFile ("c.state").getFullPathName(), true,
          other.getChildFile ("c.state"), {} },
        { "a name of no file in the folder shown", "missing.state", false, juce::File(), juce::File() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FilePicker picker ("Load a saved state", folder.getChildFile ("a.state"), "*.state");
        auto done = false;
        picker.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                            [&done] (const FilePicker&) { done = true; });
        auto* browser = picker.browser();
        ASSERT_NE (browser, nullptr);
        // The dialog opens with the start file highlighted once its folder is read.
        ASSERT_TRUE (pumpUntil ([&] { return browser->getHighlightedFile() == folder.getChildFile ("a.state"); }));

        auto* box = findChild<juce::TextEditor> (*browser, [] (juce::TextEditor&) { return true; });
        auto* open = findChild<juce::TextButton> (*picker.dialogBox(),
                                                  [] (juce::TextButton& b) { return b.getButtonText() == "Open"; });
        ASSERT_NE (box, nullptr);
        ASSERT_NE (open, nullptr);
        box->grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&] { return box->hasKeyboardFocus (false); }));

        box->setText (c.typed, true);
        if (c.returnPressed)
        {
            // Return opens a file's name at once, and moves the list to a path's folder, leaving the file's name.
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (pumpUntil ([&] { return done || box->getText() != c.typed; }));
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        // Return on a file's name opens it at once; otherwise the button is clicked, which takes the focus from the
        // box first.
        if (! done)
        {
            if (c.highlighted.has_value())
            {
                pumpUntil ([&] { return browser->getHighlightedFile() == *c.highlighted; });
                EXPECT_EQ (browser->getHighlightedFile().getFullPathName(), c.highlighted->getFullPathName());
            }
            box->giveAwayKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_EQ (box->getText(), c.returnPressed ? c.opened.getFileName() : c.typed);
            EXPECT_EQ (open->isEnabled(), c.opened != juce::File());
            if (open->isEnabled())
                open->triggerClick();
            else
                picker.dialogBox()->exitModalState (0);
        }
        ASSERT_TRUE (pumpUntil ([&] { return done; }));
        EXPECT_EQ (picker.getResult().getFullPathName(), c.opened.getFullPathName());
    }
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
/** The topmost modal window, when it is a dialog (a question asked over the file dialog). */
juce::AlertWindow* questionOnTop()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

/** Clicks the button of that text in the window; false when it has none. */
bool clickButton (juce::Component& window, const juce::String& text)
{
    auto* button =
        findChild<juce::TextButton> (window, [&text] (juce::TextButton& b) { return b.getButtonText() == text; });
    if (button != nullptr)
        button->triggerClick();
    return button != nullptr;
}

bool noDialogOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

/** A file dialog that saves, started on a file that is already there, and the places it is driven through. The
    keyboard reaches a dialog only while its window has the window system's focus: a desktop suite, each test on a
    virtual screen of its own, where no other test's window takes the focus away. */
class FilePickerAsks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (kept.replaceWithText ("kept as it was"));
    }

    void TearDown() override
    {
        picker.reset();
        pumpUntil ([] { return noDialogOpen(); });
        scratch.deleteRecursively();
    }

    /** Opens the dialog with these flags and waits until it shows the start file. */
    void open (int flags)
    {
        picker = std::make_unique<FilePicker> ("Export patch", kept, "*.json");
        picker->launchAsync (flags, [this] (const FilePicker& p) { chosen = p.getResults(); });
        ASSERT_TRUE (pumpUntil ([this] { return picker->dialogBox() != nullptr && picker->dialogBox()->isShowing(); }));
        // Its folder is read and the start file highlighted (which puts its name in the file box again).
        ASSERT_TRUE (pumpUntil ([this] { return picker->browser()->getHighlightedFile() == kept; }));
    }

    juce::TextButton* dialogButton (const juce::String& text) const
    {
        return findChild<juce::TextButton> (*picker->dialogBox(),
                                            [&text] (juce::TextButton& b) { return b.getButtonText() == text; });
    }

    /** Presses the dialog's Save button and waits for the question over it. */
    juce::AlertWindow* saveAndWaitForQuestion()
    {
        auto* save = dialogButton ("Save");
        if (save == nullptr)
            return nullptr;
        save->triggerClick();
        pumpUntil ([] { return questionOnTop() != nullptr && questionOnTop()->isShowing(); });
        return questionOnTop();
    }

    static constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    static constexpr int replaceFlags = saveFlags | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::File scratch = torvik::testing::freshScratchFolder ("torvik-file-picker-asks");
    juce::File folder = scratch.getChildFile ("patches"), kept = folder.getChildFile ("Iron Core Bass.json");
    std::unique_ptr<FilePicker> picker;
    std::optional<juce::Array<juce::File>> chosen;
};

TEST_F (FilePickerAsks, ReplacingAFileIsAskedInTheSkinAndOnlyReplaceChoosesIt)
{
    open (replaceFlags);

    // Each way of saying no leaves the dialog open with nothing chosen; it can be asked again.
    for (const auto* way : { "Cancel", "Escape", "the window's close" })
    {
        SCOPED_TRACE (way);
        auto* question = saveAndWaitForQuestion();
        ASSERT_NE (question, nullptr);
        EXPECT_NE (static_cast<juce::Component*> (question), static_cast<juce::Component*> (picker->dialogBox()));
        // The instrument's question, in its skin, never the framework's with its warning sign.
        EXPECT_EQ (question->getAlertType(), juce::MessageBoxIconType::NoIcon);
        auto* skinned = dynamic_cast<SkinnedAlert*> (question);
        ASSERT_NE (skinned, nullptr);
        EXPECT_EQ (skinned, picker->question());
        EXPECT_EQ (question->getName(), FilePicker::replaceTitle());
        EXPECT_EQ (skinned->messageText(), FilePicker::replaceQuestion (kept));
        EXPECT_TRUE (skinned->messageText().contains (kept.getFileName()));
        EXPECT_TRUE (skinned->messageText().contains (folder.getFullPathName()));

        if (juce::String (way) == "Cancel")
            ASSERT_TRUE (clickButton (*question, "Cancel"));
        else if (juce::String (way) == "Escape")
            static_cast<juce::Component*> (question)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            question->getPeer()->handleUserClosingWindow();
        ASSERT_TRUE (pumpUntil ([question] { return questionOnTop() != question; }));
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getModalComponent (0),
                   static_cast<juce::Component*> (picker->dialogBox()));
        EXPECT_FALSE (chosen.has_value());
        EXPECT_NE (picker->dialogBox(), nullptr);
    }

    auto* question = saveAndWaitForQuestion();
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (clickButton (*question, "Replace"));
    ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
    ASSERT_EQ (chosen->size(), 1);
    EXPECT_EQ ((*chosen)[0], kept);
}

TEST_F (FilePickerAsks, NothingIsAskedOfANewFileOrWithoutTheWarning)
{
    for (const auto& [flags, name] : { std::pair { replaceFlags, "A new name.json" }, std::pair { saveFlags, "" } })
    {
        SCOPED_TRACE (name);
        open (flags);
        if (juce::String (name).isNotEmpty())
        {
            auto* box = findChild<juce::TextEditor> (*picker->browser(), [] (juce::TextEditor&) { return true; });
            ASSERT_NE (box, nullptr);
            box->setText (name, true);
        }
        ASSERT_TRUE (clickButton (*picker->dialogBox(), "Save"));
        ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
        ASSERT_EQ (chosen->size(), 1);
        EXPECT_EQ ((*chosen)[0], juce::String (name).isEmpty() ? kept : folder.getChildFile (name));
        chosen.reset();
    }
}

TEST_F (FilePickerAsks, TheWindowManagersCloseIsTheCancelButton)
{
    const struct
    {
        const char* what;
        int flags;
        bool questionOpen;
    } cases[]{
        { "an open dialog", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, false },
        { "a save dialog", saveFlags, false },
        { "a save dialog asking whether to replace", replaceFlags, true },
    };

    torvik::testing::KeyboardHome window;
    const KeyboardReturn keys (window.home);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window.home.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&window] { return window.home.hasKeyboardFocus (false); }));
        open (c.flags);
        if (c.questionOpen)
            ASSERT_NE (saveAndWaitForQuestion(), nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return juce::ModalComponentManager::getInstance()->getModalComponent (0)
                                                    ->hasKeyboardFocus (true); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the desktop tells of the change

        // What the window manager's WM_DELETE_WINDOW reaches: the dialog ends as Cancel ends it, with nothing chosen,
        // the question over it gone too, and the keys back home.
        picker->dialogBox()->getPeer()->handleUserClosingWindow();
        ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
        EXPECT_TRUE (chosen->isEmpty());
        EXPECT_EQ (picker->dialogBox(), nullptr);
        EXPECT_TRUE (pumpUntil ([] { return noDialogOpen(); }));
        EXPECT_TRUE (pumpUntil ([&window] { return window.home.hasKeyboardFocus (false); }));
        chosen.reset();
    }
}

// "New folder" asks for the name in the skin, and opens with the keyboard in its field: a name typed at once, then
// Return, makes the folder as Create does; the window manager's close makes none.
TEST_F (FilePickerAsks, ANewFolderIsNamedInTheSkin)
{
    enum class Way
    {
        closedByWindowManager,
        created,
        typedWithoutAClick
    };
    for (const auto way : { Way::closedByWindowManager, Way::created, Way::typedWithoutAClick })
    {
        SCOPED_TRACE (way == Way::closedByWindowManager ? "closed by the window manager"
                      : way == Way::created             ? "created"
                                                        : "typed without a click, then Return");
        folder.getChildFile ("Mixes").deleteRecursively();
        open (replaceFlags);
        auto* newFolder = dialogButton ("New Folder");
        ASSERT_NE (newFolder, nullptr);
        newFolder->triggerClick();
        ASSERT_TRUE (pumpUntil ([] { return questionOnTop() != nullptr && questionOnTop()->isShowing(); }));
        auto* asked = dynamic_cast<SkinnedAlert*> (questionOnTop());
        ASSERT_NE (asked, nullptr);
        auto* field = asked->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        if (way == Way::typedWithoutAClick)
        {
            ASSERT_TRUE (pumpUntil ([field] { return field->hasKeyboardFocus (false); }));
            torvik::testing::typeThrough (*asked->getPeer(), "Mixes");
        }
        else
        {
            field->setText ("Mixes", false);
            if (way == Way::closedByWindowManager)
                asked->getPeer()->handleUserClosingWindow();
            else
                ASSERT_TRUE (clickButton (*asked, "Create"));
        }
        ASSERT_TRUE (pumpUntil ([asked] { return questionOnTop() != asked; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (folder.getChildFile ("Mixes").isDirectory(), way != Way::closedByWindowManager);
        picker->dialogBox()->getPeer()->handleUserClosingWindow();
        ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
        chosen.reset();
    }
}

// The export dialogs list the files of the kind they write beside the folders, and no others, so that the musician
// sees what is there and can pick a name to replace: a click on a file puts its name in the name's box, and saving
// over it asks the skinned question. The dialog opens with the keyboard in the name's box, the name before ".json"
// selected, so a name typed at once keeps the extension.
TEST_F (FilePickerAsks, TheExportDialogsListTheirFilesAndPickingOneAsksBeforeReplacing)
{
    const auto glass = folder.getChildFile ("Glass.json");
    ASSERT_TRUE (glass.replaceWithText ("{}"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a patch"));
    ASSERT_TRUE (folder.getChildFile ("Older").createDirectory());

    const struct
    {
        const char* what;
        SorvaneContent::FileDialog dialog;
        bool typed;
    } cases[]{
        { "Export this patch, a name typed", SorvaneContent::exportPatchDialog ("Iron Core Bass", folder), true },
        { "Export this patch, a file clicked", SorvaneContent::exportPatchDialog ("Iron Core Bass", folder), false },
        { "Export your patches as a pack, a file clicked",
          SorvaneContent::exportPackDialog ("Iron Core Bass", folder), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        picker = std::make_unique<FilePicker> (c.dialog.title, c.dialog.start, c.dialog.pattern);
        picker->launchAsync (c.dialog.flags, [this] (const FilePicker& p) { chosen = p.getResults(); });
        ASSERT_NE (picker->browser(), nullptr);
        auto* list =
            findChild<juce::FileListComponent> (*picker->browser(), [] (juce::FileListComponent&) { return true; });
        ASSERT_NE (list, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return picker->browser()->getHighlightedFile() == kept; }));
        auto& contents = list->directoryContentsList;
        ASSERT_TRUE (pumpUntil ([&contents] { return ! contents.isStillLoading(); }));
        juce::StringArray listed;
        for (int i = 0; i < contents.getNumFiles(); ++i)
            listed.add (contents.getFile (i).getFileName());
        listed.sort (true);
        EXPECT_EQ (listed, juce::StringArray ({ "Glass.json", "Iron Core Bass.json", "Older" }));

        auto* name = picker->browser()->nameBox();
        ASSERT_NE (name, nullptr);
        ASSERT_TRUE (pumpUntil ([name] { return name->hasKeyboardFocus (false); }));
        EXPECT_EQ (name->getText(), kept.getFileName());
        EXPECT_EQ (name->getHighlightedRegion(), juce::Range<int> (0, kept.getFileNameWithoutExtension().length()));

        if (c.typed)
        {
            torvik::testing::typeThrough (*picker->dialogBox()->getPeer(), "Glass");
        }
        else
        {
            // What a click on the file's row does.
            for (int i = 0; i < contents.getNumFiles(); ++i)
                if (contents.getFile (i) == glass)
                    list->selectRow (i);
            EXPECT_EQ (name->getText(), "Glass.json");
            ASSERT_TRUE (clickButton (*picker->dialogBox(), "Save"));
        }

        ASSERT_TRUE (pumpUntil ([] { return questionOnTop() != nullptr && questionOnTop()->isShowing(); }));
        auto* question = dynamic_cast<SkinnedAlert*> (questionOnTop());
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), FilePicker::replaceTitle());
        EXPECT_EQ (question->messageText(), FilePicker::replaceQuestion (glass));
        ASSERT_TRUE (clickButton (*question, FilePicker::replaceButton()));
        ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
        ASSERT_EQ (chosen->size(), 1);
        EXPECT_EQ ((*chosen)[0], glass);
        chosen.reset();
    }
}

// A name typed in an export dialog without ".json" is given it before the dialog looks for a file to replace, as a
// desktop's save dialog does: the question is asked when that file is there, and the file written is one the import
// dialog lists. A name that ends in the extension keeps it once.
TEST_F (FilePickerAsks, ATypedNameGetsItsKindsExtensionBeforeReplacingIsAsked)
{
    const struct
    {
        const char* typed;
        const char* saved;
        bool asked, returnKey;
    } cases[]{
        { "Dusk", "Dusk.json", false, false },
        { "Dusk", "Dusk.json", false, true },
        { "Dusk.json", "Dusk.json", false, false },
        { "Dusk.JSON", "Dusk.JSON", false, false },
        { "Dusk.v2", "Dusk.v2.json", false, true },
        { "Iron Core Bass", "Iron Core Bass.json", true, false },
        { "Iron Core Bass", "Iron Core Bass.json", true, true },
        { "Iron Core Bass.json", "Iron Core Bass.json", true, false },
    };

    const auto import = SorvaneContent::importDialog (folder);
    const juce::WildcardFileFilter importable (import.pattern, {}, {});
    for (const auto& dialog : { SorvaneContent::exportPatchDialog ("Iron Core Bass", folder),
                                SorvaneContent::exportPackDialog ("Iron Core Bass", folder) })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (dialog.title + ": " + c.typed + (c.returnKey ? ", then Return" : ", then Save"));
            picker = std::make_unique<FilePicker> (dialog.title, dialog.start, dialog.pattern);
            picker->launchAsync (dialog.flags, [this] (const FilePicker& p) { chosen = p.getResults(); });
            ASSERT_NE (picker->browser(), nullptr);
            ASSERT_TRUE (pumpUntil ([this] { return picker->browser()->getHighlightedFile() == kept; }));
            auto* name = picker->browser()->nameBox();
            ASSERT_NE (name, nullptr);
            ASSERT_TRUE (pumpUntil ([name] { return name->hasKeyboardFocus (false); }));
            name->selectAll();
            torvik::testing::typeThrough (*picker->dialogBox()->getPeer(), c.typed, c.returnKey);
            if (! c.returnKey)
                ASSERT_TRUE (clickButton (*picker->dialogBox(), "Save"));

            if (c.asked)
            {
                ASSERT_TRUE (pumpUntil ([] { return questionOnTop() != nullptr && questionOnTop()->isShowing(); }));
                auto* question = dynamic_cast<SkinnedAlert*> (questionOnTop());
                ASSERT_NE (question, nullptr);
                EXPECT_EQ (question->messageText(), FilePicker::replaceQuestion (kept));
                ASSERT_TRUE (clickButton (*question, FilePicker::replaceButton()));
            }
            ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
            EXPECT_EQ (picker->question(), nullptr);
            ASSERT_EQ (chosen->size(), 1);
            const auto file = (*chosen)[0];
            EXPECT_EQ (file.getFullPathName(), folder.getChildFile (c.saved).getFullPathName());
            EXPECT_TRUE (importable.isFileSuitable (file));
            EXPECT_EQ (kept.loadFileAsString(), "kept as it was");
            chosen.reset();
            picker.reset();
        }
}

// Escape closes a file dialog as Cancel does wherever the keyboard is in it: in the name's box after a click there
// (the framework's text box keeps the key it is given), in the folder's path while it is typed, in the file list.
// The key goes where the window system sends it, to the part holding the keyboard. Nothing is chosen, nothing written.
TEST_F (FilePickerAsks, EscapeClosesTheDialogWhereverTheKeyboardIs)
{
    enum class Where
    {
        nameBox,
        pathBeingTyped,
        fileList
    };
    const struct
    {
        const char* what;
        SorvaneContent::FileDialog dialog;
    } dialogs[]{
        { "Export this patch", SorvaneContent::exportPatchDialog ("Iron Core Bass", folder) },
        { "Export your patches as a pack", SorvaneContent::exportPackDialog ("Iron Core Bass", folder) },
        { "Import a patch or a pack", SorvaneContent::importDialog (folder) },
        { "Install a week", SorvaneContent::installWeekDialog (folder) },
    };

    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    for (const auto& d : dialogs)
        for (const auto where : { Where::nameBox, Where::pathBeingTyped, Where::fileList })
        {
            SCOPED_TRACE (juce::String (d.what) + (where == Where::nameBox          ? ", the name's box clicked"
                                                   : where == Where::pathBeingTyped ? ", the folder's path typed"
                                                                                    : ", the file list"));
            picker = std::make_unique<FilePicker> (d.dialog.title, d.dialog.start, d.dialog.pattern);
            picker->launchAsync (d.dialog.flags, [this] (const FilePicker& p) { chosen = p.getResults(); });
            ASSERT_TRUE (pumpUntil ([this] { return picker->dialogBox() != nullptr && picker->dialogBox()->isShowing(); }));
            auto& browser = *picker->browser();

            juce::Component* part = nullptr;
            if (where == Where::nameBox)
            {
                part = browser.nameBox();
            }
            else if (where == Where::fileList)
            {
                part = findChild<juce::FileListComponent> (browser, [] (juce::FileListComponent&) { return true; });
            }
            else if (auto* path = findChild<juce::ComboBox> (browser, [] (juce::ComboBox& b) { return b.isTextEditable(); }))
            {
                path->showEditor();
                part = findChild<juce::TextEditor> (*path, [] (juce::TextEditor&) { return true; });
            }
            ASSERT_NE (part, nullptr);
            // What a click in it does.
            part->grabKeyboardFocus();
            ASSERT_TRUE (pumpUntil ([part] { return part->hasKeyboardFocus (false); }));
            if (where != Where::fileList)
                ASSERT_NE (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the desktop tells of the change

            picker->dialogBox()->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_TRUE (pumpUntil ([this] { return chosen.has_value(); }));
            EXPECT_TRUE (chosen->isEmpty());
            EXPECT_TRUE (pumpUntil ([] { return noDialogOpen(); }));
            EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true), before);
            EXPECT_EQ (kept.loadFileAsString(), "kept as it was");
            chosen.reset();
            picker.reset();
        }
}
} // namespace
} // namespace sorvane
