#include "platform/XmlReader.h"
#include "support/CraftedTexts.h"
#include "support/SameTree.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
TEST (XmlReader, BuildsTheTreeTheFrameworksParserBuilds)
{
    const char* const texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SORVANE name=\"Low Sun\" version=\"3\">\r\n"
        "  <PARAM id=\"gravity\" value=\"0.25\"/>\r\n  <PARAM id=\"space\" value=\"1.0e-3\"/>\r\n</SORVANE>\r\n",
        "<a x='single' y=\"dou'ble\" z=\"&lt;&amp;&gt;&quot;&apos;\" w=\"&#233;&#x263A;&#10;&#9;\"/>",
        "<a>text <b/> more\r\ntext &amp; entities &#65;<c>inner</c>   </a>",
        "<a>  <b/>  \r\n  <c/>\n</a>",
        "<a><![CDATA[<not> & markup]]><![CDATA[]]>after</a>",
        "<a>before<!-- a comment -->after<?pi ignored?></a>",
        "<!-- leading comment --><?pi before?><a/><!-- trailing -->",
        "<ns:a xmlns:ns=\"urn:x\" ns:b=\"1\" data-c=\"2\" _d.e=\"3\"/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a name=\"caf\xc3\xa9 \xe2\x98\xba\">\xf0\x9f\x8c\x91</a>",
        "<a><b><c><d><e><f><g><h/></g></f></e></d></c></b></a>",
    };

    // The framework writes a control character as a reference XML forbids: a Scala text ending in a DOS end-of-file
    // mark, a take named with an escape in it.
    juce::XmlElement written ("SORVANE");
    written.setAttribute ("scala", "! old.scl\r\nOld\r\n 1\r\n!\r\n 2/1\r\n\x1a");
    written.setAttribute ("takeName", "take \x01\x02\x1b[0m\x0b\x0c");
    written.setAttribute ("private", juce::String::charToString ((juce::juce_wchar) 0x10ff41));
    written.addTextElement ("text \x07 bell");
    written.createNewChildElement ("PARAM")->setAttribute ("id", "a&#26;b");
    const auto writtenText = written.toString();
    ASSERT_TRUE (writtenText.contains ("&#26;") && writtenText.contains ("&#27;"));

    std::vector<juce::String> all;
    for (const auto* raw : texts)
        all.push_back (juce::String::fromUTF8 (raw));
    all.push_back (writtenText);

    for (const auto& text : all)
    {
        SCOPED_TRACE (text);
        const auto read = readXml (text, 64);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        const auto framework = juce::parseXML (text);
        ASSERT_NE (framework, nullptr);
        EXPECT_TRUE (torvik::testing::sameXml (read.root.get(), framework.get()))
            << read.root->toString().toStdString() << "\n" << framework->toString().toStdString();
    }
}

// A value of a megabyte or more (a project's take) is read without going through the parser, wherever it stands the
// tree is the framework's: an attribute's value, a value beside single-quoted ones, one holding what XML must
// process, text, a comment, and a document that is not well-formed.
TEST (XmlReader, LongValuesReadAsTheFrameworksParserReadsThem)
{
    const auto plain = juce::String::repeatedString ("Ab9.+", 220000); // 1.1 MB
    const auto texts = {
        "<?xml version=\"1.0\"?> <SORVANE a=\"1\" takeAudio=\"" + plain + "\" b=\"2\"><PARAM id=\"x\"/></SORVANE>",
        "<a><b first=\"" + plain + "\"/><b second=\"" + plain + "\"/></a>",
        "<a q='x=\"" + plain + "\"' x=\"\"/>",
        "<a v=\"" + plain + " &amp; more\"/>",
        "<a>text=\"" + plain + "\"</a>",
        "<a><!-- c=\"" + plain + "\" --><b c=\"\"/></a>",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40));
        const auto read = readXml (text, 64);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        const auto framework = juce::parseXML (text);
        ASSERT_NE (framework, nullptr);
        EXPECT_TRUE (torvik::testing::sameXml (read.root.get(), framework.get()));
    }

    const auto broken = readXml ("<a v=\"" + plain + "\"><b></a>", 64);
    EXPECT_EQ (broken.root, nullptr);
    EXPECT_TRUE (broken.error.startsWith ("It is not well-formed XML")) << broken.error;
}

