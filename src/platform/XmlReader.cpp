#include "platform/XmlReader.h"

#include "platform/TextFromBytes.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvane
{
namespace
{
/** The framework's writer puts a control character (a Scala file's end-of-file mark, a name with an escape in it)
    into a value as a character reference such as "&#26;", which XML 1.0 forbids and expat refuses. Before parsing,
    each such reference is replaced by the character at the same offset in the last private-use block, U+10FF00 on
    (F4 8F BC 80 on in UTF-8), and that is moved back afterwards, so every file the framework wrote reads as it wrote
    it. Only a file holding those private-use characters themselves in a value beside such a reference would read
    otherwise. */
bool isForbiddenControl (std::uint32_t code)
{
    return code >= 1 && code < 32 && code != '\t' && code != '\n' && code != '\r';
}

/** The value of a hex or decimal digit, or -1. */
int digitValue (char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** The stretches of a text that are not markup a reference can stand in: a CDATA section, a comment and a
    processing instruction are kept exactly as written, each from its opening to its closing. */
struct WrittenAsIs
{
    std::string_view opening, closing;
};

constexpr WrittenAsIs writtenAsIs[] = { { "<![CDATA[", "]]>" }, { "<!--", "-->" }, { "<?", "?>" } };

/** The text with every reference to a forbidden control character (outside CDATA sections, comments and processing
    instructions) pointed at its stand-in; empty when there is none, so the text itself is parsed. One pass over the
    bytes: each byte is looked at a bounded number of times and copied at most once. */
std::string withControlsStoodIn (std::string_view text)
{
    // Most texts hold no character reference at all, and are not walked (a project's take is tens of megabytes).
    if (text.find ("&#") == std::string_view::npos)
        return {};

    // The next "<" and the next "&", each found by memchr and looked for again only once passed: no byte is searched
    // twice, and a long value (a take's text) at the speed of memchr.
    const auto findFrom = [text] (char c, std::size_t from)
    {
        const auto* found = from < text.size() ? std::memchr (text.data() + from, c, text.size() - from) : nullptr;
        return found != nullptr ? (std::size_t) (static_cast<const char*> (found) - text.data()) : std::string_view::npos;
    };
    auto nextOpening = findFrom ('<', 0), nextReference = findFrom ('&', 0);

    std::string result;
    std::size_t copied = 0; // the bytes before this are in result already
    std::size_t at = 0;
    while (at < text.size())
    {
        if (nextOpening < at)
            nextOpening = findFrom ('<', at);
        if (nextReference < at)
            nextReference = findFrom ('&', at);
        const auto next = std::min (nextOpening, nextReference);
        if (next == std::string_view::npos)
            break;
        at = next;

        if (text[at] == '<')
        {
            const auto rest = text.substr (at);
            const auto* kept = std::find_if (std::begin (writtenAsIs), std::end (writtenAsIs),
                                             [rest] (const WrittenAsIs& w) { return rest.starts_with (w.opening); });
            if (kept == std::end (writtenAsIs))
            {
                ++at;
                continue;
            }
            // An unclosed one runs to the end, which the parser then refuses.
            const auto close = text.find (kept->closing, at + kept->opening.size());
            at = close == std::string_view::npos ? text.size() : close + kept->closing.size();
            continue;
        }

        // A reference: "&#" then decimal digits, or "x" and hex digits, then ";".
        if (at + 1 >= text.size() || text[at + 1] != '#')
        {
            ++at;
            continue;
        }
        auto q = at + 2;
        const bool hex = q < text.size() && text[q] == 'x';
        if (hex)
            ++q;
        std::uint32_t code = 0;
        int digits = 0;
        for (; digits < 8 && q < text.size(); ++digits, ++q)
        {
            const auto value = digitValue (text[q], hex);
            if (value < 0)
                break;
            code = code * (hex ? 16u : 10u) + (std::uint32_t) value;
        }
        if (digits == 0 || q >= text.size() || text[q] != ';' || ! isForbiddenControl (code))
        {
            at += 2;
            continue;
        }

        // The stand-in itself, in UTF-8 (F4 8F BC 80 + the code), is never longer than the reference it takes.
        if (result.empty())
            result.reserve (text.size());
        result.append (text.substr (copied, at - copied));
        result += (char) 0xf4;
        result += (char) 0x8f;
        result += (char) 0xbc;
        result += (char) (0x80 + code);
        at = q + 1;
        copied = at;
    }
    if (result.empty())
        return {};
    result.append (text.substr (copied));
    return result;
}

/** A value of UTF-8 bytes as the framework's string, with each stand-in put back as the control character it stood
    for when standIns is set. */
juce::String valueFrom (const char* bytes, std::size_t size, bool standIns)
{
    // Expat hands over well-formed UTF-8.
    if (! standIns || std::memchr (bytes, 0xf4, size) == nullptr)
        return stringFromWellFormedUtf8 (bytes, size);

    std::string value;
    value.reserve (size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto* b = reinterpret_cast<const unsigned char*> (bytes + i);
        if (b[0] == 0xf4 && size - i >= 4 && b[1] == 0x8f && b[2] == 0xbc && b[3] > 0x80 && b[3] < 0xa0)
        {
            value += (char) (b[3] - 0x80);
            i += 3;
        }
        else
        {
            value += bytes[i];
        }
    }
    return stringFromWellFormedUtf8 (value.data(), value.size());
}

/** An attribute value of a megabyte or more (a project's take) is taken out of the text before parsing and put back
    afterwards: expat would copy it into its buffer, then into a pool it grows by doubling. Only a value of
    characters that need no XML processing is taken (letters, digits, "." and "+": no reference, no white space to
    normalise), so the value the parser would give is its bytes as they stand. */
constexpr std::size_t longestParsedValue = 1 << 20;

struct LiftedValue
{
    std::size_t at = std::string_view::npos; ///< where the value starts, just after its opening quote
    std::size_t length = 0;
    std::string name; ///< the attribute's name as written before "="
};

/** The first long value of such characters written as name="value", if any. Each byte is looked at by memchr once. */
LiftedValue findLongValue (std::string_view text)
{
    static const auto plain = []
    {
        std::array<bool, 256> table {};
        for (const auto* c = ".+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; *c != 0; ++c)
            table[(unsigned char) *c] = true;
        return table;
    }();

    LiftedValue lifted;
    for (std::size_t from = 0;;)
    {
        const auto assign = text.find ("=\"", from);
        if (assign == std::string_view::npos)
            return lifted;
        const auto start = assign + 2;
        const auto* close = std::memchr (text.data() + start, '"', text.size() - start);
        if (close == nullptr)
            return lifted;
        const auto end = (std::size_t) (static_cast<const char*> (close) - text.data());
        from = end + 1;
        if (end - start < longestParsedValue)
            continue;
        if (! std::all_of (text.data() + start, text.data() + end, [] (char c) { return plain[(unsigned char) c]; }))
            continue;

        auto nameStart = assign;
        while (nameStart > 0 && std::string_view (" \t\r\n<'\"").find (text[nameStart - 1]) == std::string_view::npos)
            --nameStart;
        if (nameStart == assign)
            continue;
        lifted.at = start;
        lifted.length = end - start;
        lifted.name = std::string (text.substr (nameStart, assign - nameStart));
        return lifted;
    }
}

/** Builds the framework's elements from expat's events. Each open element waits, with the children read so far, on a
    stack of its own, so the depth of the text never reaches the call stack; the children are linked to their element
    once it closes, each in constant time. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser expat, int depthLimit, bool standInsForControls)
        : parser (expat), maxDepth (depthLimit), controlsStoodIn (standInsForControls)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::characters);
        XML_SetCdataSectionHandler (parser, &TreeBuilder::startCdata, &TreeBuilder::endCdata);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::startDoctype);
    }

    std::unique_ptr<juce::XmlElement> root;
    juce::String error;

    /** The value taken out of the text before parsing, from `bytes`: put back when the start tag it stood in is the
        one expat reads there, in a tag with no single-quoted value before it (so its "=" is the attribute's own). */
    const LiftedValue* lifted = nullptr;
    const char* bytes = nullptr;
    bool liftedPutBack = false;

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
    std::string text;

    /** A value as the file meant it. */
    juce::String valueOf (const char* parsed, std::size_t size) const { return valueFrom (parsed, size, controlsStoodIn); }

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
        if (text.empty())
            return;
        auto content = valueOf (text.data(), text.size());
        text.clear();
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
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), valueOf (a[1], std::strlen (a[1])));
        }
        if (lifted != nullptr && ! liftedPutBack)
        {
            const auto tag = (std::size_t) XML_GetCurrentByteIndex (parser);
            const auto tagEnd = tag + (std::size_t) XML_GetCurrentByteCount (parser);
            const juce::Identifier liftedName (juce::String::fromUTF8 (lifted->name.data(), (int) lifted->name.size()));
            if (tag < lifted->at && lifted->at < tagEnd
                && std::memchr (bytes + tag, '\'', lifted->at - tag) == nullptr
                && element->hasAttribute (liftedName.toString())
                && element->getStringAttribute (liftedName.toString()).isEmpty())
            {
                element->setAttribute (liftedName, stringFromWellFormedUtf8 (bytes + lifted->at, lifted->length));
                liftedPutBack = true;
            }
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
        static_cast<TreeBuilder*> (user)->text.append (s, (std::size_t) length);
    }

    static void XMLCALL startCdata (void* user) { static_cast<TreeBuilder*> (user)->endText(); }

    static void XMLCALL endCdata (void* user)
    {
        // A CDATA section is a text element of its own, kept even when it holds only whitespace, and exactly as
        // written: no stand-in was put inside it.
        auto& self = *static_cast<TreeBuilder*> (user);
        if (! self.stack.empty())
            self.stack.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (
                juce::String::fromUTF8 (self.text.data(), (int) self.text.size()))));
        self.text.clear();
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

    const std::string_view written (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto stoodIn = withControlsStoodIn (written);
    const auto controls = ! stoodIn.empty();
    TreeBuilder builder (parser.get(), maxDepth, controls);
    const auto* bytes = controls ? stoodIn.data() : written.data();
    const auto length = controls ? stoodIn.size() : written.size();

    // One call reads it all; expat takes its length as an int, so a text past that is refused rather than cut.
    if (length > (size_t) std::numeric_limits<int>::max())
    {
        read.error = "It is too large to be read.";
        return read;
    }

    const auto lifted = findLongValue (std::string_view (bytes, length));
    auto status = XML_STATUS_OK;
    if (lifted.at != std::string_view::npos)
    {
        builder.lifted = &lifted;
        builder.bytes = bytes;
        status = XML_Parse (parser.get(), bytes, (int) lifted.at, XML_FALSE);
        if (status == XML_STATUS_OK)
            status = XML_Parse (parser.get(), bytes + lifted.at + lifted.length, (int) (length - lifted.at - lifted.length),
                                XML_TRUE);

        // Anywhere else than where a value is read (a comment, a text), it is parsed with the rest after all.
        if (! builder.liftedPutBack && builder.error.isEmpty())
        {
            parser.reset (XML_ParserCreate ("UTF-8"));
            if (parser == nullptr)
            {
                read.error = "There was not enough memory to read it.";
                return read;
            }
            TreeBuilder whole (parser.get(), maxDepth, controls);
            status = XML_Parse (parser.get(), bytes, (int) length, XML_TRUE);
            builder.root = std::move (whole.root);
            builder.error = whole.error;
        }
    }
    else
    {
        status = XML_Parse (parser.get(), bytes, (int) length, XML_TRUE);
    }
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
