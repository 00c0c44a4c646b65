/*
 * Plays the host's side of the VST3 interfaces for tests that check which calls reach the host, on
 * which thread and under what gate state. A call on a fake first goes through `note`, which logs
 * it and runs the test's `inside` hook, and then gets a fixed answer. `queryInterface` asks the
 * concrete fake's `find`, usually built on `answer`, and counts a reference on whatever that
 * returns. Counts are only kept, never acted on: the test or the fake that made an object owns it,
 * so its log can still be read after the last release. `inside` has to be set before the object is
 * shared between threads.
 */
#pragma once

// Objects of the host's as the plug-in's gated proxies and entry points meet them: each counts its references, notes
// every call that reaches it (whether the message gate was held, on which thread) and answers as a host would.

#include "boundary/MessageGate.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivstcontextmenu.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace torvik::testing
{
/** One call that reached a host's object. */
struct HostReach
{
    // The bare method name as the fake passes it to `note`; `reached` compares the whole text, so
    // a test must spell it the same.
    std::string what;
    bool gateHeld = false;
    std::thread::id thread;
};

/** What a host's object saw: its count, and every call that reached it, its counting included. */
class HostSide
{
public:
    virtual ~HostSide() = default;

    // Gate and thread are read on the calling thread. The lock is given up before the hook runs,
    // so a hook may call `seen` or `reached`, or call the object again; such a call is noted too
    // and runs the hook again, so the hook must end that recursion itself.
    void note (const std::string& what)
    {
        {
            const std::lock_guard<std::mutex> held (lock);
            reaches.push_back ({ what, sorvane::boundary::MessageGate::isHeldByThisThread(), std::this_thread::get_id() });
        }
        if (inside)
            inside (what);
    }

    // Returns a copy, so the caller can go through it without the lock while other threads add to
    // the log.
    std::vector<HostReach> seen() const
    {
        const std::lock_guard<std::mutex> held (lock);
        return reaches;
    }

    /** How many calls named `what` reached the object. */
    int reached (const std::string& what) const
    {
        // Counts entries of the log, including those made by the fake itself: one successful
        // `queryInterface` normally also adds one "addRef".
        int n = 0;
        for (const auto& r : seen())
            n += r.what == what ? 1 : 0;
        return n;
    }

    // A plug-in that gives back all it took leaves this at 1: a successful query makes it 2, the
    // matching release 1 again.
    std::atomic<int> count { 1 }; // the host's own reference
    /** Runs inside every call, on the calling thread (set before the object is shared). */
    std::function<void (const std::string&)> inside;

private:
    // Mutable so that the const `seen` can take it.
    mutable std::mutex lock;
    std::vector<HostReach> reaches;
};

/** A host's object implementing `Interfaces`; answers FUnknown, and what `find` answers. Never deletes itself. */
template <typename... Interfaces>
class HostFake : public Interfaces..., public HostSide
{
public:
    // `obj` must not be null: it is written in either case, with null when the interface is not
    // found.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override
    {
        note ("queryInterface");
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        // With several interfaces the object has several FUnknown bases, so a direct cast would be
        // ambiguous. Going through the first interface gives the same pointer every time, which
        // COM requires of FUnknown, as callers compare it to tell objects apart.
        auto* found = Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown_iid)
                          ? static_cast<Steinberg::FUnknown*> (static_cast<First*> (this))
                          : find (wanted);
        *obj = found;
        if (found == nullptr)
            return Steinberg::kNoInterface;
        // Called on the object found, which need not be this one: `FakePeer` may return its
        // controller, and then that object's count and log change.
        found->addRef();
        return Steinberg::kResultOk;
    }

    Steinberg::uint32 PLUGIN_API addRef() override
    {
        note ("addRef");
        return static_cast<Steinberg::uint32> (++count);
    }

    // Reaching 0 deletes nothing. A release too many takes the count to -1, which this returns as
    // a very large unsigned number, while `count` itself shows the negative value.
    Steinberg::uint32 PLUGIN_API release() override
    {
        note ("release");
        return static_cast<Steinberg::uint32> (--count);
    }

protected:
    // Returns null for an interface the object does not offer, and must not count a reference,
    // since `queryInterface` does so for whatever comes back.
    virtual Steinberg::FUnknown* find (const Steinberg::TUID wanted) = 0;

    // `has` lets a fake implement an interface in C++ and still deny it, as an older or simpler
    // host would. The cast to `Interface` picks the base that the caller will use the pointer as.
    template <typename Interface>
    Steinberg::FUnknown* answer (const Steinberg::TUID wanted, const Steinberg::TUID of, bool has = true)
    {
        return has && Steinberg::FUnknownPrivate::iidEqual (wanted, of) ? static_cast<Interface*> (this) : nullptr;
    }
};

