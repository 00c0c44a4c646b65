#include "editor/FilePicker.h"

#include "editor/PlacesBrowser.h"
#include "editor/SkinnedAlert.h"
#include "editor/TextFieldFocus.h"
#include "platform/SafeWrite.h"

#include <cerrno>
#include <vector>
#include <sys/stat.h>

namespace sorvane
{
/** The open dialog: its filter, its browser and its window, as the framework's own dialog holds them, and the
    question it asks over itself. */
class FilePicker::Dialog : public std::enable_shared_from_this<Dialog>
{
    /** The framework's dialog box, closed by the window manager as by its Cancel button (the framework's box leaves
        that request unanswered); keys typed before the name's box had the keyboard go into it. */
    class Box : public juce::FileChooserDialogBox
    {
    public:
        Box (const juce::String& title, juce::FileBrowserComponent& browser, juce::Colour background)
            : juce::FileChooserDialogBox (title, {}, browser, false, background, nullptr), escape (*this)
        {
        }

        void userTriedToCloseWindow() override
        {
            if (onCloseRequest != nullptr)
                onCloseRequest();
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key == juce::KeyPress::escapeKey)
                return escape.closeBox();
            if (nameFocus != nullptr && nameFocus->passKey (key))
                return true;
            return juce::FileChooserDialogBox::keyPressed (key);
        }

        /** Escape heard in a part of the dialog that keeps the keys it is given (a text box). */
        void hearEscapeIn (juce::Component& part) { escape.hear (part); }

        std::function<void()> onCloseRequest;
        /** A dialog that saves opens with the keyboard in the name's box. */
        std::unique_ptr<TextFieldFocus> nameFocus;

    private:
        /** Escape closes the dialog as Cancel does wherever the keyboard is in it. The framework's Cancel answers
            Escape only when the key reaches the window; a text box (the name's, the folder path's) keeps it. So each
            part of the dialog that takes the keyboard is heard first, before the part itself sees the key. */
        class EscapeCloses final : private juce::KeyListener, private juce::FocusChangeListener
        {
        public:
            explicit EscapeCloses (Box& b) : box (b) { juce::Desktop::getInstance().addFocusChangeListener (this); }

            ~EscapeCloses() override
            {
                juce::Desktop::getInstance().removeFocusChangeListener (this);
                for (auto& part : heard)
                    if (auto* component = part.getComponent())
                        component->removeKeyListener (this);
            }

            void hear (juce::Component& part)
            {
                for (auto& already : heard)
                    if (already.getComponent() == &part)
                        return;
                part.addKeyListener (this);
                heard.emplace_back (&part);
            }

            bool closeBox()
            {
                if (box.onCloseRequest == nullptr)
                    return false;
                box.onCloseRequest();
                return true;
            }

        private:
            bool keyPressed (const juce::KeyPress& key, juce::Component*) override
            {
                return key == juce::KeyPress::escapeKey && closeBox();
            }

            void globalFocusChanged (juce::Component* focused) override
            {
                if (focused != nullptr && box.isParentOf (focused))
                    hear (*focused);
            }

            Box& box;
            std::vector<juce::Component::SafePointer<juce::Component>> heard;
        };