TEST (XmlReader, RefusesWhatIsNotAWellFormedShallowDocumentWithASentence)
{
    const auto nested = [] (int levels)
    { return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels); };
    juce::String manyAttributes ("<a");
    for (int i = 0; i <= maximumXmlAttributes; ++i)
        manyAttributes << " a" << i << "=\"\"";
    manyAttributes << "/>";

    // Many elements, none with too many attributes, that between them use new attribute names without end; and
    // elements each named anew.
    const auto manyNames = [] (int count)
    {
        juce::String text ("<a>");
        for (int i = 0; i < count; ++i)
            text << (i % 200 == 0 ? (i > 0 ? "/><b" : "<b") : "") << " n" << i << "=\"\"";
        return text + "/></a>";
    };
    const auto manyElementNames = [] (int count)
    {
        juce::String text ("<a>");
        for (int i = 0; i < count; ++i)
            text << "<e" << i << "/>";
        return text + "</a>";
    };

    const struct
    {
        const char* what;
        juce::String text;
        juce::String error;
    } cases[] = {
        { "nothing", "", "It is empty." },
        { "whitespace", " \r\n\t", "It is empty." },
        { "a mismatched tag", "<a>\n<b></a>", "It is not well-formed XML: mismatched tag on line 2." },
        { "an unclosed element", "<a><b/>", "It is not well-formed XML: no element found on line 1." },
        { "a second root", "<a/><b/>", "It is not well-formed XML: junk after document element on line 1." },
        { "an unknown entity", "<a>&nope;</a>", "It is not well-formed XML: undefined entity on line 1." },
        { "an attribute twice", "<a b=\"1\" b=\"2\"/>", "It is not well-formed XML: duplicate attribute on line 1." },
        { "an instruction named xml inside", "<a><?xml version=\"1.0\"?>R</a>",
          "It is not well-formed XML: XML or text declaration not at start of entity on line 1." },
        { "a control character itself", "<a b=\"\x01\"/>",
          "It is not well-formed XML: not well-formed (invalid token) on line 1." },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
          "It holds a document type declaration, which no file of its kind has." },
        { "one level too deep", nested (9), "It nests more deeply than any file of its kind." },
        { "too many attributes", manyAttributes, "One of its elements has more attributes than any file of its kind." },
        { "too many different attribute names", manyNames (maximumXmlNames),
          "It uses more different names than any file of its kind." },
        { "too many different element names", manyElementNames (maximumXmlNames),
          "It uses more different names than any file of its kind." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = readXml (c.text, 8);
        EXPECT_EQ (read.root, nullptr);
        EXPECT_EQ (read.error, c.error);
    }

    // At the limits it is read.
    EXPECT_NE (readXml (nested (8), 8).root, nullptr);
    EXPECT_NE (readXml (manyNames (maximumXmlNames - 2), 8).root, nullptr);
    EXPECT_NE (readXml (manyElementNames (maximumXmlNames - 1), 8).root, nullptr);
    juce::String enoughAttributes ("<a");
    for (int i = 0; i < maximumXmlAttributes; ++i)
        enoughAttributes << " a" << i << "=\"\"";
    EXPECT_EQ (readXml (enoughAttributes + "/>", 8).root->getNumAttributes(), maximumXmlAttributes);
}