// The receiver of a menu item's choice, used for the host's own menu item and again as the
// controller behind `FakePeer`.
class FakeTarget final : public HostFake<Steinberg::Vst::IContextMenuTarget>
{
public:
    Steinberg::tresult PLUGIN_API executeMenuItem (Steinberg::int32 tag) override
    {
        note ("executeMenuItem");
        lastTag = tag;
        return Steinberg::kResultOk;
    }
    // Stays -1 until an item is executed, so a test can tell tag 0 from no call.
    Steinberg::int32 lastTag = -1;

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        return answer<Steinberg::Vst::IContextMenuTarget> (w, Steinberg::Vst::IContextMenuTarget_iid);
    }
};

/** Item 0 is the host's own, with its target; item 1 the last the plug-in added. */
class FakeMenu final : public HostFake<Steinberg::Vst::IContextMenu>
{
public:
    // The comma notes the call before giving the answer, a form used throughout the fakes. The
    // number is fixed at 2, whether or not an item was added.
    Steinberg::int32 PLUGIN_API getItemCount() override { return note ("getItemCount"), 2; }
    // Of the item only the tag is filled in. The target is handed out without counting a
    // reference; for any index but 0 it is the last one added, null if there was none. A caller
    // that does not want it may pass null.
    Steinberg::tresult PLUGIN_API getItem (Steinberg::int32 index, Item& item,
                                           Steinberg::Vst::IContextMenuTarget** target) override
    {
        note ("getItem");
        item.tag = index;
        if (target != nullptr)
            *target = index == 0 ? &hostTarget : added;
        return Steinberg::kResultOk;
    }
    // Keeps the bare pointer and counts no reference, so the target must outlive its use through
    // this menu. A second call replaces the first target.
    Steinberg::tresult PLUGIN_API addItem (const Item&, Steinberg::Vst::IContextMenuTarget* target) override
    {
        note ("addItem");
        added = target;
        return Steinberg::kResultOk;
    }
    // Only noted: `added` stays, and `getItem` goes on handing it out.
    Steinberg::tresult PLUGIN_API removeItem (const Item&, Steinberg::Vst::IContextMenuTarget*) override
    {
        return note ("removeItem"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API popup (Steinberg::UCoord, Steinberg::UCoord) override
    {
        return note ("popup"), Steinberg::kResultOk;
    }

    // Part of the menu, with a count and a log of its own; calls on it do not show in the menu's
    // log.
    FakeTarget hostTarget;
    Steinberg::Vst::IContextMenuTarget* added = nullptr;

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        return answer<Steinberg::Vst::IContextMenu> (w, Steinberg::Vst::IContextMenu_iid);
    }
};

// A host's handler whose second and third interface can each be switched off, to show the plug-in
// hosts that offer only some of them.
class FakeHandler final : public HostFake<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler2,
                                          Steinberg::Vst::IComponentHandler3>
{
public:
    FakeHandler (bool has2In, bool has3In) : has2 (has2In), has3 (has3In) {}

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return note ("beginEdit"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return note ("performEdit"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return note ("endEdit"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return note ("restartComponent"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setDirty (Steinberg::TBool) override { return note ("setDirty"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API requestOpenEditor (Steinberg::FIDString) override { return note ("requestOpenEditor"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return note ("startGroupEdit"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return note ("finishGroupEdit"), Steinberg::kResultOk; }
    // Makes a new menu on each call. The handler keeps it, so after the caller's last release its
    // count is 0 and a test can still look at it.
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu (Steinberg::IPlugView*, const Steinberg::Vst::ParamID*) override
    {
        note ("createContextMenu");
        menus.push_back (std::make_unique<FakeMenu>()); // its one count is the caller's
        return menus.back().get();
    }

    // Held by pointer, so that menus already handed out keep their address when the vector grows.
    std::vector<std::unique_ptr<FakeMenu>> menus;

private:
    // `IComponentHandler` is offered in every case; the other two depend on the flags given at
    // construction.
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        if (auto* found = answer<Steinberg::Vst::IComponentHandler> (w, Steinberg::Vst::IComponentHandler_iid))
            return found;
        if (auto* found = answer<Steinberg::Vst::IComponentHandler2> (w, Steinberg::Vst::IComponentHandler2_iid, has2))
            return found;
        return answer<Steinberg::Vst::IComponentHandler3> (w, Steinberg::Vst::IComponentHandler3_iid, has3);
    }
    const bool has2, has3;
};

// A frame that may also be the host's Linux run loop; without one, a query for `IRunLoop` gets
// `kNoInterface`.
class FakeFrame final : public HostFake<Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop>
{
public:
    explicit FakeFrame (bool hasRunLoopIn) : hasRunLoop (hasRunLoopIn) {}

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override
    {
        return note ("resizeView"), Steinberg::kResultOk;
    }
    // Nothing is kept of the handlers and timers, and no loop runs, so they are never called back;
    // only the registering can be observed.
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*,
                                                        Steinberg::Linux::FileDescriptor) override
    {
        return note ("registerEventHandler"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override
    {
        return note ("unregisterEventHandler"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override
    {
        return note ("registerTimer"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override
    {
        return note ("unregisterTimer"), Steinberg::kResultOk;
    }

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        if (auto* found = answer<Steinberg::IPlugFrame> (w, Steinberg::IPlugFrame_iid))
            return found;
        return answer<Steinberg::Linux::IRunLoop> (w, Steinberg::Linux::IRunLoop_iid, hasRunLoop);
    }
    const bool hasRunLoop;
};

// Stores nothing: setters are only noted, and what a getter gives does not depend on what was set.
class FakeAttributes final : public HostFake<Steinberg::Vst::IAttributeList>
{
public:
    Steinberg::tresult PLUGIN_API setInt (AttrID, Steinberg::int64) override { return note ("setInt"), Steinberg::kResultOk; }
    // Answers 7 for any attribute, as `getFloat` answers 0.5, so a test can see that the value
    // came through from here.
    Steinberg::tresult PLUGIN_API getInt (AttrID, Steinberg::int64& v) override { return note ("getInt"), v = 7, Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setFloat (AttrID, double) override { return note ("setFloat"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getFloat (AttrID, double& v) override { return note ("getFloat"), v = 0.5, Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setString (AttrID, const Steinberg::Vst::TChar*) override { return note ("setString"), Steinberg::kResultOk; }
    // Reports success without writing to the buffer, as `getBinary` does with its pointer and
    // size, so a caller finds there what it put in before.
    Steinberg::tresult PLUGIN_API getString (AttrID, Steinberg::Vst::TChar*, Steinberg::uint32) override { return note ("getString"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setBinary (AttrID, const void*, Steinberg::uint32) override { return note ("setBinary"), Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getBinary (AttrID, const void*&, Steinberg::uint32&) override { return note ("getBinary"), Steinberg::kResultOk; }

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        return answer<Steinberg::Vst::IAttributeList> (w, Steinberg::Vst::IAttributeList_iid);
    }
};

class FakeMessage final : public HostFake<Steinberg::Vst::IMessage>
{
public:
    // Points into `id`, so the text is good only until the next `setMessageID` or the end of the
    // message.
    Steinberg::FIDString PLUGIN_API getMessageID() override { return note ("getMessageID"), id.c_str(); }
    void PLUGIN_API setMessageID (Steinberg::FIDString newId) override
    {
        note ("setMessageID");
        // Copies the text, so the caller's need not last; it must not be null.
        id = newId;
    }
    // The list is part of the message and no reference is counted for the caller, who must not use
    // it after the message is gone.
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return note ("getAttributes"), &attributes; }

    std::string id = "host";
    FakeAttributes attributes;

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        return answer<Steinberg::Vst::IMessage> (w, Steinberg::Vst::IMessage_iid);
    }
};

class FakeApplication final : public HostFake<Steinberg::Vst::IHostApplication>
{
public:
    // Writes the first character only and no terminator: the name reads "H" just when the caller's
    // buffer was zeroed before.
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        return note ("getName"), name[0] = 'H', Steinberg::kResultOk;
    }
    // The class id is ignored and only the interface decides: `IMessage` gives a message, any
    // other id an attribute list. The new object's starting count of 1 is the caller's reference.
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID wanted, void** obj) override
    {
        note ("createInstance");
        if (Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::Vst::IMessage_iid))
        {
            messages.push_back (std::make_unique<FakeMessage>());
            *obj = static_cast<Steinberg::Vst::IMessage*> (messages.back().get());
        }
        else
        {
            lists.push_back (std::make_unique<FakeAttributes>());
            *obj = static_cast<Steinberg::Vst::IAttributeList*> (lists.back().get());
        }
        return Steinberg::kResultOk;
    }

    // What was created stays here, as do the lists below, so a test can check that each object was
    // released to 0.
    std::vector<std::unique_ptr<FakeMessage>> messages;
    std::vector<std::unique_ptr<FakeAttributes>> lists;

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        return answer<Steinberg::Vst::IHostApplication> (w, Steinberg::Vst::IHostApplication_iid);
    }
};

/** An interface of the plug-in's own objects, asked of the peer (as the component asks for its controller). */
inline constexpr Steinberg::TUID controllerIid = INLINE_UID (0x5357524E, 0x11223344, 0x55667788, 0x99AABBCC);

class FakePeer final : public HostFake<Steinberg::Vst::IConnectionPoint>
{
public:
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint*) override
    {
        return note ("connect"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint*) override
    {
        return note ("disconnect"), Steinberg::kResultOk;
    }
    // Keeps the bare pointer of the latest message without a reference, so it may be compared
    // later but followed only while the message lives.
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
    {
        return note ("notify"), told = message, Steinberg::kResultOk;
    }

    Steinberg::Vst::IMessage* told = nullptr;
    FakeTarget controller; // stands for the plug-in's controller, reached through the host's peer

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        // The controller answers here although it is another object, so the reference is counted
        // on the controller: the peer's log shows the query but no "addRef".
        if (Steinberg::FUnknownPrivate::iidEqual (w, controllerIid))
            return static_cast<Steinberg::Vst::IContextMenuTarget*> (&controller);
        return answer<Steinberg::Vst::IConnectionPoint> (w, Steinberg::Vst::IConnectionPoint_iid);
    }
};

// A stream without contents; `ISizeableStream` is offered only if asked for at construction.
class FakeStream final : public HostFake<Steinberg::IBStream, Steinberg::ISizeableStream>
{
public:
    explicit FakeStream (bool sizeableIn) : sizeable (sizeableIn) {}

    // Reports all `n` bytes as read but leaves the buffer untouched. `done` must not be null, here
    // and in `write`.
    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32 n, Steinberg::int32* done) override
    {
        return note ("read"), *done = n, Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32 n, Steinberg::int32* done) override
    {
        return note ("write"), *done = n, Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override
    {
        return note ("seek"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64*) override { return note ("tell"), Steinberg::kResultOk; }
    // Leaves the caller's size as it was, just as `seek` and `tell` leave the position they are
    // given.
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64&) override
    {
        return note ("getStreamSize"), Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override
    {
        return note ("setStreamSize"), Steinberg::kResultOk;
    }

private:
    Steinberg::FUnknown* find (const Steinberg::TUID w) override
    {
        if (auto* found = answer<Steinberg::IBStream> (w, Steinberg::IBStream_iid))
            return found;
        return answer<Steinberg::ISizeableStream> (w, Steinberg::ISizeableStream_iid, sizeable);
    }
    const bool sizeable;
};
} // namespace torvik::testing