        EscapeCloses escape;
    };

public:
    Dialog (FilePicker& picker, int flags)
        : owner (picker),
          warnBeforeReplacing ((flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0
                               && (flags & juce::FileBrowserComponent::saveMode) != 0),
          savedExtension ((flags & juce::FileBrowserComponent::saveMode) != 0
                                  && (flags & juce::FileBrowserComponent::canSelectDirectories) == 0
                              ? kindExtension (picker.patterns)
                              : juce::String()),
          filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? picker.patterns : juce::String(),
                  (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
          browser (flags, picker.start, &filter),
          // The framework's box is never asked to warn: its question comes in its own alert, with its icon. This
          // dialog asks in the skin instead (okPressed).
          box (picker.title, browser, browser.findColour (juce::AlertWindow::backgroundColourId))
    {
        // The framework's buttons, in the order it adds them: the action ("Open", "Save"), "Cancel", "New Folder".
        juce::Array<juce::TextButton*> buttons;
        for (auto* child : box.getContentComponent()->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button);
        jassert (buttons.size() == 3);
        okButton = buttons[0];
        cancel = buttons[1];
        if (okButton != nullptr)
            okButton->onClick = [this] { okPressed(); };
        if (auto* newFolder = buttons[2])
            newFolder->onClick = [this] { askForFolderName(); };
        box.onCloseRequest = [this] { cancelled(); };
        if (auto* name = browser.nameBox())
            box.hearEscapeIn (*name);
        if ((flags & juce::FileBrowserComponent::saveMode) != 0 && browser.nameBox() != nullptr)
            box.nameFocus = std::make_unique<TextFieldFocus> (*browser.nameBox(),
                                                              TextFieldFocus::Selection::nameBeforeExtension);
    }

    ~Dialog()
    {
        closeQuestion();
        box.exitModalState (0);
    }

    void launch()
    {
        box.centreWithDefaultSize (nullptr);
        // The completion reaches the dialog only while it exists: a picker destroyed first closes it unanswered.
        box.enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weak = std::weak_ptr<Dialog> (shared_from_this())] (int result)
                                 {
                                     if (auto dialog = weak.lock())
                                         dialog->closed (result);
                                 }),
                             false);
        // A dialog that saves asks for a name: typing replaces the one offered, leaving its extension.
        if (box.nameFocus != nullptr)
            box.nameFocus->start();
    }

    juce::FileChooserDialogBox& window() noexcept { return box; }
    PlacesBrowser& places() noexcept { return browser; }
    SkinnedAlert* question() const noexcept { return asking.getComponent(); }

private:
    /** The action button (and Return, and a double click on a file): a file that is there is written over only once
        the user said so. */
    void okPressed()
    {
        const auto file = withKindExtension (browser.getSelectedFile (0));
        saving = file;
        if (! warnBeforeReplacing || ! file.exists())
        {
            box.exitModalState (1);
            return;
        }

        closeQuestion();
        asking = SkinnedAlert::ask (replaceTitle(), replaceQuestion (file), replaceButton(), cancelButton(),
                                    [weak = weak_from_this()] (bool replace)
                                    {
                                        if (auto dialog = weak.lock(); dialog != nullptr && replace)
                                            dialog->box.exitModalState (1);
                                    },
                                    &box);
    }

    /** "New Folder": its name asked in the skin, the folder made in the folder shown. */
    void askForFolderName()
    {
        const auto parent = browser.getRoot();
        if (! parent.isDirectory())
            return;

        closeQuestion();
        auto* window = new SkinnedAlert ("New folder", "The new folder is made in " + parent.getFullPathName() + ".",
                                         &box);
        window->addTextEditor ("name", {}, "Name");
        window->addButton ("Create", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (cancelButton(), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        asking = window;
        window->enterModalState (
            true,
            juce::ModalCallbackFunction::create (
                [weak = weak_from_this(), safe = juce::Component::SafePointer<SkinnedAlert> (window),
                 parent] (int result)
                {
                    auto dialog = weak.lock();
                    if (dialog == nullptr || safe == nullptr || result != 1)
                        return;
                    dialog->makeFolder (parent, safe->getTextEditorContents ("name"));
                }),
            true);
    }

    void makeFolder (const juce::File& parent, const juce::String& typed)
    {
        const auto name = juce::File::createLegalFileName (typed.trim());
        if (name.isEmpty())
            return;
        const auto folder = parent.getChildFile (name);
        if (! folder.isDirectory() && ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) != 0)
        {
            const auto error = errno;
            SkinnedAlert::show ("Could not make that folder",
                                notWrittenSentence ("The folder " + folder.getFullPathName() + " could not be made",
                                                    writeFaultSentence (error)));
        }
        browser.refresh();
    }

    /** The window manager's close: the Cancel button's own action, a question over the dialog taken away first. */
    void cancelled()
    {
        closeQuestion();
        if (cancel != nullptr && cancel->onClick != nullptr)
            cancel->onClick();
        else
            box.exitModalState (0);
    }

    void closeQuestion()
    {
        if (auto* open = asking.getComponent())
            open->exitModalState (0);
        asking = nullptr;
    }

    /** A file named without the extension of the dialog's kind, in a dialog that saves: that name with the extension
        added, as a desktop's save dialog adds it. A name that has it, a folder and an open dialog's file stay. */
    juce::File withKindExtension (const juce::File& file) const
    {
        if (savedExtension.isEmpty() || file == juce::File() || file.isDirectory()
            || file.getFileName().endsWithIgnoreCase (savedExtension))
            return file;
        return file.getSiblingFile (file.getFileName() + savedExtension);
    }

    /** The extension of the first pattern that names one ("*.json;*.pack" gives ".json"); empty for "*". */
    static juce::String kindExtension (const juce::String& patterns)
    {
        for (auto pattern : juce::StringArray::fromTokens (patterns, ";,", {}))
        {
            pattern = pattern.trim();
            if (pattern.startsWith ("*.") && pattern.length() > 2 && ! pattern.substring (1).containsAnyOf ("*?"))
                return pattern.substring (1);
        }
        return {};
    }

    void closed (int result)
    {
        closeQuestion();
        juce::Array<juce::File> chosen;
        if (result != 0 && savedExtension.isNotEmpty() && saving != juce::File())
            chosen.add (saving);
        else if (result != 0)
            for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
                chosen.add (browser.getSelectedFile (i));
        owner.finished (std::move (chosen));
    }

    FilePicker& owner;
    const bool warnBeforeReplacing;
    /** The extension a saved file's name is given when typed without it (".json"); empty when none is added. */
    const juce::String savedExtension;
    /** The file the action button chose to save, its extension added. */
    juce::File saving;
    juce::WildcardFileFilter filter;
    PlacesBrowser browser;
    Box box;
    juce::TextButton* okButton = nullptr;
    juce::TextButton* cancel = nullptr;
    juce::Component::SafePointer<SkinnedAlert> asking;
};

