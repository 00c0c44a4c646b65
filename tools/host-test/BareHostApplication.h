#pragma once

// The bare host as the plug-in's component and controller know it at initialize().

#include "BareHostCalls.h"
#include "BareHostUnknown.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

namespace torvikhost
{
/** IHostApplication: a name, and of the host's objects the messages (with their attribute lists) that the plug-in's
    component and controller send each other when the host connects them through proxies (BareHostConnection). */
class BareHostApplication : public BareHostUnknown<Steinberg::Vst::IHostApplication>
{
public:
    explicit BareHostApplication (BareHostCalls& callsToUse);

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

private:
    BareHostCalls& calls;
};
} // namespace torvikhost
