#include "platform/XmlReader.h"

#include <expat.h>

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvane
{
namespace
{
/** The framework's writer puts a control character (a Scala file's end-of-file mark, a name with an escape in it)
    into a value as a character reference such as "&#26;", which XML 1.0 forbids and expat refuses. Before parsing,
    each such reference is moved to the same offset in the last private-use block, U+10FF00 on, and moved back
    afterwards, so every file the framework wrote reads as it wrote it. Only a file holding those private-use
    characters themselves would read otherwise. */
constexpr juce::juce_wchar controlStandIn = 0x10ff00;

bool isForbiddenControl (juce::int64 code)
{
    return code >= 1 && code < 32 && code != '\t' && code != '\n' && code != '\r';
}

/** The text with every reference to a forbidden control character pointed at its stand-in; found says whether any
    was. */
juce::String withControlsStoodIn (const juce::String& text, bool& found)
{
    found = false;
    if (! text.contains ("&#"))
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 16);
    auto p = text.getCharPointer();
    auto runStart = p;
    while (! p.isEmpty())
    {
        if (*p != '&' || p[1] != '#')
        {
            ++p;
            continue;
        }

        // A reference: "&#" then decimal digits, or "x" and hex digits, then ";".
        auto q = p + 2;
        const bool hex = *q == 'x';
        if (hex)
            ++q;
        juce::int64 code = 0;
        int digits = 0;
        for (; digits < 8; ++digits, ++q)
        {
            const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*q)
                                   : (*q >= '0' && *q <= '9' ? (int) (*q - '0') : -1);
            if (value < 0)
                break;
            code = code * (hex ? 16 : 10) + value;
        }

        if (digits == 0 || *q != ';' || ! isForbiddenControl (code))
        {
            p += 2;
            continue;
        }

        result.appendCharPointer (runStart, p);
        result << "&#x" << juce::String::toHexString ((int) (controlStandIn + code)) << ';';
        p = q + 1;
        runStart = p;
        found = true;
    }
    if (! found)
        return text;
    result.appendCharPointer (runStart, p);
    return result;
}

/** A value with each stand-in put back as the control character it stood for. */
juce::String withControlsBack (const juce::String& value)
{
    juce::String result;
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result << (c > controlStandIn && c < controlStandIn + 32 ? (juce::juce_wchar) (c - controlStandIn) : c);
    }
    return result;
}

/** Builds the framework's elements from expat's events. Each open element waits, with the children read so far, on a
    stack of its own, so the depth of the text never reaches the call stack; the children are linked to their element
    once it closes, each in constant time. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser parser, int maxDepth, bool controlsStoodIn)
        : parser (parser), maxDepth (maxDepth), controlsStoodIn (controlsStoodIn)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::characters);
        XML_SetCdataSectionHandler (parser, &TreeBuilder::startCdata, &TreeBuilder::endCdata);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::startDoctype);
    }

    std::unique_ptr<juce::XmlElement> root;
    juce::String error;

private:
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    XML_Parser parser;
    const int maxDepth;
    const bool controlsStoodIn;
    std::unordered_set<std::string> names;
    std::vector<Open> stack;
    juce::MemoryOutputStream text;
    bool inCdata = false;

    /** A value as the file meant it. */
    juce::String valueOf (const juce::String& parsed) const { return controlsStoodIn ? withControlsBack (parsed) : parsed; }

    /** Counts a name among the file's different ones; false, with the text refused, once there are too many. */
    bool countName (const XML_Char* name)
    {
        if (names.insert (name).second && (int) names.size() > maximumXmlNames)
        {
            refuse ("It uses more different names than any file of its kind.");
            return false;
        }
        return true;
    }

    void refuse (const juce::String& why)
    {
        if (error.isEmpty())
            error = why;
        XML_StopParser (parser, XML_FALSE);
    }

    /** Ends the text read since the last element: kept as a text element unless it is only whitespace. */
    void endText()
    {
        if (text.getDataSize() == 0)
            return;
        auto content = valueOf (text.toUTF8());
        text.reset();
        if (! stack.empty() && content.containsNonWhitespaceChars())
            stack.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        // Expat may still report an event or two after it was told to stop.
        if (error.isNotEmpty())
            return;
        endText();
        if ((int) stack.size() >= maxDepth)
            return refuse ("It nests more deeply than any file of its kind.");

        if (! countName (name))
            return;
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        int count = 0;
        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            if (++count > maximumXmlAttributes)
                return refuse ("One of its elements has more attributes than any file of its kind.");
            if (! countName (a[0]))
                return;
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), valueOf (juce::String::fromUTF8 (a[1])));
        }
        stack.push_back ({ std::move (element), {} });
    }

    void close()
    {
        if (error.isNotEmpty() || stack.empty())
            return;
        endText();
        auto done = std::move (stack.back());
        stack.pop_back();

        for (auto child = done.children.rbegin(); child != done.children.rend(); ++child)
            done.element->prependChildElement (child->release());

        if (stack.empty())
            root = std::move (done.element);
        else
            stack.back().children.push_back (std::move (done.element));
    }

    static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (user)->open (name, attributes);
    }

    static void XMLCALL endElement (void* user, const XML_Char*) { static_cast<TreeBuilder*> (user)->close(); }

    static void XMLCALL characters (void* user, const XML_Char* s, int length)
    {
        static_cast<TreeBuilder*> (user)->text.write (s, (size_t) length);
    }

    static void XMLCALL startCdata (void* user)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        self.endText();
        self.inCdata = true;
    }

    static void XMLCALL endCdata (void* user)
    {
        // A CDATA section is a text element of its own, kept even when it holds only whitespace.
        auto& self = *static_cast<TreeBuilder*> (user);
        if (! self.stack.empty())
            self.stack.back().children.push_back (
                std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (self.valueOf (self.text.toUTF8()))));
        self.text.reset();
        self.inCdata = false;
    }

    static void XMLCALL startDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (user)->refuse (
            "It holds a document type declaration, which no file of its kind has.");
    }
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

XmlRead readXml (const juce::String& text, int maxDepth)
{
    XmlRead read;
    if (text.containsOnly (" \t\r\n"))
    {
        read.error = "It is empty.";
        return read;
    }

    // The text is already decoded: whatever encoding its declaration names, its bytes here are UTF-8.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
    {
        read.error = "There was not enough memory to read it.";
        return read;
    }

    bool controls = false;
    const auto parsed = withControlsStoodIn (text, controls);
    TreeBuilder builder (parser.get(), maxDepth, controls);
    const auto* bytes = parsed.toRawUTF8();
    const auto length = parsed.getNumBytesAsUTF8();

    // One call reads it all; expat takes its length as an int, so a text past that is refused rather than cut.
    if (length > (size_t) std::numeric_limits<int>::max())
    {
        read.error = "It is too large to be read.";
        return read;
    }

    const auto status = XML_Parse (parser.get(), bytes, (int) length, XML_TRUE);
    if (builder.error.isNotEmpty())
    {
        read.error = builder.error;
        return read;
    }
    if (status != XML_STATUS_OK || builder.root == nullptr)
    {
        const auto code = XML_GetErrorCode (parser.get());
        if (code == XML_ERROR_NO_MEMORY)
            read.error = "There was not enough memory to read it.";
        else
            read.error = "It is not well-formed XML: " + juce::String (XML_ErrorString (code)) + " on line "
                         + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get())) + ".";
        return read;
    }

    read.root = std::move (builder.root);
    return read;
}
} // namespace sorvane