FilePicker::FilePicker (const juce::String& dialogTitle, const juce::File& startFolder, const juce::String& filePatterns)
    : title (dialogTitle),
      patterns (filePatterns.containsNonWhitespaceChars() ? filePatterns : juce::String ("*")),
      start (startFolder)
{
}

FilePicker::~FilePicker()
{
    onDone = nullptr;
}

void FilePicker::launchAsync (int flags, std::function<void (const FilePicker&)> done)
{
    // One dialog at a time, as with the framework's chooser.
    jassert (dialog == nullptr);
    onDone = std::move (done);
    results.clear();
    // A dialog that saves a file lists the files there of the patterns' kind, so that the user sees what a name would
    // replace and can pick one; without the flag the framework's browser lists only folders.
    if ((flags & juce::FileBrowserComponent::saveMode) != 0
        && (flags & juce::FileBrowserComponent::canSelectDirectories) == 0)
        flags |= juce::FileBrowserComponent::canSelectFiles;
    dialog = std::make_shared<Dialog> (*this, flags);
    dialog->launch();
}

void FilePicker::finished (juce::Array<juce::File> chosen)
{
    // The completion may release the last hold on this picker: nothing of it is touched after the call.
    auto done = std::exchange (onDone, nullptr);
    results = std::move (chosen);
    dialog.reset();
    if (done)
        done (*this);
}

juce::FileChooserDialogBox* FilePicker::dialogBox() const noexcept
{
    return dialog != nullptr ? &dialog->window() : nullptr;
}

PlacesBrowser* FilePicker::browser() const noexcept
{
    return dialog != nullptr ? &dialog->places() : nullptr;
}

SkinnedAlert* FilePicker::question() const noexcept
{
    return dialog != nullptr ? dialog->question() : nullptr;
}

juce::String FilePicker::replaceTitle()
{
    return "Replace that file?";
}

juce::String FilePicker::replaceQuestion (const juce::File& file)
{
    return "A file called " + file.getFileName() + " is already in " + file.getParentDirectory().getFullPathName()
           + ". Replacing it writes over what it holds now.";
}

juce::String FilePicker::replaceButton()
{
    return "Replace";
}

juce::String FilePicker::cancelButton()
{
    return "Cancel";
}
} // namespace sorvane
