// A device that stops by itself (a JACK server that quits closes its client from a thread of its own) is closed and
// said once, and a device chosen afterwards plays; a device the user changes or turns off is not said to have
// stopped. Driven through a real device manager with a device type of the test's own, stopped as JACK stops it.

#include "editor/AudioDeviceWatch.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sorvane
{
namespace
{
using torvik::testing::pumpUntil;

/** A device that plays while started, and that its server can stop from a thread of its own. */
class ServerDevice final : public juce::AudioIODevice
{
public:
    explicit ServerDevice (const juce::String& name) : juce::AudioIODevice (name, "Server") {}
    ~ServerDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int size) override
    {
        bufferSize = size > 0 ? size : 512;
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr)
            return;
        newCallback->audioDeviceAboutToStart (this);
        const juce::ScopedLock hold (lock);
        callback = newCallback;
    }
    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::ScopedLock hold (lock);
            old = std::exchange (callback, nullptr);
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }
    bool isPlaying() override
    {
        const juce::ScopedLock hold (lock);
        return callback != nullptr;
    }

    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** One block, as the server's thread runs it; false when no one is there to play it. */
    bool playBlock()
    {
        juce::AudioBuffer<float> out (2, bufferSize);
        const juce::ScopedLock hold (lock);
        if (callback == nullptr)
            return false;
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, bufferSize, {});
        return true;
    }

    /** What the server's quitting does: the device closed on the server's thread. */
    void serverQuits()
    {
        std::thread ([this] { close(); }).join();
    }

private:
    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
    int bufferSize = 512;
};

class ServerType final : public juce::AudioIODeviceType
{
public:
    ServerType() : juce::AudioIODeviceType ("Server") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool inputs) const override
    {
        return inputs ? juce::StringArray() : juce::StringArray ({ "system", "other" });
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool inputs) const override
    {
        return inputs || device == nullptr ? -1 : getDeviceNames (false).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return getDeviceNames (false).contains (output) ? new ServerDevice (output) : nullptr;
    }
};

/** Counts the blocks that reach the manager's callbacks: the sound plays. */
struct BlockCounter final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    std::atomic<int> blocks { 0 };
};

class DeviceWatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        devices.addAudioDeviceType (std::make_unique<ServerType>());
        ASSERT_TRUE (devices.initialise (0, 2, nullptr, false).isEmpty());
        devices.addAudioCallback (&counter);
        ASSERT_NE (server(), nullptr);
        ASSERT_EQ (server()->getName(), "system");
    }
    void TearDown() override { devices.removeAudioCallback (&counter); }

    ServerDevice* server() { return dynamic_cast<ServerDevice*> (devices.getCurrentAudioDevice()); }

    /** Whether a block played now reaches the callbacks. */
    bool plays()
    {
        const auto before = counter.blocks.load();
        return server() != nullptr && server()->playBlock() && counter.blocks.load() == before + 1;
    }

    /** The message loop run for several of the watch's looks. */
    static void severalLooks() { juce::MessageManager::getInstance()->runDispatchLoopUntil (AudioDeviceWatch::lookEveryMs * 4); }

    juce::AudioDeviceManager devices;
    BlockCounter counter;
    juce::StringArray told;
    AudioDeviceWatch watch { devices, [this] (const juce::String& sentence) { told.add (sentence); } };
};

TEST_F (DeviceWatch, ADeviceWhoseServerQuitsIsSaidOnceAndADeviceChosenThenPlays)
{
    ASSERT_TRUE (plays());
    server()->serverQuits();

    // Said once, and closed: the silent device is no longer the current one.
    ASSERT_TRUE (pumpUntil ([this] { return ! told.isEmpty(); }));
    EXPECT_EQ (told, juce::StringArray (AudioDeviceWatch::stoppedSentence ("Server", "system")));
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
    severalLooks();
    EXPECT_EQ (told.size(), 1);

    // The same device chosen again in the settings opens afresh and plays.
    auto setup = devices.getAudioDeviceSetup();
    EXPECT_EQ (setup.outputDeviceName, "system");
    ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
    ASSERT_NE (server(), nullptr);
    EXPECT_TRUE (plays());

    // It can stop and be said again.
    server()->serverQuits();
    ASSERT_TRUE (pumpUntil ([this] { return told.size() == 2; }));
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
}

TEST_F (DeviceWatch, WhatTheUserChangesIsNotAStop)
{
    const struct
    {
        const char* what;
        std::function<void (juce::AudioDeviceManager&)> change;
        bool playsAfter;
    } cases[]{
        { "another device chosen",
          [] (juce::AudioDeviceManager& d)
          {
              auto s = d.getAudioDeviceSetup();
              s.outputDeviceName = "other";
              d.setAudioDeviceSetup (s, true);
          },
          true },
        { "another buffer size",
          [] (juce::AudioDeviceManager& d)
          {
              auto s = d.getAudioDeviceSetup();
              s.bufferSize = 256;
              d.setAudioDeviceSetup (s, true);
          },
          true },
        { "the device restarted", [] (juce::AudioDeviceManager& d) { d.restartLastAudioDevice(); }, true },
        { "no device chosen",
          [] (juce::AudioDeviceManager& d)
          {
              auto s = d.getAudioDeviceSetup();
              s.outputDeviceName = {};
              d.setAudioDeviceSetup (s, true);
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change (devices);
        severalLooks();
        EXPECT_TRUE (told.isEmpty());
        EXPECT_EQ (plays(), c.playsAfter);
        auto s = devices.getAudioDeviceSetup();
        s.outputDeviceName = "system";
        s.bufferSize = 512;
        ASSERT_TRUE (devices.setAudioDeviceSetup (s, true).isEmpty());
        ASSERT_TRUE (plays());
    }
}
} // namespace
} // namespace sorvane
