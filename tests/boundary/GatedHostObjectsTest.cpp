// The plug-in's gated proxies of the host's objects: every call reaches the host's object with the message gate open
// and nothing from the plug-in's own message thread, counts balance, only what the host's object has is answered, and
// a proxy let go of lets go of the host's object at once without waiting for a call under way.

#include "boundary/FakeHostObjects.h"
#include "boundary/GatedComponentHandler.h"
#include "boundary/GatedConnectionPoint.h"
#include "boundary/GatedContextMenu.h"
#include "boundary/GatedContextMenuTarget.h"
#include "boundary/GatedHostApplication.h"
#include "boundary/GatedHostObject.h"
#include "boundary/GatedMessage.h"
#include "boundary/GatedPlugFrame.h"
#include "boundary/GatedStream.h"
#include "boundary/MessageGate.h"
#include "boundary/OwnLoopThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace sorvane::boundary;
using torvik::testing::HostSide;
using torvik::testing::FakeTarget;
using torvik::testing::FakeMenu;
using torvik::testing::FakeHandler;
using torvik::testing::FakeFrame;
using torvik::testing::FakeAttributes;
using torvik::testing::FakeMessage;
using torvik::testing::FakeApplication;
using torvik::testing::FakePeer;
using torvik::testing::FakeStream;
using torvik::testing::controllerIid;

/** `object`'s interface `iid`, counted, or null. */
template <typename Interface>
IPtr<Interface> ask (FUnknown* object, const TUID iid)
{
    // queryInterface hands back a counted reference, so the IPtr below is built with false and
    // takes that count over instead of adding a second one. On refusal `found` is never looked at
    // and the caller gets a null IPtr.
    void* found = nullptr;
    if (object->queryInterface (iid, &found) != kResultOk)
        return {};
    return IPtr<Interface> (static_cast<Interface*> (found), false);
}

// Strict on purpose: kResultFalse, which a proxy answers when it refuses a call, counts as not
// answered, just like an error code.
bool ok (tresult result)
{
    return result == kResultOk;
}

/** One forwarded call: the name the host's object notes it by, the object, and the call through the proxy, answering
    whether it was answered as the host's object answers. */
struct Row
{
    // Must match the name the host's object records, since the tests look the call up with
    // host->reached (what). A differing name would read as a call that never arrived.
    std::string what;
    HostSide* host;
    // The lambdas built in Host::rows() capture the Host by pointer, so a row may be called only
    // while that Host is alive.
    std::function<bool()> call;
};

/** Every host's object (all interfaces on), a proxy of each, and a row for every forwarded method. */
struct Host
{
    // The host's objects are declared before their proxies, so members are destroyed in the
    // reverse order and a proxy still holding a count gives it back to a live object.
    FakeHandler handler { true, true };
    FakeFrame frame { true };
    FakeApplication application;
    FakePeer peer;
    FakeMessage message;
    FakeStream stream { true };

    IPtr<Vst::IComponentHandler> handlerProxy = GatedComponentHandler::wrap (&handler);
    IPtr<IPlugFrame> frameProxy = GatedPlugFrame::wrap (&frame);
    IPtr<Vst::IHostApplication> applicationProxy = GatedHostApplication::wrap (&application);
    // The peer's proxy is also given the one interface id it may pass on to the peer. The
    // queryInterface row and the CreateInstance test rely on this being controllerIid.
    IPtr<Vst::IConnectionPoint> peerProxy = GatedConnectionPoint::wrap (&peer, controllerIid);
    IPtr<Vst::IMessage> messageProxy = GatedMessage::wrap (&message);
    IPtr<IBStream> streamProxy = GatedStream::wrap (&stream);

    // The optional interfaces are asked of the proxies, not of the host's objects, so calls
    // through these pointers are gated as well. They are non-null because the fakes above are
    // built with their interfaces switched on.
    IPtr<Vst::IComponentHandler2> handler2 = ask<Vst::IComponentHandler2> (handlerProxy, Vst::IComponentHandler2_iid);
    IPtr<Vst::IComponentHandler3> handler3 = ask<Vst::IComponentHandler3> (handlerProxy, Vst::IComponentHandler3_iid);
    IPtr<Linux::IRunLoop> runLoop = ask<Linux::IRunLoop> (frameProxy, Linux::IRunLoop_iid);
    IPtr<ISizeableStream> sizeable = ask<ISizeableStream> (streamProxy, ISizeableStream_iid);
    // Makes the first of the host's menus, handler.menus.front(), which the menu rows and target()
    // depend on. The count createContextMenu hands over is adopted, not added to.
    IPtr<Vst::IContextMenu> menu = IPtr<Vst::IContextMenu> (handler3->createContextMenu (nullptr, nullptr), false);
    // Lent by the message's proxy without a count, so it is never released here and is usable only
    // while messageProxy lives.
    Vst::IAttributeList* attributes = messageProxy->getAttributes();

