#pragma once

// The plug-in's module as the bare host loads it: the shared library in the bundle, its entry and its factory.

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

namespace torvikhost
{
/** dlopen()s the bundle's Linux library, calls ModuleEntry and GetPluginFactory, and finds the component's and the
    controller's classes. Lets go in the reverse order (ModuleExit, dlclose). Loaded once a process, as a host loads a
    module once for every instance. */
class BareHostModule
{
public:
    explicit BareHostModule (const std::string& bundlePath);
    ~BareHostModule();

    BareHostModule (const BareHostModule&) = delete;
    BareHostModule& operator= (const BareHostModule&) = delete;

    /** Empty when the module loaded and offers both classes, else a sentence saying what failed. */
    const std::string& error() const { return problem; }

    /** A new object of the component's (or the controller's) class, asked for as `iid`; null on failure. */
    void* makeComponent (const Steinberg::TUID iid);
    void* makeController (const Steinberg::TUID iid);

private:
    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    bool entered = false;
    Steinberg::TUID componentClass {}, controllerClass {};
    std::string problem;
};
} // namespace torvikhost
