/*
 * Loads a VST3 bundle's library with dlopen, enters it, takes its factory and notes one class id
 * for the audio component and one for the controller. The constructor stops at the first step that
 * fails and leaves a sentence in `problem`; the two make methods create objects only while that is
 * empty. The destructor undoes whichever steps were reached, so a half-loaded module is let go of
 * too.
 */
#include "BareHostModule.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstring>

#include <dlfcn.h>

namespace torvikhost
{
BareHostModule::BareHostModule (const std::string& bundlePath)
{
    const auto path = bundlePath + "/Contents/x86_64-linux/TORVIK.so";
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, not in the middle
    // of a later call.
    library = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const auto* why = ::dlerror();
        problem = "The plug-in's library " + path + " could not be loaded: " + (why != nullptr ? why : "no reason given") + ".";
        return;
    }

    using Entry = bool (*) (void*);
    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    auto entry = reinterpret_cast<Entry> (::dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (::dlsym (library, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        problem = "The plug-in's library has no ModuleEntry or no GetPluginFactory.";
        return;
    }
    // ModuleExit is owed only once this has returned true, so the answer is kept for the
    // destructor.
    entered = entry (library);
    if (! entered)
    {
        problem = "The plug-in's ModuleEntry failed.";
        return;
    }
    factory = getFactory();
    if (factory == nullptr)
    {
        problem = "The plug-in's GetPluginFactory gave no factory.";
        return;
    }

    bool haveComponent = false, haveController = false;
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info {};
        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
            continue;
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            // Class ids are raw bytes that may hold zeros, so they are copied whole, not as
            // strings. A later class of the same category replaces an earlier one.
            std::memcpy (componentClass, info.cid, sizeof (Steinberg::TUID));
            haveComponent = true;
        }
        else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
        {
            std::memcpy (controllerClass, info.cid, sizeof (Steinberg::TUID));
            haveController = true;
        }
    }
    if (! haveComponent || ! haveController)
        problem = "The plug-in's factory offers no audio component class or no controller class.";
}

BareHostModule::~BareHostModule()
{
    // The factory's code lives in the library, so its release comes before ModuleExit, and both
    // before dlclose.
    if (factory != nullptr)
        factory->release();
    if (entered)
        if (auto exit = reinterpret_cast<bool (*)()> (::dlsym (library, "ModuleExit")))
            exit();
    if (library != nullptr)
        ::dlclose (library);
}

void* BareHostModule::makeComponent (const Steinberg::TUID iid)
{
    void* made = nullptr;
    // An empty `problem` also means that `factory` is not null.
    if (problem.empty())
        factory->createInstance (reinterpret_cast<const char*> (componentClass), reinterpret_cast<const char*> (iid), &made);
    return made;
}

void* BareHostModule::makeController (const Steinberg::TUID iid)
{
    void* made = nullptr;
    if (problem.empty())
        factory->createInstance (reinterpret_cast<const char*> (controllerClass), reinterpret_cast<const char*> (iid), &made);
    return made;
}
} // namespace torvikhost