    // What the rows' calls read and write.
    Vst::IContextMenu::Item item {};
    // Eight 16-bit characters, 16 bytes. It serves as the string buffer and also as raw bytes for
    // the binary and stream rows, which use at most 4 of them.
    Vst::TChar text[8] {};
    const void* data = nullptr;
    uint32 size = 0;
    int64 i64 = 0;
    double f64 = 0;
    int32 done = 0;
    ViewRect rect {};
    Vst::ParamID id = 3;

    // Asks the menu's proxy for the target of its first item. The pointer is lent, so callers
    // don't release it, and it stays null when the proxy refuses the call, which the rows check
    // before using it.
    Vst::IContextMenuTarget* target()
    {
        Vst::IContextMenu::Item first {};
        Vst::IContextMenuTarget* lent = nullptr;
        menu->getItem (0, first, &lent);
        return lent;
    }

    // Building the rows calls nothing; the calls happen when a row's lambda is run. That lets a
    // test build them on one thread and run them on another.
    std::vector<Row> rows()
    {
        // The reference stays good when the createContextMenu row adds another menu, because
        // handler.menus holds pointers and the menu itself doesn't move.
        FakeMenu& hostMenu = *handler.menus.front();

        return {
            { "beginEdit", &handler, [this] { return ok (handlerProxy->beginEdit (id)); } },
            { "performEdit", &handler, [this] { return ok (handlerProxy->performEdit (id, 0.5)); } },
            { "endEdit", &handler, [this] { return ok (handlerProxy->endEdit (id)); } },
            { "restartComponent", &handler, [this] { return ok (handlerProxy->restartComponent (1)); } },
            { "setDirty", &handler, [this] { return ok (handler2->setDirty (true)); } },
            { "requestOpenEditor", &handler, [this] { return ok (handler2->requestOpenEditor ("editor")); } },
            { "startGroupEdit", &handler, [this] { return ok (handler2->startGroupEdit()); } },
            { "finishGroupEdit", &handler, [this] { return ok (handler2->finishGroupEdit()); } },
            { "createContextMenu", &handler, [this] {
                 // A second menu is made here, so it is compared with menus.back(), while the
                 // other menu rows stay with menus.front(). The adopted count is given back when
                 // `made` leaves the lambda.
                 IPtr<Vst::IContextMenu> made (handler3->createContextMenu (nullptr, &id), false);
                 return made != nullptr && GatedHostObject::isProxyOf (made, handler.menus.back().get());
             } },
            { "getItemCount", &hostMenu, [this] { return menu->getItemCount() == 2; } },
            { "getItem", &hostMenu, [this] {
                 auto* lent = target();
                 return lent != nullptr && GatedHostObject::isProxyOf (lent, &handler.menus.front()->hostTarget);
             } },
            { "addItem", &hostMenu, [this] { return ok (menu->addItem (item, nullptr)); } },
            { "removeItem", &hostMenu, [this] { return ok (menu->removeItem (item, nullptr)); } },
            { "popup", &hostMenu, [this] { return ok (menu->popup (1, 2)); } },
            { "executeMenuItem", &hostMenu.hostTarget, [this] {
                 // Going through target() also reaches getItem on the host's menu, but this row
                 // counts on hostTarget, so that extra call doesn't disturb its tally. Tag 5 must
                 // arrive unchanged.
                 auto* lent = target();
                 return lent != nullptr && ok (lent->executeMenuItem (5)) && handler.menus.front()->hostTarget.lastTag == 5;
             } },
            { "resizeView", &frame, [this] { return ok (frameProxy->resizeView (nullptr, &rect)); } },
            { "registerEventHandler", &frame, [this] { return ok (runLoop->registerEventHandler (nullptr, 4)); } },
            { "unregisterEventHandler", &frame, [this] { return ok (runLoop->unregisterEventHandler (nullptr)); } },
            { "registerTimer", &frame, [this] { return ok (runLoop->registerTimer (nullptr, 10)); } },
            { "unregisterTimer", &frame, [this] { return ok (runLoop->unregisterTimer (nullptr)); } },
            { "getName", &application, [this] {
                 // Starts zeroed, so the 'H' can only have been written by this call.
                 Vst::String128 name {};
                 return ok (applicationProxy->getName (name)) && name[0] == 'H';
             } },
            { "createInstance", &application, [this] {
                 TUID cid {}, iid {};
                 std::memcpy (cid, Vst::IMessage_iid, sizeof (TUID));
                 std::memcpy (iid, Vst::IMessage_iid, sizeof (TUID));
                 void* made = nullptr;
                 // The result is compared with the newest host message, so a proxy of some other
                 // object fails the row. The comparison has to come before the release below,
                 // which may end the proxy.
                 const bool answered = ok (applicationProxy->createInstance (cid, iid, &made)) && made != nullptr
                     && GatedHostObject::isProxyOf (static_cast<Vst::IMessage*> (made), application.messages.back().get());
                 if (made != nullptr)
                     static_cast<Vst::IMessage*> (made)->release();
                 return answered;
             } },
            { "connect", &peer, [this] { return ok (peerProxy->connect (nullptr)); } },
            { "disconnect", &peer, [this] { return ok (peerProxy->disconnect (nullptr)); } },
            { "notify", &peer, [this] { return ok (peerProxy->notify (messageProxy)) && peer.told == &message; } },
            { "queryInterface", &peer, [this] {
                 // controllerIid is the id the proxy was wrapped with, so the peer's own answer
                 // comes through unwrapped: the pointer must be the controller itself. The query
                 // counted it, hence the release.
                 void* found = nullptr;
                 const bool answered = ok (peerProxy->queryInterface (controllerIid, &found))
                     && found == static_cast<Vst::IContextMenuTarget*> (&peer.controller);
                 if (found != nullptr)
                     static_cast<FUnknown*> (found)->release();
                 return answered;
             } },
            { "getMessageID", &message, [this] {
                 // The text is compared and not the address. The null check comes first because a
                 // refused call is expected to yield no text.
                 const auto* told = messageProxy->getMessageID();
                 return told != nullptr && told == message.id;
             } },
            { "setMessageID", &message, [this] {
                 // setMessageID returns nothing, so its success is read from the host's message.
                 // The id is then written back directly, so no later call sees the plug-in's text.
                 messageProxy->setMessageID ("plug-in");
                 const bool answered = message.id == "plug-in";
                 message.id = "host";
                 return answered;
             } },
            { "setInt", &message.attributes, [this] { return ok (attributes->setInt ("a", 1)); } },
            { "getInt", &message.attributes, [this] { return ok (attributes->getInt ("a", i64)) && i64 == 7; } },
            { "setFloat", &message.attributes, [this] { return ok (attributes->setFloat ("a", 1.0)); } },
            { "getFloat", &message.attributes, [this] { return ok (attributes->getFloat ("a", f64)) && f64 == 0.5; } },
            { "setString", &message.attributes, [this] { return ok (attributes->setString ("a", text)); } },
            { "getString", &message.attributes, [this] { return ok (attributes->getString ("a", text, sizeof (text))); } },
            { "setBinary", &message.attributes, [this] { return ok (attributes->setBinary ("a", text, 2)); } },
            { "getBinary", &message.attributes, [this] { return ok (attributes->getBinary ("a", data, size)); } },
            { "read", &stream, [this] { return ok (streamProxy->read (text, 3, &done)) && done == 3; } },
            { "write", &stream, [this] { return ok (streamProxy->write (text, 4, &done)) && done == 4; } },
            { "seek", &stream, [this] { return ok (streamProxy->seek (0, IBStream::kIBSeekSet, &i64)); } },
            { "tell", &stream, [this] { return ok (streamProxy->tell (&i64)); } },
            { "getStreamSize", &stream, [this] { return ok (sizeable->getStreamSize (i64)); } },
            { "setStreamSize", &stream, [this] { return ok (sizeable->setStreamSize (9)); } },
        };
    }