TEST (XmlReader, ControlReferencesReadAsControlsOutsideMarkupAndAsWrittenInside)
{
    // A reference to a control character reads as the character in a value and in text, and as the text written
    // inside a CDATA section, a comment or an instruction, as the framework's parser reads each; the private-use
    // characters the reader stands in for them with are read as themselves inside a CDATA section.
    const auto standIn = juce::String::charToString ((juce::juce_wchar) 0x10ff01);
    const juce::String texts[] = {
        "<a x=\"&#1;&#x1F;&#x1f;\">&#26;<![CDATA[&#1; &#x1b; kept]]>&#2;<!-- &#3; -->&#27;<?pi &#4;?></a>",
        "<a><![CDATA[]]&#1;]]]]>&#1;<![CDATA[<&#5;>]]></a>",
        "<a><![CDATA[" + standIn + "&#1;]]>&#1;<b c=\"&#1;\"/></a>",
        "<a x=\"&#9;&#10;&#13;\">&#32;&#0000026;&amp;#1;&#38;#1;</a>",
        "<?pi &#1;?><!-- &#1; --><a>&#1;</a><!-- &#1; -->",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        const auto read = readXml (text, 8);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        const auto framework = juce::parseXML (text);
        ASSERT_NE (framework, nullptr);
        EXPECT_TRUE (torvik::testing::sameXml (read.root.get(), framework.get()))
            << read.root->toString().toStdString() << "\n" << framework->toString().toStdString();
    }

    const auto cdata = readXml ("<a><![CDATA[&#1;]]></a>", 8);
    ASSERT_NE (cdata.root, nullptr);
    EXPECT_EQ (cdata.root->getAllSubText(), "&#1;");

    // Shapes whose references must not be read past the markup they sit in.
    const struct
    {
        const char* what;
        const char* text;
    } refused[] = {
        { "an unclosed CDATA section", "<a><![CDATA[&#1;</a>" },
        { "an unclosed comment", "<a><!-- &#1;</a>" },
        { "a reference without its end", "<a x=\"&#1\"/>" },
        { "a reference without digits", "<a>&#x;</a>" },
        { "a reference to a zero", "<a>&#0;</a>" },
        { "a reference past the last character", "<a>&#x110001;</a>" },
        { "a reference of too many digits", "<a>&#000000001;</a>" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        const auto read = readXml (c.text, 8);
        EXPECT_EQ (read.root, nullptr);
        EXPECT_TRUE (read.error.startsWith ("It is not well-formed XML: ")) << read.error;
    }
}

TEST (XmlReader, ValuesOfManyControlReferencesReadWhole)
{
    // A preset at its size limit whose name is nothing but references; one reference before a megabyte of text;
    // a text of references beside a CDATA section.
    const auto references = juce::String::repeatedString ("&#1;", 262136);
    const auto plain = juce::String::repeatedString ("abcdefgh", 131072);
    const struct
    {
        const char* what;
        juce::String text;
        juce::String attribute, subText;
    } cases[] = {
        { "a name of references", "<SORVANE name=\"" + references + "\"/>",
          juce::String::repeatedString ("\x01", 262136), {} },
        { "one reference, then a megabyte", "<SORVANE name=\"&#27;" + plain + "\">&#26;" + plain + "</SORVANE>",
          "\x1b" + plain, "\x1a" + plain },
        { "a text of references and CDATA", "<SORVANE>" + references + "<![CDATA[&#1;]]></SORVANE>", {},
          juce::String::repeatedString ("\x01", 262136) + "&#1;" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = readXml (c.text, 8);
        ASSERT_NE (read.root, nullptr) << read.error;
        EXPECT_TRUE (read.root->getStringAttribute ("name") == c.attribute);
        EXPECT_TRUE (read.root->getAllSubText() == c.subText);
    }
}

TEST (XmlReader, CraftedDeepTextsEndInASentenceOnASmallStack)
{
    for (const auto& crafted : torvik::testing::craftedXml())
    {
        SCOPED_TRACE (crafted.name);
        XmlRead read;
        torvik::testing::runOnSmallStack ([&] { read = readXml (crafted.text, 8); });
        EXPECT_EQ (read.root, nullptr);
        EXPECT_TRUE (read.error.startsWith ("It ") && read.error.endsWithChar ('.')) << read.error;
    }
}

TEST (XmlReader, ATextOfManySiblingsIsReadInLinearTime)
{
    // Each child is linked in constant time: half a million of them must not take the square of that.
    const auto text = "<a>" + juce::String::repeatedString ("<b/>", 500000) + "</a>";
    const auto read = readXml (text, 8);
    ASSERT_NE (read.root, nullptr);
    EXPECT_EQ (read.root->getNumChildElements(), 500000);
    EXPECT_EQ (read.root->getChildElement (499999)->getTagName(), "b");
}
} // namespace
} // namespace sorvane
