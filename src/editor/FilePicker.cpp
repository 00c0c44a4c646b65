#include "editor/FilePicker.h"

#include "editor/PlacesBrowser.h"

namespace sorvane
{
/** The open dialog: its filter, its browser and its window, as the framework's own dialog holds them. */
class FilePicker::Dialog : public std::enable_shared_from_this<Dialog>
{
public:
    Dialog (FilePicker& picker, int flags)
        : owner (picker),
          filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? picker.patterns : juce::String(),
                  (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
          browser (flags, picker.start, &filter),
          box (picker.title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
               browser.findColour (juce::AlertWindow::backgroundColourId), nullptr)
    {
    }

    ~Dialog() { box.exitModalState (0); }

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
    }

    juce::FileChooserDialogBox& window() noexcept { return box; }
    PlacesBrowser& places() noexcept { return browser; }

private:
    void closed (int result)
    {
        juce::Array<juce::File> chosen;
        if (result != 0)
            for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
                chosen.add (browser.getSelectedFile (i));
        owner.finished (std::move (chosen));
    }

    FilePicker& owner;
    juce::WildcardFileFilter filter;
    PlacesBrowser browser;
    juce::FileChooserDialogBox box;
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
} // namespace sorvane
