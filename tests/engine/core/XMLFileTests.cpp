// XML documents read through Expat into the element tree, the typed attribute getters, and
// callbacks that throw.

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"

#include "tests/support/DataFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using Engine::CException;
using Engine::CMemoryFile;
using Engine::CString;
using Engine::CXMLAttr;
using Engine::CXMLElement;
using Engine::CXMLFile;

namespace
{
// Parses `text` with the given chunk size; the tree stays in `xml`.
bool ParseText(CXMLFile& xml, const std::string& text, int chunkSize = CXMLFile::DEFAULT_CHUNK_SIZE)
{
    // The copy gives CMemoryFile a writable buffer, which lives until Parse returns.
    std::string copy = text;
    CMemoryFile file(copy.data(), static_cast<int>(copy.size()));
    // The chunk size must be set before Parse, which reads the file in pieces of that size.
    xml.SetChunkSize(chunkSize);
    return xml.Parse(file);
}


// The tree as text: name[attributes](children) "text".
std::string Describe(const CXMLElement* element)
{
    if (!element)
        return "<none>";
    std::string text = element->GetName().GetString();
    for (int i = 0; i < element->GetAttributes().GetCount(); ++i)
        text += std::string(" ") + element->GetAttributes()[i].GetName().GetString() + "=" + element->GetAttributes()[i].GetValue().GetString();
    // Text is shown only when it is not empty, so elements without text add no quotes.
    if (!element->GetText().IsEmpty())
        text += std::string(" '") + element->GetText().GetString() + "'";
    if (element->GetChildCount() > 0)
    {
        text += " (";
        // Children are described recursively, separated by ", ", inside one pair of brackets.
        for (int i = 0; i < element->GetChildCount(); ++i)
            text += (i ? ", " : "") + Describe(element->GetChild(i));
        text += ")";
    }
    return text;
}
} // namespace

