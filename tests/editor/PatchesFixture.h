#pragma once

#include "editor/EditorFixture.h"
#include "patches/Favourites.h"
#include "patches/UserPatches.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace torvik::testing
{
/** Points HOME (and with it the product folder, the presets folder and Documents) at a folder of its own for its
    lifetime; the starred keys read from the old home are put aside and restored. */
struct ScopedHome
{
    explicit ScopedHome (const juce::File& newHome) : home (newHome)
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        savedStars = sorvane::UserPatches::favourites();
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        sorvane::UserPatches::favourites() = sorvane::readFavouritesFile (sorvane::UserPatches::favouritesFile());
    }

    ~ScopedHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        sorvane::UserPatches::favourites() = savedStars;
        home.deleteRecursively();
    }

    juce::File home;
    juce::String previous;
    std::set<juce::String> savedStars;
};

/** An editor on a processor whose user has no patches and no stars, with the desktop's dialogs, message boxes,
    browser and folder view replaced by recorders. */
class PatchesTest : public ContentTest
{
protected:
    struct Message
    {
        juce::String title, text;
    };

    std::vector<Message> messages;
    std::vector<sorvane::SorvaneContent::FileDialog> dialogs;
    std::function<void (const juce::File&)> chosen;
    std::vector<mirrow::presets::Manifest> manifestDefaults;
    std::function<void (mirrow::presets::Manifest)> manifestNext;
    juce::StringArray addresses;
    std::vector<juce::File> revealed;

    void SetUp() override
    {
        torvik::testing::ScopedCleanPresets::clear();
        sorvane::UserPatches::favourites().clear();
        processor.browserCategory = {};
        rescan();
        record (content);
    }

    void TearDown() override
    {
        torvik::testing::ScopedCleanPresets::clear();
        sorvane::UserPatches::favourites().clear();
        processor.browserCategory = {};
    }

    /** Replaces an editor's desktop calls by this test's recorders. */
    void record (sorvane::SorvaneContent& target)
    {
        target.desktop.showMessage = [this] (const juce::String& title, const juce::String& text) {
            messages.push_back ({title, text});
        };
        target.desktop.openFileDialog =
            [this] (const sorvane::SorvaneContent::FileDialog& dialog, std::function<void (const juce::File&)> onChosen)
        {
            dialogs.push_back (dialog);
            chosen = std::move (onChosen);
        };
        target.desktop.askForManifest =
            [this] (const mirrow::presets::Manifest& defaults, std::function<void (mirrow::presets::Manifest)> onNext)
        {
            manifestDefaults.push_back (defaults);
            manifestNext = std::move (onNext);
        };
        target.desktop.openAddress = [this] (const juce::String& address) { addresses.add (address); };
        target.desktop.revealFolder = [this] (const juce::File& folder) { revealed.push_back (folder); };
    }

    /** Rescans the presets folder and rebuilds the lists, as after a change on disk. */
    void rescan()
    {
        processor.refreshLibrary();
        content.refreshPatchLists();
    }

    /** Saves the current sound as a user preset through the library (not the editor) under name. */
    juce::File savePreset (const juce::String& name)
    {
        EXPECT_TRUE (sorvane::UserPatches::savePreset (name, processor.parameters));
        return sorvane::UserPatches::presetFile (name);
    }

    /** Every parameter's normalised value. */
    std::vector<float> values() const
    {
        std::vector<float> result;
        for (auto* parameter : processor.getParameters())
            result.push_back (parameter->getValue());
        return result;
    }

    /** The grid item of an id, or null. */
    const sorvane::PatchItem* gridItem (int id) const
    {
        for (const auto& item : content.patchGrid.items)
            if (item.id == id)
                return &item;
        return nullptr;
    }

    static juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
};
} // namespace torvik::testing
