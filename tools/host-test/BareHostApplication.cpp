#include "BareHostApplication.h"

#include <algorithm>
#include <string>

namespace torvikhost
{
BareHostApplication::BareHostApplication (BareHostCalls& callsToUse)
    : BareHostUnknown (Steinberg::Vst::IHostApplication_iid), calls (callsToUse)
{
}

Steinberg::tresult PLUGIN_API BareHostApplication::getName (Steinberg::Vst::String128 name)
{
    const auto held = calls.enter ("getName");
    const std::u16string text = u"TORVIK bare host";
    std::copy (text.begin(), text.end(), name);
    name[text.size()] = 0;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostApplication::createInstance (Steinberg::TUID, Steinberg::TUID, void** obj)
{
    const auto held = calls.enter ("createInstance");
    *obj = nullptr;
    return Steinberg::kNotImplemented;
}
} // namespace torvikhost
