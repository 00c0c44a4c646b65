// The file a file dialog opens is the one named in its file box. The framework's browser puts the highlighted file's
// name back in the box whenever the box loses focus, as it does when the dialog's button is clicked: a name typed
// over a highlighted file was dropped for the highlighted one. The dialog is driven as a person drives it: the name
// typed into the box, Return pressed or not, then the focus leaves the box and the button is clicked, in that order.

#include "editor/FilePicker.h"
#include "editor/PlacesBrowser.h"
#include "support/PumpUntil.h"
#include "support/ScratchFolder.h"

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
