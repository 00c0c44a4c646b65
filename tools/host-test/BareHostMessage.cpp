/*
 * Stores a message's ID and its attributes, copied in by the setters and read back by the getters.
 * Each kind of value has its own map, so one attribute ID can hold an integer and a string side by
 * side, and setting it again replaces only the value of that kind. One mutex guards the ID and the
 * maps, while the atomic reference count works without it. The ID and binary data are lent as
 * pointers into the message, so they outlast the lock but not a later set of the same item or the
 * last release.
 */
#include "BareHostMessage.h"

#include <algorithm>
#include <cstring>

namespace torvikhost
{
namespace vst = Steinberg::Vst;

namespace
{
// A null or unknown ID gives kResultFalse and leaves found as it was, which is why the getters
// start it at null and test it before writing to the caller's output. The caller must hold the
// lock.
template <typename Value>
Steinberg::tresult find (const std::map<std::string, Value>& values, const char* id, const Value*& found)
{
    const auto at = id != nullptr ? values.find (id) : values.end();
    if (at == values.end())
        return Steinberg::kResultFalse;
    found = &at->second;
    return Steinberg::kResultOk;
}
} // namespace

Steinberg::tresult PLUGIN_API BareHostMessage::queryInterface (const Steinberg::TUID iid, void** obj)
{
    *obj = nullptr;
    // Both bases derive from FUnknown, so a request for it has to go through one of them; choosing
    // IMessage gives the same pointer each time.
    if (std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0
        || std::memcmp (iid, vst::IMessage_iid, sizeof (Steinberg::TUID)) == 0)
        *obj = static_cast<vst::IMessage*> (this);
    else if (std::memcmp (iid, vst::IAttributeList_iid, sizeof (Steinberg::TUID)) == 0)
        *obj = static_cast<vst::IAttributeList*> (this);
    if (*obj == nullptr)
        return Steinberg::kNoInterface;
    addRef();
    return Steinberg::kResultOk;
}

Steinberg::uint32 PLUGIN_API BareHostMessage::release()
{
    // The count is kept in a local because the member is gone after the delete.
    const auto left = --count;
    if (left == 0)
        delete this;
    return (Steinberg::uint32) left;
}

Steinberg::FIDString PLUGIN_API BareHostMessage::getMessageID()
{
    const std::lock_guard<std::mutex> held (lock);
    return messageId.c_str();
}

void PLUGIN_API BareHostMessage::setMessageID (Steinberg::FIDString id)
{
    const std::lock_guard<std::mutex> held (lock);
    messageId = id != nullptr ? id : "";
}

Steinberg::tresult PLUGIN_API BareHostMessage::setInt (AttrID id, Steinberg::int64 value)
{
    const std::lock_guard<std::mutex> held (lock);
    ints[id] = value;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostMessage::getInt (AttrID id, Steinberg::int64& value)
{
    const std::lock_guard<std::mutex> held (lock);
    const Steinberg::int64* found = nullptr;
    const auto result = find (ints, id, found);
    if (found != nullptr)
        value = *found;
    return result;
}

Steinberg::tresult PLUGIN_API BareHostMessage::setFloat (AttrID id, double value)
{
    const std::lock_guard<std::mutex> held (lock);
    floats[id] = value;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostMessage::getFloat (AttrID id, double& value)
{
    const std::lock_guard<std::mutex> held (lock);
    const double* found = nullptr;
    const auto result = find (floats, id, found);
    if (found != nullptr)
        value = *found;
    return result;
}

Steinberg::tresult PLUGIN_API BareHostMessage::setString (AttrID id, const vst::TChar* string)
{
    if (string == nullptr)
        return Steinberg::kInvalidArgument;
    const std::lock_guard<std::mutex> held (lock);
    strings[id] = reinterpret_cast<const char16_t*> (string);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostMessage::getString (AttrID id, vst::TChar* string, Steinberg::uint32 sizeInBytes)
{
    const std::lock_guard<std::mutex> held (lock);
    const std::u16string* found = nullptr;
    const auto result = find (strings, id, found);
    // The size comes in bytes but the copy counts characters: 8 bytes make room for 4, so at most
    // 3 are copied and the terminator goes in string[3]. A longer string is cut and still returns
    // kResultOk.
    const auto room = sizeInBytes / sizeof (vst::TChar);
    if (found == nullptr || string == nullptr || room == 0)
        return found == nullptr ? result : Steinberg::kInvalidArgument;
    const auto n = std::min<size_t> (found->size(), room - 1);
    std::copy_n (found->begin(), n, reinterpret_cast<char16_t*> (string));
    string[n] = 0;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostMessage::setBinary (AttrID id, const void* data, Steinberg::uint32 sizeInBytes)
{
    if (data == nullptr && sizeInBytes > 0)
        return Steinberg::kInvalidArgument;
    const std::lock_guard<std::mutex> held (lock);
    const auto* bytes = static_cast<const char*> (data);
    // Null data with size 0 stores an empty entry, which getBinary then finds with size 0.
    binaries[id].assign (bytes, bytes + sizeInBytes);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostMessage::getBinary (AttrID id, const void*& data, Steinberg::uint32& sizeInBytes)
{
    const std::lock_guard<std::mutex> held (lock);
    const std::vector<char>* found = nullptr;
    const auto result = find (binaries, id, found);
    if (found != nullptr)
    {
        data = found->data();
        sizeInBytes = (Steinberg::uint32) found->size();
    }
    return result;
}
} // namespace torvikhost