    std::vector<HostSide*> objects()
    {
        // The peer's controller is left out, so expectOpenGateAndBalancedCounts() checks it by
        // itself.
        return { &handler, &frame, &application, &peer, &message, &message.attributes, &stream };
    }

    /** What the host made and handed over: every count the plug-in had let go of. */
    std::vector<HostSide*> made()
    {
        // Collected afresh on each call, because rows and tests make the host create more menus,
        // messages and lists as they run.
        std::vector<HostSide*> all;
        for (auto& m : handler.menus)
            all.insert (all.end(), { m.get(), &m->hostTarget });
        for (auto& m : application.messages)
            all.insert (all.end(), { m.get(), &m->attributes });
        for (auto& l : application.lists)
            all.push_back (l.get());
        return all;
    }

    // Must run before counts are checked. What was obtained through a proxy goes first and the
    // proxies last; `attributes` is a plain pointer and is cleared so it can't dangle once
    // messageProxy is gone.
    void releaseProxies()
    {
        attributes = nullptr;
        menu = nullptr;
        sizeable = nullptr;
        runLoop = nullptr;
        handler3 = nullptr;
        handler2 = nullptr;
        streamProxy = nullptr;
        messageProxy = nullptr;
        peerProxy = nullptr;
        applicationProxy = nullptr;
        frameProxy = nullptr;
        handlerProxy = nullptr;
    }
};

/** Made host menus and messages start with the count handed over, let go of by the plug-in, and their parts with the
    host's own one. */
