#include "platform/JsonReader.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvane
{
namespace
{
/** The line and column (both from 1) of a byte offset into a text, for the sentence that says where it goes wrong. */
juce::String placeOf (const char* text, std::size_t length, std::size_t offset)
{
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset && i < length; ++i)
    {
        // A column counts characters, not the bytes that follow a character's first.
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
        else if ((static_cast<unsigned char> (text[i]) & 0xc0) != 0x80)
        {
            ++column;
        }
    }
    return "line " + juce::String (line) + ", column " + juce::String (column);
}

/** Builds the framework's values from the parser's events. Each open list or object waits on a stack of its own, so
    the depth of the text never reaches the call stack. */
class ValueBuilder final : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit ValueBuilder (int depthLimit) : maxDepth (depthLimit) {}

    juce::var result;
    juce::String error;
    std::size_t errorOffset = 0;
    bool hasErrorOffset = false;

    bool null() override { return add (juce::var()); }
    bool boolean (bool value) override { return add (juce::var (value)); }

    bool number_integer (number_integer_t value) override
    {
        // As the framework does: the magnitude decides between int and int64.
        const auto magnitude = value < 0 ? (juce::uint64) 0 - (juce::uint64) value : (juce::uint64) value;
        return add (wholeNumber (magnitude, value));
    }

    bool number_unsigned (number_unsigned_t value) override
    {
        // Past int64 it becomes a double, read from its digits as a number past 2^64 is.
        if (value > (number_unsigned_t) std::numeric_limits<juce::int64>::max())
            return add (juce::var (doubleFromText (std::to_string (value))));
        return add (wholeNumber (value, (juce::int64) value));
    }

    bool number_float (number_float_t, const string_t& text) override { return add (juce::var (doubleFromText (text))); }

    bool string (string_t& value) override
    {
        if (value.find ('\0') != std::string::npos)
            return refuse ("It holds a text with a null character in it.");
        return add (juce::var (juce::String::fromUTF8 (value.data(), (int) value.size())));
    }

    bool binary (binary_t&) override { return refuse ("It is not well-formed JSON."); }

    bool start_object (std::size_t) override
    {
        return open (juce::var (new juce::DynamicObject()));
    }

    bool key (string_t& name) override
    {
        if (name.empty())
            return refuse ("It holds a value with an empty name.");
        if (name.find ('\0') != std::string::npos)
            return refuse ("It holds a text with a null character in it.");

        auto& top = stack.back();
        if (++top.members > maximumJsonMembers)
            return refuse ("It holds an object with more members than any file of its kind.");
        if (names.insert (name).second && (int) names.size() > maximumJsonNames)
            return refuse ("It uses more different names than any file of its kind.");
        top.pendingName = juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size()));
        return true;
    }

    bool end_object() override { return close(); }
    bool start_array (std::size_t) override { return open (juce::var (juce::Array<juce::var>())); }
    bool end_array() override { return close(); }

    bool parse_error (std::size_t offset, const std::string&, const nlohmann::detail::exception&) override
    {
        if (error.isEmpty())
        {
            // The parser counts from 1, up to the last character it read before it gave up.
            errorOffset = offset > 0 ? offset - 1 : 0;
            hasErrorOffset = true;
        }
        return false;
    }

private:
    struct Open
    {
        juce::var value;
        juce::Identifier pendingName;
        int members = 0;
    };

    const int maxDepth;
    std::vector<Open> stack;
    std::unordered_set<std::string> names;

    /** A number read from its text as the framework's parser reads it, so every number is the same double it was. */
    static double doubleFromText (const std::string& text)
    {
        auto p = juce::CharPointer_ASCII (text.c_str());
        return juce::CharacterFunctions::readDoubleValue (p);
    }

    static juce::var wholeNumber (juce::uint64 magnitude, juce::int64 value)
    {
        return (magnitude >> 31) != 0 ? juce::var (value) : juce::var ((int) value);
    }

    bool refuse (const juce::String& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    bool open (juce::var value)
    {
        if ((int) stack.size() >= maxDepth)
            return refuse ("It nests more deeply than any file of its kind.");
        stack.push_back ({ std::move (value), {}, 0 });
        return true;
    }

    bool close()
    {
        auto value = std::move (stack.back().value);
        stack.pop_back();
        return add (std::move (value));
    }

    bool add (juce::var value)
    {
        if (stack.empty())
        {
            if (! value.isObject() && ! value.isArray())
                return refuse ("It is not a JSON object or list.");
            result = std::move (value);
            return true;
        }

        auto& top = stack.back();
        if (auto* array = top.value.getArray())
            array->add (std::move (value));
        else if (auto* object = top.value.getDynamicObject())
            object->setProperty (top.pendingName, value);
        return true;
    }
};
} // namespace

JsonRead readJson (const juce::String& text, int maxDepth)
{
    JsonRead read;
    const auto* bytes = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();

    if (text.containsOnly (" \t\r\n"))
    {
        read.error = "It is empty.";
        return read;
    }

    ValueBuilder builder (maxDepth);
    const auto parsed = nlohmann::json::sax_parse (bytes, bytes + length, &builder, nlohmann::json::input_format_t::json,
                                                   true, false);
    if (parsed && builder.error.isEmpty())
    {
        read.value = std::move (builder.result);
        return read;
    }

    if (builder.error.isNotEmpty())
        read.error = builder.error;
    else if (builder.hasErrorOffset)
        read.error = "It is not well-formed JSON: it goes wrong at " + placeOf (bytes, length, builder.errorOffset) + ".";
    else
        read.error = "It is not well-formed JSON.";
    return read;
}
} // namespace sorvane
