/*
 * Checks at which moment a GatedLink drops its pointer's count, using a fake counted object that
 * records whether the message gate was held when its count reached zero. The test replaces a link,
 * copies it and lets both go out of scope, then reads the records. It never takes the gate itself,
 * so a true record means the link took it.
 */
#include "boundary/GatedLink.h"

#include <gtest/gtest.h>

#include <optional>

namespace sorvane::boundary
{
namespace
{
/** An object counted by its pointers, which notes whether the gate was held when its last one let go of it. */
struct Counted
{
    int count = 0;
    std::optional<bool> gateHeldAtTheEnd;
};

/** A counting smart pointer, as the framework's VSTComSmartPtr is. */
struct CountingPointer
{
    Counted* object = nullptr;

    CountingPointer() = default;
    explicit CountingPointer (Counted* o) : object (o) { take(); }
    CountingPointer (const CountingPointer& other) : object (other.object) { take(); }
    CountingPointer& operator= (const CountingPointer& other)
    {
        auto* const before = object;
        object = other.object;
        // Taking before giving keeps self-assignment right: a count of 1 goes to 2 and back to 1,
        // where giving first would reach 0 and record an end too early.
        take();
        give (before);
        return *this;
    }
    ~CountingPointer() { give (object); }

    Counted* operator->() const { return object; }
    Counted* get() const { return object; }

    void take() const
    {
        if (object != nullptr)
            ++object->count;
    }

    static void give (Counted* o)
    {
        if (o != nullptr && --o->count == 0)
            o->gateHeldAtTheEnd = MessageGate::isHeldByThisThread();
    }
};

TEST (GatedLink, TheObjectsItLetsGoOfLastGoWithTheGateHeldWhenReplacedOrAtItsEnd)
{
    Counted replaced, copied, kept;
    {
        GatedLink<CountingPointer> link { CountingPointer { &replaced } };
        EXPECT_EQ (link.get(), &replaced);
        EXPECT_EQ (replaced.count, 1);

        link = GatedLink<CountingPointer> { CountingPointer { &copied } };
        EXPECT_EQ (replaced.gateHeldAtTheEnd, std::optional<bool> (true)) << "replaced without the gate";

        const GatedLink<CountingPointer> copy { link };
        EXPECT_EQ (copied.count, 2);
        // The link gives up its share of copied, 2 to 1, so nothing is recorded until the copy
        // goes at the closing brace.
        link = GatedLink<CountingPointer> { CountingPointer { &kept } };
        EXPECT_FALSE (copied.gateHeldAtTheEnd.has_value()) << "the copy still holds it";
        EXPECT_EQ (link->count, 1);
    }
    EXPECT_EQ (copied.gateHeldAtTheEnd, std::optional<bool> (true)) << "let go of at the copy's end without the gate";
    EXPECT_EQ (kept.gateHeldAtTheEnd, std::optional<bool> (true)) << "let go of at the link's end without the gate";
    EXPECT_FALSE (MessageGate::isHeldByThisThread());
}
} // namespace
} // namespace sorvane::boundary