int initialCountOf (Host& host, HostSide* object)
{
    for (auto& m : host.handler.menus)
        if (object == m.get())
            return 0;
    for (auto& m : host.application.messages)
        if (object == m.get())
            return 0;
    for (auto& l : host.application.lists)
        if (object == l.get())
            return 0;
    return 1;
}

// Call after releaseProxies(), since any proxy still alive would show up as a surplus count. The
// gate check covers the whole record, including calls made while Host was being built and while
// its proxies were let go of.
void expectOpenGateAndBalancedCounts (Host& host)
{
    // Both groups are needed: the fixed objects held by Host and those the host created on
    // request, with their parts.
    auto all = host.objects();
    const auto made = host.made();
    all.insert (all.end(), made.begin(), made.end());
    for (auto* object : all)
    {
        EXPECT_EQ (object->count.load(), initialCountOf (host, object)) << "a count was not given back";
        for (const auto& reach : object->seen())
            EXPECT_FALSE (reach.gateHeld) << reach.what << " reached the host with the gate held";
    }
    // The controller left the proxy unwrapped, so its count was in the caller's hands and would be
    // missed by the loop above.
    EXPECT_EQ (host.peer.controller.count.load(), 1) << "the plug-in's object passed through was not given back";
}

// Runs the rows with the gate held by this thread, so a proxy that forwards without opening it is
// caught by the record's gateHeld, and one that forgets to take it back is caught after the call.
TEST (GatedHostObjects, EveryForwardedCallReachesTheHostWithTheGateOpenAndEveryCountIsGivenBack)
{
    Host host;
    {
        const MessageGate::HostCall call;
        const auto testThread = std::this_thread::get_id();
        for (const auto& row : host.rows())
        {
            SCOPED_TRACE (row.what);
            // The tally is compared as a difference because building Host and earlier rows have
            // already reached the same objects. Exactly one more is required, so a call forwarded
            // twice fails too.
            const int before = row.host->reached (row.what);
            EXPECT_TRUE (row.call()) << "not answered as the host's object answered";
            EXPECT_EQ (row.host->reached (row.what), before + 1) << "the host's object was not reached once";
            EXPECT_TRUE (MessageGate::isHeldByThisThread()) << "the gate was not taken back after the call";
        }
        // A proxy could also satisfy the gate rule by handing the call to another thread; this
        // rules that out.
        for (auto* object : host.objects())
            for (const auto& reach : object->seen())
                EXPECT_EQ (reach.thread, testThread) << reach.what;
        // Done while the gate is still held, so the releases that reach the host must open it as
        // well. expectOpenGateAndBalancedCounts() then finds them in the record.
        host.releaseProxies();
    }
    expectOpenGateAndBalancedCounts (host);
}

TEST (GatedHostObjects, NothingReachesTheHostOnThePluginsOwnThreadAndEveryCallAnswersFalse)
{
    Host host;
    // Wrapping in Host already reaches the host's objects, so the records may not be empty. What
    // must hold is that they don't grow.
    std::vector<std::size_t> reachesBefore;
    for (auto* object : host.objects())
        reachesBefore.push_back (object->seen().size());

    auto rows = host.rows();
    // Starts as true, so a row that was never run fails the test instead of passing as refused.
    std::vector<bool> answered (rows.size(), true);
    bool wrappedHeldNothing = false;
    std::thread ownLoop ([&] {
        // The mark must come before the first call through a proxy, as it is what makes this
        // thread the plug-in's own one.
        OwnLoopThread::markThisThread();
        const MessageGate::LoopTurn turn;
        for (std::size_t i = 0; i < rows.size(); ++i)
            answered[i] = rows[i].call();

        // Wrapping there holds nothing and asks nothing.
        FakeHandler late { true, true };
        auto proxy = GatedComponentHandler::wrap (&late);
        // Evaluated left to right: beginEdit is tried first, then the record must be empty and the
        // count still 1, the handler's own. A handler's proxy is still handed out here, while
        // wrapping an application gives null.
        wrappedHeldNothing = proxy != nullptr && proxy->beginEdit (1) == kResultFalse && late.seen().empty()
                             && late.count.load() == 1
                             && GatedHostApplication::wrap (&host.application) == nullptr;
    });
    // After the join `answered` and wrappedHeldNothing can be read without a race, which is why
    // the thread stores its results and the checks stand below.
    ownLoop.join();

    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_FALSE (answered[i]) << rows[i].what << " was answered on the plug-in's own thread";
    const auto objects = host.objects();
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ (objects[i]->seen().size(), reachesBefore[i]) << "a host's object was reached on the own thread";
    EXPECT_TRUE (wrappedHeldNothing);

    // Back on the test's thread, the proxies made before the own thread ran must still give back
    // their counts, refusals there notwithstanding.
    host.releaseProxies();
    expectOpenGateAndBalancedCounts (host);
}