TEST(XMLAttr, TypedGettersOverGoodAndBadTexts)
{
    // Each row gives an attribute value and, for int, double and bool, whether it parses and the
    // value expected.
    struct
    {
        const char* text;
        bool isInt;
        int intValue;
        bool isDouble;
        double doubleValue;
        bool isBool;
        bool boolValue;
    } cases[] = {
        {"12", true, 12, true, 12.0, false, false},
        {" 12", true, 12, true, 12.0, false, false},
        {"12px", false, 0, false, 0, false, false},
        {"12 ", false, 0, false, 0, false, false},
        {"-7", true, -7, true, -7.0, false, false},
        {"0.1", false, 0, true, 0.1, false, false},
        {"1e3", false, 0, true, 1000.0, false, false},
        {"99999999999", true, INT_MAX, true, 99999999999.0, false, false},
        {"-99999999999", true, INT_MIN, true, -99999999999.0, false, false},
        {"1", true, 1, true, 1.0, true, true},
        {"0", true, 0, true, 0.0, true, false},
        {"TRUE", false, 0, false, 0, true, true},
        {"Yes", false, 0, false, 0, true, true},
        {"on", false, 0, false, 0, true, true},
        {"Off", false, 0, false, 0, true, false},
        {"no", false, 0, false, 0, true, false},
        {"FALSE", false, 0, false, 0, true, false},
        {"y", false, 0, false, 0, false, false},
        {"true ", false, 0, false, 0, false, false},
        {"", false, 0, false, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        CXMLAttr attr(CString("x"), CString(c.text));
        // The failure message shows an empty value as "(null)".
        const std::string shown = *c.text ? c.text : "(null)"; // an empty value is the shared empty string

        // -99 is a sentinel: a failed TryGetIntValue must leave it unchanged.
        int i = -99;
        EXPECT_EQ(attr.TryGetIntValue(i), c.isInt);
        // Out-of-range integers clamp: "99999999999" gives INT_MAX and its negative gives INT_MIN.
        EXPECT_EQ(i, c.isInt ? c.intValue : -99); // untouched on failure
        if (c.isInt)
            EXPECT_EQ(attr.GetIntValue(), c.intValue);
        else
            EXPECT_EQ(Tests::ThrownMessage([&] { attr.GetIntValue(); }), "CXMLAttr : GetIntValue() : FAILED : Can't parse '" + shown + "' as int value");

        double d = -99.0;
        EXPECT_EQ(attr.TryGetDoubleValue(d), c.isDouble);
        float f = -99.0f;
        // Float parsing accepts and rejects exactly the texts that double parsing does.
        EXPECT_EQ(attr.TryGetFloatValue(f), c.isDouble);
        if (c.isDouble)
        {
            EXPECT_EQ(attr.GetDoubleValue(), c.doubleValue);
            EXPECT_EQ(attr.GetFloatValue(), static_cast<float>(c.doubleValue));
        }
        else
        {
            EXPECT_EQ(d, -99.0);
            EXPECT_EQ(f, -99.0f);
            EXPECT_EQ(Tests::ThrownMessage([&] { attr.GetFloatValue(); }), "CXMLAttr : GetFloatValue() : FAILED : Can't parse '" + shown + "' as float value");
            EXPECT_EQ(Tests::ThrownMessage([&] { attr.GetDoubleValue(); }), "CXMLAttr : GetDoubleValue() : FAILED : Can't parse '" + shown + "' as double value");
        }

        // b starts true, so an unparseable bool that wrongly wrote false to it would show up.
        bool b = true;
        EXPECT_EQ(attr.TryGetBoolValue(b), c.isBool);
        if (c.isBool)
            EXPECT_EQ(attr.GetBoolValue(), c.boolValue);
        else
        {
            EXPECT_TRUE(b);
            EXPECT_EQ(Tests::ThrownMessage([&] { attr.GetBoolValue(); }), "CXMLAttr : GetBoolValue() : FAILED : Can't parse '" + shown + "' as bool value");
        }
    }
    // The float is the float nearest 0.1, the double the double nearest 0.1.
    CXMLAttr tenth(CString("x"), CString("0.1"));
    EXPECT_EQ(tenth.GetFloatValue(), 0.1f);
    EXPECT_EQ(tenth.GetDoubleValue(), 0.1);
}

TEST(XMLFile, BuildsTheTreeWithAttributesAndText)
{
    const std::string document = "<?xml version=\"1.0\"?>\n"
                                 "<game lives=\"3\" name=\"Mor&amp;vel\" lives=\"dup\">"
                                 "<a>one<b/>two</a>"
                                 "<level id=\"1\"/><bonus/><level id=\"2\">\xC3\xA9t\xC3\xA9</level>"
                                 "</game>";
    // Chunks of 7 and 1 bytes split tags, entities and UTF-8 sequences across reads, and the
    // result must be the same.
    for (int chunk : {CXMLFile::DEFAULT_CHUNK_SIZE, 7, 1})
    {
        SCOPED_TRACE(chunk);
        CXMLFile xml;
        bool parsed = ParseText(xml, document, chunk);
        // Expat refuses the duplicate attribute: the document does not parse.
        EXPECT_FALSE(parsed);
        EXPECT_EQ(xml.GetRoot(), nullptr);
        // Removing the 12 characters of ` lives="dup"` leaves a document that parses, reusing the
        // object whose last parse failed.
        ASSERT_TRUE(ParseText(xml, std::string(document).replace(document.find(" lives=\"dup\""), 12, ""), chunk));
        CXMLElement* root = xml.GetRoot();
        ASSERT_NE(root, nullptr);
        // The text on either side of a child joins into one string, "onetwo". &amp; is decoded,
        // and the UTF-8 bytes come through unchanged.
        EXPECT_EQ(Describe(root), "game lives=3 name=Mor&vel (a 'onetwo' (b), level id=1, bonus, level id=2 '\xC3\xA9t\xC3\xA9')");
        EXPECT_STREQ(root->GetAttributes().GetValue("name").GetString(), "Mor&vel");
        // Attribute lookup is case-sensitive, and a missing attribute gives a value whose
        // GetStringOrNull is null.
        EXPECT_EQ(root->GetAttributes().GetValue("Name").GetStringOrNull(), nullptr);
        EXPECT_EQ(root->GetAttributes().FindAttribute("lives"), 0);
        EXPECT_EQ(root->GetAttributes().FindAttribute("LIVES"), -1);
        // FindAttributeSafe throws where FindAttribute would return -1.
        EXPECT_EQ(Tests::ThrownMessage([&] { root->GetAttributes().FindAttributeSafe("speed"); }), "CXMLAttrList : FAILED : Can't find attribute 'speed'");
    }
}

TEST(XMLFile, FindChildWalksChildrenOfOneName)
{
    CXMLFile xml;
    ASSERT_TRUE(ParseText(xml, "<r><level id='1'/><x/><level id='2'/><Level id='no'/><level id='3'/><y><level id='inner'/></y></r>"));
    CXMLElement* root = xml.GetRoot();
    std::vector<std::string> ids;
    // Passing the previous match continues the search after it. The order follows the document,
    // and "x", "Level" (case differs) and the grandchild inside "y" are skipped.
    for (CXMLElement* level = root->FindChild("level"); level; level = root->FindChild("level", level))
        ids.push_back(level->GetAttributes().GetValue("id").GetString());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    // An element that is not a child starts the search from the first child.
    CXMLElement* inner = root->FindChild("y")->FindChild("level");
    // inner belongs to "y", not to root, so the search from it gives the same result as one with
    // no start element.
    EXPECT_EQ(root->FindChild("level", inner), root->FindChild("level"));
    EXPECT_EQ(root->FindChild("missing"), nullptr);
    EXPECT_EQ(Tests::ThrownMessage([&] { root->FindChildSafe("missing"); }), "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'missing'");
}

TEST(XMLFile, ADocumentWithAnErrorOrCutShortDoesNotParse)
{
    struct
    {
        const char* name;
        const char* document;
        bool parsed;
        // The parser's message, with the line on which it found the error.
        const char* error; // GetError's text
    } cases[] = {
        {"unclosed root", "<a><b/>", false, "no element found at line 1"},
        {"truncated inside an element", "<root><a x='1'/><b><c>text", false, "no element found at line 1"},
        {"truncated inside a tag", "<root><a x='1", false, "unclosed token at line 1"},
        {"mismatched end tag", "<root><a/><b></c><d/></root>", false, "mismatched tag at line 1"},
        {"junk after the root", "<root><a/></root><second/>", false, "junk after document element at line 1"},
        {"error before any element", "<<root/>", false, "not well-formed (invalid token) at line 1"},
        {"only a declaration", "<?xml version='1.0'?>", false, "no element found at line 1"},
        {"empty document", "", true, ""},
        {"whole document", "<root><a/></root>\n", true, ""},
    };
    // Each document is parsed in one chunk and in 3-byte chunks, so some errors only show on a
    // later read.
    for (const auto& c : cases)
        for (int chunk : {CXMLFile::DEFAULT_CHUNK_SIZE, 3})
        {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            CXMLFile xml;
            // An earlier tree never survives a parse that fails.
            ASSERT_TRUE(ParseText(xml, "<old/>"));
            EXPECT_EQ(ParseText(xml, c.document, chunk), c.parsed);
            // GetError is empty after a successful parse.
            EXPECT_EQ(std::string(xml.GetError().IsEmpty() ? "" : xml.GetError().GetString()), c.error);
            // An empty document counts as parsed but leaves no root.
            EXPECT_EQ(Describe(xml.GetRoot()), c.parsed && *c.document ? "root (a)" : "<none>");
        }
}

TEST(XMLFile, AThrowingCallbackStopsTheParseAndReachesTheCaller)
{
    class CRecorder : public CXMLFile::IXMLFileParserCallbacks
    {
    public:
        void StartElement(const char* name, const char** attributes) override
        {
            events.push_back(std::string("start ") + name);
            // Attributes come as a null-terminated array of name/value pairs, so each step moves
            // two entries.
            for (const char** a = attributes; *a; a += 2)
                events.push_back(std::string(a[0]) + "=" + a[1]);
            // The throw happens in the callback, while the parser is partway through the document.
            if (std::string(name) == "boom")
                throw CException("locale '%s' is broken", "xx");
        }
        void EndElement(const char* name) override { events.push_back(std::string("end ") + name); }
        void CharacterData(const char* text, int length) override { events.push_back("text " + std::string(text, static_cast<size_t>(length))); }
        std::vector<std::string> events;
    };
    // The rest of the document lies in later chunks too: nothing after the throw is reported.
    std::string document = "<strings><s id='a'>A</s><boom/><s id='b'>B</s>" + std::string(100, ' ') + "</strings>";
    for (int chunk : {CXMLFile::DEFAULT_CHUNK_SIZE, 5})
    {
        CRecorder recorder;
        CXMLFile xml;
        xml.SetChunkSize(chunk);
        CMemoryFile file(document.data(), static_cast<int>(document.size()));
        // The exception reaches the caller with its own message, not one from the parser.
        EXPECT_EQ(Tests::ThrownMessage([&] { xml.Parse(file, recorder); }), "locale 'xx' is broken");
        // Recording stops at "start boom": there is no "end boom", and no events follow for the
        // second "s".
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"start strings", "start s", "id=a", "text A", "end s", "start boom"}));
        // The throw leaves no root.
        EXPECT_EQ(xml.GetRoot(), nullptr);
    }
}

