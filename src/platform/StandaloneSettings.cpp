#include "platform/StandaloneSettings.h"

#include "platform/Base64Block.h"
#include "platform/FileGuards.h"
#include "platform/XmlReader.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace sorvane::standalone
{
namespace
{
/** Whether the framework's single-line writer can write element. It writes an element that follows text as though
    its lines were indented and broken, and reads the line break it was given for that, which for a single line is a
    null pointer: an element after text with children or attributes crashes it. No settings file holds text beside
    elements, so any element after text is refused. Walked with a stack of its own, as deep as the element is. */
bool writableOnOneLine (const juce::XmlElement& element)
{
    std::vector<const juce::XmlElement*> toVisit { &element };
    while (! toVisit.empty())
    {
        const auto* parent = toVisit.back();
        toVisit.pop_back();
        auto afterText = false;
        for (const auto* child = parent->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        {
            if (child->isTextElement())
            {
                afterText = true;
                continue;
            }
            if (afterText)
                return false;
            toVisit.push_back (child);
        }
    }
    return true;
}

/** An element as the framework's settings file keeps it as a value: single-line text; nothing for an element its
    writer cannot write on one line. */
std::optional<juce::String> valueOf (const juce::XmlElement& element)
{
    if (! writableOnOneLine (element))
        return std::nullopt;
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** A value as the framework's settings file reads it: the first child element as single-line text, else "val".
    Nothing for a child element that cannot be written on one line. */
std::optional<juce::String> valueText (const juce::XmlElement& entry)
{
    if (const auto* child = entry.getFirstChildElement())
        return valueOf (*child);
    return entry.getStringAttribute ("val");
}

/** What the user reads when a value is damaged. */
juce::String damagedValueSentence (const juce::String& name)
{
    if (name == filterStateName)
        return "The sound saved in it when TORVIK last closed is damaged.";
    if (name == audioSetupName)
        return "Its audio and MIDI device settings are damaged.";
    return "Its setting \"" + name + "\" is damaged.";
}

/** Whether the framework would parse the value as XML: its parser skips white space and then reads an element, a
    comment or a processing instruction, all of which start with "<". */
bool looksLikeXml (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<');
}
} // namespace

std::uint64_t attributeReferenceWork (const juce::String& text)
{
    const auto bytes = text.toStdString();
    const std::string_view s (bytes);
    std::uint64_t work = 0;
    std::size_t i = 0;

    const auto skipPast = [&s, &i] (std::string_view end)
    {
        const auto at = s.find (end, i);
        i = at == std::string_view::npos ? s.size() : at + end.size();
    };

    while ((i = s.find ('<', i)) != std::string_view::npos)
    {
        // Comments, character data and processing instructions hold no attributes; whatever looks like one inside
        // them is text.
        if (s.compare (i, 4, "<!--") == 0)
        {
            i += 4;
            skipPast ("-->");
        }
        else if (s.compare (i, 9, "<![CDATA[") == 0)
        {
            i += 9;
            skipPast ("]]>");
        }
        else if (s.compare (i, 2, "<?") == 0)
        {
            i += 2;
            skipPast ("?>");
        }
        else
        {
            // A tag, to its closing ">", which a quoted value may hold as it stands.
            for (++i; i < s.size() && s[i] != '>'; ++i)
            {
                if (s[i] != '"' && s[i] != '\'')
                    continue;
                const auto quote = s[i];
                const auto start = ++i;
                std::uint64_t references = 0;
                for (; i < s.size() && s[i] != quote; ++i)
                    if (s[i] == '&')
                        ++references;
                work += references * (std::uint64_t) (i - start);
                if (i == s.size())
                    break;
            }
        }
    }
    return work;
}

SettingsRead readSettingsText (const juce::String& text)
{
    SettingsRead result;
    const auto refused = [&result] (const juce::String& problem)
    {
        result.values.clear();
        result.problem = problem;
        return result;
    };

    const auto read = readXml (text, maximumSettingsDepth);
    if (read.root == nullptr)
        return refused (read.error);
    if (! read.root->hasTagName ("PROPERTIES"))
        return refused ("It is not a settings file of the Standalone.");
    if (read.root->getNumChildElements() > maximumSettingsValues)
        return refused ("It holds more settings than the Standalone ever writes.");

    auto work = attributeReferenceWork (text);
    for (const auto* entry : read.root->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = entry->getStringAttribute ("name");
        if (name.isEmpty())
            continue;

        const auto entryValue = valueText (*entry);
        if (! entryValue.has_value())
            return refused (damagedValueSentence (name));
        const auto& value = *entryValue;
        if (name == filterStateName)
        {
            if (value.isNotEmpty() && ! base64BlockSize (value).has_value())
                return refused (damagedValueSentence (name));
        }
        else if (looksLikeXml (value))
        {
            // Parsed once more: the device setup when the Standalone starts.
            if (readXml (value, maximumSettingsDepth).root == nullptr)
                return refused (damagedValueSentence (name));
            work += attributeReferenceWork (value);
        }

        if (work > maximumReferenceWork)
            return refused ("It holds more character references than any settings file the Standalone writes.");
        result.values.set (name, value);
    }
    return result;
}

juce::String settingsTextProblem (const juce::String& text)
{
    return readSettingsText (text).problem;
}

SettingsRead readSettingsFile (const juce::File& file, juce::int64 maximumBytes)
{
    juce::String text;
    const auto fault = readSmallText (file, maximumBytes, text);
    if (fault == ReadFault::missing || (fault == ReadFault::none && text.isEmpty()))
        return {};
    if (fault != ReadFault::none)
    {
        SettingsRead refused;
        refused.problem = readFaultSentence (fault);
        return refused;
    }
    return readSettingsText (text);
}

juce::String settingsFileProblem (const juce::File& file, juce::int64 maximumBytes)
{
    return readSettingsFile (file, maximumBytes).problem;
}

juce::String settingsText (const juce::StringPairArray& values)
{
    juce::XmlElement document ("PROPERTIES");
    const auto& names = values.getAllKeys();
    const auto& texts = values.getAllValues();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", names[i]);

        // As the framework stores XML, but only what reads back as the very same text.
        if (looksLikeXml (texts[i]))
        {
            if (auto read = readXml (texts[i], maximumSettingsDepth);
                read.root != nullptr && valueOf (*read.root) == std::optional<juce::String> (texts[i]))
            {
                entry->addChildElement (read.root.release());
                continue;
            }
        }
        entry->setAttribute ("val", texts[i]);
    }
    return document.toString();
}

juce::File moveAside (const juce::File& file)
{
    const auto from = file.getFullPathName();
    if (from.isEmpty())
        return {};

    for (int attempt = 1; attempt <= 100; ++attempt)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable"
                                                + (attempt > 1 ? "-" + juce::String (attempt) : juce::String()));
        const auto to = aside.getFullPathName();
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL)
            return {};

        // A file system that cannot rename without replacing: the name is looked at first.
        struct stat info {};
        if (::lstat (to.toRawUTF8(), &info) == 0)
            continue;
        if (errno == ENOENT && std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0)
            return aside;
        return {};
    }
    return {};
}

juce::String refusedSettingsMessage (const juce::File& file, const juce::String& problem, const juce::File& aside)
{
    auto message = "TORVIK could not read its settings file " + file.getFullPathName() + ". " + problem;
    if (aside != juce::File())
        return message + "\n\nThe file was moved aside, unchanged, to " + aside.getFullPathName()
               + ", and TORVIK started with fresh settings.";
    return message + "\n\nIt could not be moved aside either, so TORVIK started with fresh settings, which it will "
                     "not save this time.";
}
} // namespace sorvane::standalone