TEST (GatedHostObjects, OnlyWhatTheHostsObjectHasIsAnswered)
{
    struct Case
    {
        const char* name;
        // A function and not a finished proxy, so each case gets a fresh one, and no interface
        // answered in one case can carry over to the next.
        std::function<IPtr<FUnknown>()> wrap;
        // A TUID is an array of int8, which can't be copied into a member by initialisation, so
        // the case keeps a pointer to the constant.
        const int8* optional;
        bool has;
    };
    // The two flags switch the second and third handler interface separately, so { true, false }
    // must answer the second and refuse the third.
    FakeHandler plainHandler { false, false }, onlySecond { true, false }, onlyThird { false, true };
    FakeFrame plainFrame { false }, loopFrame { true };
    FakeStream plainStream { false }, sizeableStream { true };
    const Case cases[] = {
        { "handler without 2", [&] { return IPtr<FUnknown> (GatedComponentHandler::wrap (&plainHandler)); }, Vst::IComponentHandler2_iid, false },
        { "handler without 3", [&] { return IPtr<FUnknown> (GatedComponentHandler::wrap (&plainHandler)); }, Vst::IComponentHandler3_iid, false },
        { "handler with 2", [&] { return IPtr<FUnknown> (GatedComponentHandler::wrap (&onlySecond)); }, Vst::IComponentHandler2_iid, true },
        { "handler with 2 only", [&] { return IPtr<FUnknown> (GatedComponentHandler::wrap (&onlySecond)); }, Vst::IComponentHandler3_iid, false },
        { "handler with 3", [&] { return IPtr<FUnknown> (GatedComponentHandler::wrap (&onlyThird)); }, Vst::IComponentHandler3_iid, true },
        { "frame without a loop", [&] { return IPtr<FUnknown> (GatedPlugFrame::wrap (&plainFrame)); }, Linux::IRunLoop_iid, false },
        { "frame with a loop", [&] { return IPtr<FUnknown> (GatedPlugFrame::wrap (&loopFrame)); }, Linux::IRunLoop_iid, true },
        { "stream not sizeable", [&] { return IPtr<FUnknown> (GatedStream::wrap (&plainStream)); }, ISizeableStream_iid, false },
        { "stream sizeable", [&] { return IPtr<FUnknown> (GatedStream::wrap (&sizeableStream)); }, ISizeableStream_iid, true },
    };
    const MessageGate::HostCall call;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto proxy = c.wrap();
        ASSERT_NE (proxy, nullptr);
        // Starts as a non-null address that is no object, so a refusal passes only if the proxy
        // itself writes null. With has == false, first must go from 1 to null and so equal
        // `second`.
        void* first = reinterpret_cast<void*> (1);
        void* second = nullptr;
        EXPECT_EQ (proxy->queryInterface (c.optional, &first), c.has ? kResultOk : kNoInterface);
        EXPECT_EQ (proxy->queryInterface (c.optional, &second), c.has ? kResultOk : kNoInterface);
        EXPECT_EQ (first, second) << "one proxy answered two objects for one interface";
        EXPECT_EQ (first == nullptr, ! c.has);
        // Both queries succeeded or both were refused. Each success was counted, so the same
        // pointer is released twice.
        for (auto* found : { first, second })
            if (found != nullptr)
                static_cast<FUnknown*> (found)->release();

        // Nothing the proxy does not implement, whatever the host's object has.
        void* other = reinterpret_cast<void*> (1);
        EXPECT_EQ (proxy->queryInterface (Vst::IEditController_iid, &other), kNoInterface);
        EXPECT_EQ (other, nullptr);
        void* unknown = nullptr;
        EXPECT_EQ (proxy->queryInterface (FUnknown_iid, &unknown), kResultOk);
        // Asking for FUnknown must give the pointer wrap() returned, since COM-style code compares
        // that pointer to tell whether two interfaces belong to one object.
        EXPECT_EQ (unknown, static_cast<void*> (proxy.get()));
        static_cast<FUnknown*> (unknown)->release();
    }
    for (HostSide* object : std::initializer_list<HostSide*> { &plainHandler, &onlySecond, &onlyThird, &plainFrame,
                                                               &loopFrame, &plainStream, &sizeableStream })
    {
        // The loop's proxies are gone by now, so each object is back at its own count of 1. A
        // query for an optional interface that wasn't released would leave 2.
        EXPECT_EQ (object->count.load(), 1);
        for (const auto& reach : object->seen())
            EXPECT_FALSE (reach.gateHeld) << reach.what;
    }
}