TEST(XMLFile, DeepDocumentsAreBuiltAndDestroyed)
{
    // One chain of 100000 nested "e" elements, each the only child of the one above.
    const int depth = 100000;
    std::string document;
    for (int i = 0; i < depth; ++i)
        document += "<e>";
    for (int i = 0; i < depth; ++i)
        document += "</e>";
    CXMLFile xml;
    ASSERT_TRUE(ParseText(xml, document));
    int levels = 0;
    // The walk follows each first child down to the leaf, counting every level once.
    for (const CXMLElement* e = xml.GetRoot(); e; e = e->GetChildCount() ? e->GetChild(0) : nullptr)
        ++levels;
    // The tree is destroyed when xml leaves scope at the end of the test.
    EXPECT_EQ(levels, depth);
}

TEST(XMLFile, LoadOpensThroughTheFileManager)
{
    // The three files are written into the folder before any Load.
    Tests::CDataFolder folder;
    folder.Write("xml/game.xml", "<game lives='3'/>");
    folder.Write("xml/broken.xml", "not xml at all");
    folder.Write("xml/cut.xml", "<game lives='3'><level id='1'/>");

    CXMLFile xml;
    // The written file is "xml/game.xml", so this load shows the path is accepted with a backslash
    // and different case.
    xml.Load("XML\\Game.xml");
    ASSERT_NE(xml.GetRoot(), nullptr);
    EXPECT_EQ(xml.GetRoot()->GetAttributes().GetAt(0).GetIntValue(), 3);
    // A missing file fails when it is opened, before any parsing.
    EXPECT_EQ(Tests::ThrownMessage([&] { xml.Load("xml/missing.xml"); }), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/missing.xml'");
    // The message is the same for every file; the line before it names the file, where it was
    // found and the parser's complaint with its line.
    const std::pair<const char*, const char*> broken[] = {
        {"xml/broken.xml", "CXMLFile::Load(...) : FAILED : 'xml/broken.xml' in folder '"},
        {"xml/cut.xml", "CXMLFile::Load(...) : FAILED : 'xml/cut.xml' in folder '"},
    };
    // Both a file that is not XML and a cut-off document go through the same failure path.
    for (const auto& [name, line] : broken)
    {
        Tests::CLogCapture log;
        // The thrown message is the same for both. Only the logged line before it tells them
        // apart.
        EXPECT_EQ(Tests::ThrownMessage([&] { xml.Load(name); }), "CXMLFile::Parse(...) : FAILED : Can't parse xml file") << name;
        ASSERT_FALSE(log.Lines().empty()) << name;
        // rfind(line, 0) == 0 checks that the last logged line starts with the expected prefix.
        EXPECT_EQ(log.Lines().back().rfind(line, 0), 0u) << log.Text();
        EXPECT_NE(log.Lines().back().find(" at line 1"), std::string::npos) << log.Text();
    }
    // The failed loads leave no root.
    EXPECT_EQ(xml.GetRoot(), nullptr);
}