TEST (GatedHostObjects, CreateInstancePassesOnlyMessagesAndAttributeListsWrappedAndAConnectionHandsTheHostItsOwnMessage)
{
    Host host;
    const MessageGate::HostCall call;
    struct Case
    {
        const char* name;
        const int8* iid;
        bool passes;
    };
    const Case cases[] = { { "message", Vst::IMessage_iid, true },
                           { "attribute list", Vst::IAttributeList_iid, true },
                           { "stream", IBStream_iid, false },
                           { "unknown", FUnknown_iid, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // createInstance takes its ids as writable arrays, so the constant is copied. The same id
        // then serves as class and as interface.
        TUID iid {};
        std::memcpy (iid, c.iid, sizeof (TUID));
        const auto messagesBefore = host.application.messages.size(), listsBefore = host.application.lists.size();
        // Non-null at the start for the same reason as in the test before: a refused request has
        // to clear it.
        void* made = reinterpret_cast<void*> (1);
        const auto result = host.applicationProxy->createInstance (iid, iid, &made);
        if (! c.passes)
        {
            EXPECT_EQ (result, kNotImplemented);
            EXPECT_EQ (made, nullptr);
            // Summing both lists catches an object of either kind that the host was asked for
            // despite the refusal.
            EXPECT_EQ (host.application.messages.size() + host.application.lists.size(), messagesBefore + listsBefore)
                << "the host made an object the plug-in cannot take";
            continue;
        }
        ASSERT_EQ (result, kResultOk);
        auto* object = static_cast<FUnknown*> (made);
        // Decided by which of the host's lists grew and not by the requested id, so what follows
        // is checked against the object the host really made.
        const bool isMessage = host.application.messages.size() > messagesBefore;
        HostSide* hostMade = isMessage ? static_cast<HostSide*> (host.application.messages.back().get())
                                       : host.application.lists.back().get();
        // The same object as hostMade through another base class: HostSide gives the count,
        // FUnknown is what isProxyOf compares. The two addresses may differ, so one can't stand in
        // for the other.
        FUnknown* hostObject = isMessage ? static_cast<FUnknown*> (host.application.messages.back().get())
                                         : host.application.lists.back().get();
        EXPECT_NE (made, static_cast<void*> (hostObject)) << "the host's own object was handed out";
        EXPECT_TRUE (GatedHostObject::isProxyOf (object, hostObject));
        if (isMessage)
        {
            auto* message = static_cast<Vst::IMessage*> (made);
            auto* attributes = message->getAttributes();
            // Both calls lend the same list, so neither is released. A new wrapper per call would
            // leave pointers lent earlier without a clear owner.
            EXPECT_EQ (attributes, message->getAttributes()) << "the message's list was wrapped more than once";
            EXPECT_TRUE (GatedHostObject::isProxyOf (attributes, &host.application.messages.back()->attributes));
            int64 value = 0;
            EXPECT_EQ (attributes->getInt ("a", value), kResultOk);
            EXPECT_EQ (value, 7);

            // Notified through the host's peer, the host gets its own message back; a foreign one goes as it is.
            EXPECT_TRUE (GatedHostObject::isProxyOf (message, host.application.messages.back().get()));
            // The host must recognise what it is told about, so the proxy is swapped for the
            // message behind it. The second notify passes a message that was never wrapped, and it
            // must arrive at the same address.
            EXPECT_EQ (host.peerProxy->notify (message), kResultOk);
            EXPECT_EQ (host.peer.told, host.application.messages.back().get());
            EXPECT_EQ (host.peerProxy->notify (&host.message), kResultOk);
            EXPECT_EQ (host.peer.told, &host.message);
        }
        object->release();
        // The host handed over one count with the object, and the proxy's end must return it. The
        // count can still be read at 0 because host.application keeps the object.
        EXPECT_EQ (hostMade->count.load(), 0) << "the host's object was not let go of with its proxy";
    }

    // The peer passes through only the interface named, and answers for itself otherwise.
    void* found = reinterpret_cast<void*> (1);
    EXPECT_EQ (host.peerProxy->queryInterface (Vst::IMessage_iid, &found), kNoInterface);
    EXPECT_EQ (found, nullptr);
    EXPECT_EQ (host.peerProxy->queryInterface (Vst::IConnectionPoint_iid, &found), kResultOk);
    EXPECT_EQ (found, static_cast<void*> (host.peerProxy.get()));
    static_cast<FUnknown*> (found)->release();
    // Counts from the building of Host onward, so neither wrapping the peer nor the two queries
    // above may have asked it. Only controllerIid is passed on.
    EXPECT_EQ (host.peer.reached ("queryInterface"), 0) << "the peer was asked for what its proxy answers itself";

    host.releaseProxies();
    expectOpenGateAndBalancedCounts (host);
}

TEST (GatedHostObjects, MenuTargetsOfTheHostAreWrappedOnceAndThePluginsOwnPassAsTheyAre)
{
    Host host;
    const MessageGate::HostCall call;
    FakeMenu& hostMenu = *host.handler.menus.front();

    auto* lent = host.target();
    ASSERT_NE (lent, nullptr);
    EXPECT_NE (lent, static_cast<Vst::IContextMenuTarget*> (&hostMenu.hostTarget));
    // A host may compare or keep target pointers, so repeated getItem calls must lend one stable
    // proxy for as long as the menu's proxy lives.
    EXPECT_EQ (host.target(), lent) << "the host's target was wrapped twice";
    EXPECT_EQ (lent->executeMenuItem (9), kResultOk);
    EXPECT_EQ (hostMenu.hostTarget.lastTag, 9);

    // The plug-in's own target reaches the host as it is and comes back as it is, never through a proxy.
    FakeTarget pluginTarget;
    Vst::IContextMenu::Item item {};
    EXPECT_EQ (host.menu->addItem (item, &pluginTarget), kResultOk);
    // Compared with the plug-in's address itself: a wrapped target would make the host call the
    // plug-in back through a gate meant for the opposite direction.
    EXPECT_EQ (hostMenu.added, &pluginTarget);
    Vst::IContextMenuTarget* back = nullptr;
    // Item 0 carries the host's target, item 1 the one just added. `back` is lent like the other
    // targets and is not released.
    EXPECT_EQ (host.menu->getItem (1, item, &back), kResultOk);
    EXPECT_EQ (back, &pluginTarget);
    EXPECT_EQ (host.menu->removeItem (item, &pluginTarget), kResultOk);

    // Let go of, the menu reaches nothing, and a target it lent still answers, refusing.
    const auto executed = hostMenu.hostTarget.reached ("executeMenuItem");
    GatedHostObject::letGo (host.menu);
    // host.menu still holds the menu's proxy, so the target it lent is still a live object.
    // Letting go cuts the link to the host but doesn't destroy what was handed out.
    EXPECT_EQ (lent->executeMenuItem (1), kResultFalse);
    EXPECT_EQ (host.menu->popup (0, 0), kResultFalse);
    EXPECT_EQ (hostMenu.hostTarget.reached ("executeMenuItem"), executed);
    EXPECT_EQ (hostMenu.count.load(), 0) << "the menu let go of still holds the host's";
    // The two expected values differ because the menu's count was handed over to the plug-in,
    // leaving 0, while its target keeps the host's own 1.
    EXPECT_EQ (hostMenu.hostTarget.count.load(), 1) << "the menu let go of still holds the host's target";

    host.releaseProxies();
    EXPECT_EQ (pluginTarget.count.load(), 1);
    // At least one addRef and one release must be on record. The final count of 1 alone would also
    // fit a menu that never held the target.
    EXPECT_TRUE (pluginTarget.seen().size() >= 2) << "the plug-in's target was not held while the menu had it";
    for (const auto& reach : pluginTarget.seen())
        EXPECT_TRUE (reach.what == "addRef" || reach.what == "release") << reach.what;
    expectOpenGateAndBalancedCounts (host);
}

// Polls every millisecond and returns only once the flag is raised, so the other thread must be
// sure to raise it.
void waitUntilRaised (const std::atomic<bool>& flag)
{
    while (! flag.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

TEST (GatedHostObjects, ShutLetsGoAtOnceWhileACallUnderWayFinishesAndNoCallBeginsAfter)
{
    FakeHandler handler { true, true };
    auto proxy = GatedComponentHandler::wrap (&handler);
    auto second = ask<Vst::IComponentHandler2> (proxy, Vst::IComponentHandler2_iid);
    // 1 of its own plus one for each of the three interfaces the proxy holds makes 4. `second`
    // adds nothing here, as it counts on the proxy.
    EXPECT_EQ (handler.count.load(), 4) << "the handler and its second and third interfaces are held";

    // The call under way waits inside the host for what the thread letting go does after letGo() returned.
    std::atomic<bool> inCall { false }, letGoReturned { false };
    // The host's object runs this inside the call with the call's name. Other calls pass straight
    // through; performEdit stays inside the host until letGo() has returned, so a letGo() that
    // waited for it would never finish.
    handler.inside = [&] (const std::string& what) {
        if (what != "performEdit")
            return;
        inCall = true;
        waitUntilRaised (letGoReturned);
    };
    // Starts as a refusal, so the later kResultOk proves that the call under way was answered by
    // the host.
    tresult underWay = kResultFalse;
    std::thread hostThread ([&] {
        const MessageGate::LoopTurn turn;
        underWay = proxy->performEdit (1, 0.25);
    });

    // Without this wait letGo() could come before performEdit reached the host, and the call would
    // be refused instead of being under way.
    waitUntilRaised (inCall);
    {
        // This thread can take the gate although the other one is in the middle of a call, because
        // the proxy opened it before entering the host.
        const MessageGate::HostCall call;
        EXPECT_TRUE (GatedHostObject::isProxyOf (proxy, static_cast<Vst::IComponentHandler*> (&handler)));
        GatedHostObject::letGo (proxy);
        // Once let go of, the proxy no longer counts as standing for the handler, even though the
        // call under way is still using it.
        EXPECT_FALSE (GatedHostObject::isProxyOf (proxy, static_cast<Vst::IComponentHandler*> (&handler)));
        EXPECT_EQ (proxy->beginEdit (1), kResultFalse);
        EXPECT_EQ (second->setDirty (true), kResultFalse);
    }
    // Of the 4 counts, letGo() gave back those of the second and third interfaces. What remains is
    // the handler's own and the one the call under way keeps, which is 2; the call's end brings it
    // to 1.
    EXPECT_EQ (handler.count.load(), 2) << "let go while a call still used it, or not let go of";
    letGoReturned = true;
    hostThread.join();

    EXPECT_EQ (underWay, kResultOk);
    EXPECT_EQ (handler.count.load(), 1) << "the last call did not let go of the handler";
    EXPECT_EQ (handler.reached ("beginEdit") + handler.reached ("setDirty"), 0) << "a call began after letGo()";

    // Shutting a message shuts the list it lends.
    FakeMessage message;
    auto messageProxy = GatedMessage::wrap (&message);
    // Fetched before letGo(), so this is a list already in the plug-in's hands. It stays a live
    // object because messageProxy is still held, but it must refuse.
    auto* attributes = messageProxy->getAttributes();
    GatedHostObject::letGo (messageProxy);
    int64 value = 0;
    EXPECT_EQ (attributes->getInt ("a", value), kResultFalse);
    EXPECT_EQ (message.attributes.reached ("getInt"), 0);
    // 1 for the message and 1 for its list, both the host's own, although the proxies themselves
    // still exist.
    EXPECT_EQ (message.count.load() + message.attributes.count.load(), 2);
    EXPECT_FALSE (GatedHostObject::isProxyOf (messageProxy, &message)) << "a released message is still held";

    // The proxies are dropped before the records are read, so releases made at this point are
    // checked for the gate too.
    second = nullptr;
    proxy = nullptr;
    messageProxy = nullptr;
    for (HostSide* object : std::initializer_list<HostSide*> { &handler, &message, &message.attributes })
        for (const auto& reach : object->seen())
            EXPECT_FALSE (reach.gateHeld) << reach.what;
}

TEST (GatedHostObjects, ForeignObjectsAreNeitherProxiesNorLetGoOf)
{
    FakeHandler handler { true, true }, other { true, true };
    auto proxy = GatedComponentHandler::wrap (&handler);
    // Names the interface that wrap() was given. isProxyOf is asked about this same pointer
    // throughout the test.
    auto* hostSide = static_cast<Vst::IComponentHandler*> (&handler);

    EXPECT_FALSE (GatedHostObject::isProxyOf (hostSide, hostSide)) << "the host's own object taken for a proxy";
    EXPECT_FALSE (GatedHostObject::isProxyOf (proxy, static_cast<Vst::IComponentHandler*> (&other)));
    EXPECT_FALSE (GatedHostObject::isProxyOf (nullptr, hostSide));
    EXPECT_FALSE (GatedHostObject::isProxyOf (proxy, nullptr));
    EXPECT_TRUE (GatedHostObject::isProxyOf (proxy, hostSide));

    // Every interface of a proxy is known as it, each to the object it wraps.
    auto third = ask<Vst::IComponentHandler3> (proxy, Vst::IComponentHandler3_iid);
    // `third` may have another address than `proxy`, so a plain pointer comparison wouldn't do;
    // the match has to be found through any interface of the proxy.
    EXPECT_TRUE (GatedHostObject::isProxyOf (third, hostSide));

    const auto reachedBefore = other.seen().size();
    GatedHostObject::letGo (static_cast<Vst::IComponentHandler*> (&other));
    GatedHostObject::letGo (nullptr);
    // letGo() must tell a foreign object from a proxy without calling it, so not even a query or
    // an addRef may appear in its record.
    EXPECT_EQ (other.seen().size(), reachedBefore) << "a foreign object was called";
    EXPECT_EQ (other.count.load(), 1);
    EXPECT_EQ (proxy->beginEdit (2), kResultOk) << "letting go of another object let go of the proxy";
    EXPECT_EQ (GatedComponentHandler::wrap (nullptr), nullptr);
    EXPECT_EQ (GatedHostApplication::wrap (nullptr), nullptr);
    // A handler isn't a host application, so wrapping gives null and not a proxy that could
    // forward nothing. It comes after the record check above, as finding this out may mean asking
    // the object.
    EXPECT_EQ (GatedHostApplication::wrap (static_cast<Vst::IComponentHandler*> (&other)), nullptr);

    third = nullptr;
    proxy = nullptr;
    // `third` and `proxy` are both gone, so the handler is back at its own count, and `other`
    // never gained one, not even from the refused wrap.
    EXPECT_EQ (handler.count.load(), 1);
    EXPECT_EQ (other.count.load(), 1);
}
} // namespace
