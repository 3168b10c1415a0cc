// Controls built from layouts of the place-file builder: the class texts the builder accepts or
// refuses (nothing created when it refuses), the ids, texts and locale texts, the default styles
// inherited along the classes, whole dialogs from layers with their cloned rows, placement relative
// to another object, the style keywords, and the refusals of layers the builder cannot make into a
// dialog.
#include "ControlsTestClasses.h"
#include "ControlsTestSupport.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/LocaleManager.h"
#include "engine/controls/Static.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "tests/support/DataFolder.h"
#include "tests/support/ThrownMessage.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <iterator>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

using namespace ControlsTest;
using namespace Engine::Controls;
using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Tests::ThrownMessage;

// The properties the builder and the controls read.
const char DECLARATIONS[] = "declare class string\ndeclare id int\ndeclare text string\ndeclare text_id string\n"
                            "declare clone int\ndeclare border bool\ndeclare disabled bool\n";

// A point object with its class and further "value" lines.
std::string Object(const char* name, const char* at, const char* size, const char* className,
                   const std::string& values = "")
{
    // Judging by the tests' expected rectangles, pivot 0,0 makes "at" the top-left corner. For
    // example, at=100,50 with size 300,200 yields (100,50,400,250).
    std::string out = Text("object point %s at=%s size=%s pivot=0,0\n", name, at, size);
    // A null class name writes no class line, which the missing-class test relies on. The values
    // are appended exactly as given, so each line must end in a newline.
    if (className)
        out += Text("value class %s\n", className);
    return out + values;
}

class Builder : public ParentFixture
{
protected:
    // The builder is bound to the fixture's manager. The locale file sets EN as active, with
    // strings greeting (Hello) and ok (OK). The builder only sees m_Locale after SetLocaleManager.
    Builder() : m_Builder(&m_Manager)
    {
        m_Files.Write("Locale.xml", "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                                    "<string id=\"greeting\">Hello</string><string id=\"ok\">OK</string>"
                                    "</strings></locale></locales>");
        m_Locale.Load("Locale.xml");
    }
    ~Builder() override
    {
        // The controls keep plain pointers to the objects: they go before the file.
        NewParent();
        m_pFile.Reset();
    }

    // Loads a layout of the builder's statements after the declarations.
    void Load(const std::string& layout, const std::string& declarations = DECLARATIONS)
    {
        std::vector<uint8_t> bytes;
        // ThrownMessage returns "<nothing thrown>" when the call completes, so any build error
        // stops the test here with its text.
        const std::string error = ThrownMessage([&] { bytes = PlaceBuild::BuildPlace(declarations + layout); });
        ASSERT_EQ(error, "<nothing thrown>");
        // The manager shares files by name: every layout gets a name of its own.
        const std::string name = Text("place/dialog%d.place", ++m_nLoads);
        m_Files.Write(name, std::string(bytes.begin(), bytes.end()));
        // As in the destructor, the parent is renewed before m_pFile is replaced.
        NewParent();
        m_pFile = m_Graphics.GetPlaceFileManager()->LoadPlaceFile(name.c_str());
        ASSERT_TRUE(m_pFile);
    }
    // Loads layer "l" with one object "o<i>" for each case, of the class and values `row` gives
    // for it (a pair).
    template <class CASE, size_t N, class ROW>
    void LoadCases(const CASE (&cases)[N], ROW row)
    {
        // With three cases, this writes objects o0, o1 and o2, each at 0,0 with size 10x10, in
        // layer "l".
        std::string layout = "layer l\n";
        for (size_t i = 0; i < N; ++i)
        {
            const std::pair<const char*, std::string> object = row(cases[i]);
            layout += ::Object(CaseName(i).c_str(), "0,0", "10,10", object.first, object.second);
        }
        Load(layout);
    }
    static std::string CaseName(size_t index) { return Text("o%zu", index); }
    CPlaceLayer& Layer(const char* name = "l") { return m_pFile->GetLayer(name); }
    CPlaceObject& Object(const char* name) { return Layer().GetObject(name); }

    ref_ptr<CBaseControl> Build(const char* object, CPlaceObject* relativeTo = nullptr)
    {
        // Looks the object up in layer "l" and creates the control under m_pParent. relativeTo
        // goes to the builder as the placement reference.
        return m_Builder.CreateControlFromPlaceObject(&Object(object), relativeTo, m_pParent.Get());
    }
    ref_ptr<CDialog> BuildLayer(CPlaceObject* relativeTo = nullptr, const char* layer = "l")
    {
        return m_Builder.CreateControlsFromPlaceLayer(m_pParent.Get(), &Layer(layer), relativeTo);
    }

    // The children of a control as "class id text (left,top right,bottom)".
    static std::vector<std::string> Describe(const CBaseControl& control)
    {
        std::vector<std::string> out;
        for (const ref_ptr<CBaseControl>& child : control.GetChildren())
        {
            const CRect& rect = child->GetWindowRect();
            // typeid names depend on the compiler, so the tests compare against typeid(...).name()
            // rather than literal names. An empty text leaves two spaces before the rectangle, as
            // in "0  (20,30 60,50)".
            out.push_back(Text("%s %d %s (%d,%d %d,%d)", typeid(*child).name(), child->GetID(),
                               child->GetText().GetString(), rect.left, rect.top, rect.right, rect.bottom));
        }
        return out;
    }

    Tests::CDataFolder m_Files;
    Engine::CLocaleManager m_Locale;
    CControlsBuilder m_Builder;
    ref_ptr<CPlaceFile> m_pFile;
    // Counts Load calls, giving each layout its own file name.
    int m_nLoads = 0;
};

TEST_F(Builder, ClassTextsNameControlClassesOrAreRefused)
{
    const std::string refusal = "must be derived from Controls::CBaseControl";
    // Accepted texts are the fully qualified names, with or without a leading "class ". Refused
    // are the following, all with the same message form: the bare name, a lowercased name, a
    // pointer type, CBaseControl itself, an unknown name, a nested non-control type and a
    // misspelled prefix.
    const struct
    {
        const char* m_pClass;
        const std::type_info* m_pMade;  // null when refused
        std::string m_Message;
    } cases[] = {
        {"class Engine::Controls::CStatic", &typeid(CStatic), ""},
        {"Engine::Controls::CStatic", &typeid(CStatic), ""},
        {"ControlsTest::CGameButton", &typeid(CGameButton), ""},
        {"class ControlsTest::CJournalDialog", &typeid(CJournalDialog), ""},
        {"CStatic", nullptr, "Class 'CStatic' " + refusal},
        {"engine::controls::cstatic", nullptr, "Class 'engine::controls::cstatic' " + refusal},
        {"Engine::Controls::CStatic *", nullptr, "Class 'Engine::Controls::CStatic *' " + refusal},
        {"class Engine::Controls::CBaseControl", nullptr, "Class 'Engine::Controls::CBaseControl' " + refusal},
        {"Engine::Controls::CNowhere", nullptr, "Class 'Engine::Controls::CNowhere' " + refusal},
        {"Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags", nullptr,
         "Class 'Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags' " + refusal},
        {"clas Engine::Controls::CStatic", nullptr, "Class 'clas Engine::Controls::CStatic' " + refusal},
    };
    // All cases load at once into layer "l". The loop then builds each case's own object oN.
    LoadCases(cases, [](const auto& c) { return std::make_pair(c.m_pClass, std::string()); });
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.m_pClass);
        const std::string name = CaseName(i);
        const int before = m_pParent->GetChildCount();
        if (c.m_pMade)
        {
            ref_ptr<CBaseControl> control = Build(name.c_str());
            ASSERT_TRUE(control);
            EXPECT_EQ(typeid(*control), *c.m_pMade);
            EXPECT_EQ(control->GetParent(), m_pParent);
            // The builder's result holds one reference, and the parent's child list holds the
            // other.
            EXPECT_EQ(control->GetRefCount(), 2) << "the caller's reference and the parent's";
            EXPECT_EQ(m_pParent->GetChildCount(), before + 1);
        }
        else
        {
            EXPECT_EQ(ThrownMessage([&] { Build(name.c_str()); }), c.m_Message);
            // A refused class adds no child to the parent.
            EXPECT_EQ(m_pParent->GetChildCount(), before);
        }
    }
}

TEST_F(Builder, AClassTheRegistryCannotCreateLetsItsExceptionThrough)
{
    // The registry's own exception, the int 1, reaches the caller unchanged rather than as a
    // builder message. No child is left behind.
    Load("layer l\n" + ::Object("edit", "0,0", "10,10", "Engine::Controls::CEditBase"));
    try
    {
        Build("edit");
        FAIL() << "CEditBase has no constructor";
    }
    catch (int code)
    {
        EXPECT_EQ(code, 1);
    }
    EXPECT_EQ(m_pParent->GetChildCount(), 0);
}

TEST_F(Builder, AnObjectWithoutClassGivesTheGettersMessage)
{
    Load("layer l\n" + ::Object("bare", "0,0", "10,10", nullptr));
    // The builder reports a missing class with exactly the message of the property getter.
    const std::string getter = ThrownMessage([&] { Object("bare").GetStringProperty("class"); });
    ASSERT_FALSE(getter.empty());
    EXPECT_EQ(ThrownMessage([&] { Build("bare"); }), getter);
}

TEST_F(Builder, PropertiesOfAnotherTypeAreRefusedByTheGetters)
{
    // "class" must be a string, "id" and "clone" integers.
    Load("layer l\n" + ::Object("o", "0,0", "10,10", nullptr, "value class 3\n"), "declare class int\n");
    std::string getter = ThrownMessage([&] { Object("o").GetStringProperty("class"); });
    EXPECT_NE(getter.find("is not of type"), std::string::npos) << getter;
    EXPECT_EQ(ThrownMessage([&] { Build("o"); }), getter);

    // Here "id" and "clone" are declared as strings, so reading either as an int fails. The
    // builder passes on the getter's message.
    Load("layer l\n" + ::Object("o", "0,0", "10,10", "Engine::Controls::CStatic", "value id 3\n") +
             "layer dialog\n" + ::Object("d", "0,0", "10,10", "Engine::Controls::CDialog") +
             ::Object("row", "0,0", "10,10", "Engine::Controls::CStatic", "value clone 3\n"),
         "declare class string\ndeclare id string\ndeclare clone string\n");
    getter = ThrownMessage([&] { Object("o").GetIntProperty("id"); });
    EXPECT_NE(getter.find("is not of type"), std::string::npos) << getter;
    EXPECT_EQ(ThrownMessage([&] { Build("o"); }), getter);
    EXPECT_EQ(m_pParent->GetChildCount(), 0);

    getter = ThrownMessage([&] { Layer("dialog").GetObject("row").GetIntProperty("clone"); });
    EXPECT_NE(getter.find("is not of type"), std::string::npos) << getter;
    // Building layer "dialog" fails on the row's clone property, and the parent gets no dialog.
    EXPECT_EQ(ThrownMessage([&] { BuildLayer(nullptr, "dialog"); }), getter);
    EXPECT_EQ(m_pParent->GetChildCount(), 0) << "clone counts are read before the dialog is made";
}

TEST_F(Builder, TextsFromTextAndFromTheLocale)
{
    // The format takes the text_id value for %s.
    const std::string noLocale =
        "Controls::CControlsBuilder::CreateControlFromPlaceObject(...) : LocaleManager wasn't found (text_id = %s)";
    // The locale manager's message for an id it lacks serves as the expected message of the last
    // case.
    const std::string missing = ThrownMessage([&] { m_Locale.FindString("absent"); });
    ASSERT_FALSE(missing.empty());
    // "text" wins over "text_id" in either order, yet text_id is still resolved. A build fails
    // without a locale manager, or with an absent id, even when "text" is given.
    const struct
    {
        const char* m_pValues;
        bool m_bLocale;
        const char* m_pText;  // the control's text, or null when refused
        std::string m_Message;
    } cases[] = {
        {"", true, "", ""},
        {"value text Plain words\n", false, "Plain words", ""},
        {"value text_id greeting\n", true, "Hello", ""},
        {"value text_id greeting\nvalue text Own\n", true, "Own", ""},
        {"value text Own\nvalue text_id greeting\n", true, "Own", ""},
        {"value text_id greeting\n", false, nullptr, Text(noLocale.c_str(), "greeting")},
        {"value text_id greeting\nvalue text Own\n", false, nullptr, Text(noLocale.c_str(), "greeting")},
        {"value text_id absent\nvalue text Own\n", true, nullptr, missing},
    };
    LoadCases(cases, [](const auto& c) { return std::make_pair("Engine::Controls::CStatic", std::string(c.m_pValues)); });
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.m_pValues);
        // The locale manager is set or cleared for each case before its build.
        m_Builder.SetLocaleManager(c.m_bLocale ? &m_Locale : nullptr);
        const std::string name = CaseName(i);
        if (c.m_pText)
            EXPECT_EQ(std::string(Build(name.c_str())->GetText().GetString()), c.m_pText);
        else
        {
            EXPECT_EQ(ThrownMessage([&] { Build(name.c_str()); }), c.m_Message);
            EXPECT_EQ(m_pParent->GetChildCount(), 0);
        }
        NewParent();
    }
}

TEST_F(Builder, DefaultStylesComeFromTheClassOrItsBases)
{
    const struct
    {
        const char* m_pClass;
        uint32_t m_nStyle;
    } cases[] = {
        {"ControlsTest::CGameButton", 0x68000008u},
        {"ControlsTest::CJournalDialog", 0u},
        {"ControlsTest::CGameEdit", 0u},
        {"Engine::Controls::CStatic", 0x60000000u},
    };
    LoadCases(cases, [](const auto& c) { return std::make_pair(c.m_pClass, std::string()); });
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].m_pClass);
        // Each class is built with no style keyword, so the style read back is its default.
        EXPECT_EQ(Build(CaseName(i).c_str())->GetStyle(), cases[i].m_nStyle);
    }
}

TEST_F(Builder, KeywordsAreReadAfterCreation)
{
    Load("layer l\n" + ::Object("b", "0,0", "10,10", "Engine::Controls::CButton",
                                "value disabled true\nvalue border true\nvalue id 4\n"));
    ref_ptr<CBaseControl> button = Build("b");
    // "disabled" and "border" add their flags to the default style rather than replacing it.
    EXPECT_EQ(button->GetStyle(), 0x68000008u | STYLE_DISABLED | STYLE_BORDER);
    EXPECT_EQ(button->GetID(), 4);
    // The creation events saw the default style: the border's inset is applied at the next move.
    EXPECT_EQ(button->GetClientRect(), CRect(0, 0, 10, 10));
}

TEST_F(Builder, ALayerMakesADialogWithItsRowsOfClones)
{
    // The first object becomes the dialog. The remaining five are built as its children, each
    // repeated by its clone count.
    Load("layer l\n" +
         ::Object("dialog", "100,50", "300,200", "ControlsTest::CJournalDialog", "value clone 5\nvalue text Title\n") +
         ::Object("row", "110,70", "40,20", "Engine::Controls::CButton", "value id 10\nvalue clone 3\nvalue text R\n") +
         ::Object("plain", "120,80", "40,20", "Engine::Controls::CStatic", "value clone 3\n") +
         ::Object("none", "120,80", "40,20", "Engine::Controls::CStatic", "value clone 0\nvalue id 3\n") +
         ::Object("negative", "120,80", "40,20", "Engine::Controls::CStatic", "value clone -4\n") +
         ::Object("last", "400,250", "20,20", "Engine::Controls::CStatic", "value id 7\n"));
    ref_ptr<CDialog> dialog = BuildLayer();
    ASSERT_TRUE(dialog);
    auto* journal = dynamic_cast<CJournalDialog*>(dialog.Get());
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(dialog->GetParent(), m_pParent);
    // The dialog is the parent's only child, so the first object's clone count of 5 made no
    // copies.
    EXPECT_EQ(m_pParent->GetChildCount(), 1) << "\"clone\" on the first object is ignored";
    EXPECT_EQ(std::string(dialog->GetText().GetString()), "Title");
    EXPECT_EQ(dialog->GetWindowRect(), CRect(100, 50, 400, 250));
    EXPECT_EQ(journal->m_nInitCount, 1);
    // m_nChildrenAtInit 7 is the dialog's child count when OnInitDialog ran once.
    EXPECT_EQ(journal->m_nChildrenAtInit, 7) << "OnInitDialog comes after the children";
    const std::string button = typeid(CButton).name();
    const std::string text = typeid(CStatic).name();
    // The dialog is at 100,50, so "row" at 110,70 with size 40x20 becomes (10,20,50,40). Its clone
    // 3 with id 10 gives ids 10, 11 and 12 with the same rect and text. "plain" gives three
    // statics with id 0. "none" (clone 0) and "negative" (clone -4) give no control: no id 3
    // appears and the count is 7. "last" lands at (300,200,320,220), outside the dialog's size.
    EXPECT_EQ(Describe(*dialog), (std::vector<std::string>{
                                     button + " 10 R (10,20 50,40)", button + " 11 R (10,20 50,40)",
                                     button + " 12 R (10,20 50,40)", text + " 0  (20,30 60,50)",
                                     text + " 0  (20,30 60,50)", text + " 0  (20,30 60,50)",
                                     text + " 7  (300,200 320,220)"}));
    // The dialog's children are held by the dialog alone besides the parent link.
    EXPECT_EQ(dialog->GetChild(0)->GetRefCount(), 2) << "the child list's reference and this one";
}

TEST_F(Builder, ASingleObjectLayerIsADialogWithoutChildren)
{
    // Layer "l" holds a lone CDialog and layer "j" a lone CJournalDialog.
    Load("layer l\n" + ::Object("dialog", "5,6", "30,40", "Engine::Controls::CDialog") + "layer j\n" +
         ::Object("journal", "5,6", "30,40", "ControlsTest::CJournalDialog"));
    ref_ptr<CDialog> dialog = BuildLayer();
    EXPECT_EQ(typeid(*dialog), typeid(CDialog));
    EXPECT_EQ(dialog->GetChildCount(), 0);
    ref_ptr<CDialog> journal = BuildLayer(nullptr, "j");
    // OnInitDialog still runs once when the layer yields no children.
    EXPECT_EQ(static_cast<CJournalDialog*>(journal.Get())->m_nInitCount, 1);
    EXPECT_EQ(static_cast<CJournalDialog*>(journal.Get())->m_nChildrenAtInit, 0);
}

TEST_F(Builder, TheDialogIsPlacedRelativeToTheGivenObject)
{
    Load("layer anchor\nobject point a at=40,30 size=5,5 pivot=0,0\nlayer l\n" +
         ::Object("dialog", "100,50", "300,200", "Engine::Controls::CDialog") +
         ::Object("child", "150,60", "20,10", "Engine::Controls::CStatic"));
    ref_ptr<CDialog> dialog = BuildLayer(&m_pFile->GetLayer("anchor").GetObject("a"));
    // The anchor at 40,30 is subtracted from the dialog's 100,50, giving 60,20. With size 300x200
    // the rect is (60,20,360,220).
    EXPECT_EQ(dialog->GetWindowRect(), CRect(60, 20, 360, 220));
    // The child at 150,60 minus the dialog's 100,50 is 50,10, and its 20x10 size gives
    // (50,10,70,20).
    EXPECT_EQ(dialog->GetChild(0)->GetWindowRect(), CRect(50, 10, 70, 20)) << "children relative to the first object";
}

TEST_F(Builder, AFailureMidLayerLeavesTheEarlierChildrenWithoutInitialisation)
{
    // "one" gives id 1 and "two" with clone 2 gives ids 2 and 3. "bad" throws, so "after" is never
    // built.
    Load("layer l\n" + ::Object("dialog", "0,0", "300,200", "ControlsTest::CJournalDialog") +
         ::Object("one", "10,10", "20,10", "Engine::Controls::CStatic", "value id 1\n") +
         ::Object("two", "10,30", "20,10", "Engine::Controls::CButton", "value id 2\nvalue clone 2\n") +
         ::Object("bad", "10,50", "20,10", "Engine::Controls::CSpinner") +
         ::Object("after", "10,70", "20,10", "Engine::Controls::CStatic", "value id 9\n"));
    EXPECT_EQ(ThrownMessage([&] { BuildLayer(); }),
              "Class 'Engine::Controls::CSpinner' must be derived from Controls::CBaseControl");
    // The dialog made before the failure stays on the parent.
    ASSERT_EQ(m_pParent->GetChildCount(), 1);
    ref_ptr<CBaseControl> dialog = m_pParent->GetChild(0);
    // OnInitDialog is never reached, so m_nInitCount stays 0.
    EXPECT_EQ(static_cast<CJournalDialog*>(dialog.Get())->m_nInitCount, 0);
    std::vector<int> ids;
    for (const ref_ptr<CBaseControl>& child : dialog->GetChildren())
        ids.push_back(child->GetID());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST_F(Builder, LayersTheBuilderCannotMakeIntoADialogAreRefusedBeforeCreation)
{
    // One clone past the builder's limit.
    const std::string big = Text("%d", CControlsBuilder::MAX_CLONES + 1);
    // The layers test these cases: no objects; a first object that is no dialog; an unknown class;
    // MAX_CLONES + 1 clones; exactly MAX_CLONES clones; and ids that run from 2147483646. Three
    // clones would pass 2147483647, the largest 32-bit int, while two end on it.
    Load("layer empty\n"
         "layer button\n" +
         ::Object("b", "0,0", "10,10", "Engine::Controls::CButton") + ::Object("s", "0,0", "10,10", "Engine::Controls::CStatic") +
         "layer unknown\n" + ::Object("u", "0,0", "10,10", "Engine::Controls::CUnknown") +
         "layer many\n" + ::Object("d", "0,0", "10,10", "Engine::Controls::CDialog") +
         ::Object("row", "0,0", "10,10", "Engine::Controls::CStatic", "value clone " + big + "\n") +
         "layer limit\n" + ::Object("d", "0,0", "10,10", "Engine::Controls::CDialog") +
         ::Object("row", "0,0", "1,1", "Engine::Controls::CStatic", Text("value clone %d\n", CControlsBuilder::MAX_CLONES)) +
         "layer overflow\n" + ::Object("d", "0,0", "10,10", "Engine::Controls::CDialog") +
         ::Object("row", "0,0", "10,10", "Engine::Controls::CStatic", "value clone 3\nvalue id 2147483646\n") +
         "layer top\n" + ::Object("d", "0,0", "10,10", "Engine::Controls::CDialog") +
         ::Object("row", "0,0", "10,10", "Engine::Controls::CStatic", "value clone 2\nvalue id 2147483646\n"));
    const struct
    {
        const char* m_pLayer;
        std::string m_Message;
    } cases[] = {
        {"empty", "Place layer 'empty' has no objects"},
        {"button", "Class 'Engine::Controls::CButton' must be derived from Controls::CDialog"},
        {"unknown", "Class 'Engine::Controls::CUnknown' must be derived from Controls::CBaseControl"},
        {"many", "Too many clones (" + big + ") of object 'row'"},
        {"overflow", "Too many clones (3) of object 'row'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pLayer);
        EXPECT_EQ(ThrownMessage([&] { BuildLayer(nullptr, c.m_pLayer); }), c.m_Message);
        EXPECT_EQ(m_pParent->GetChildCount(), 0) << "not even the dialog was made";
        NewParent();
    }
    // Exactly MAX_CLONES clones is accepted.
    EXPECT_EQ(BuildLayer(nullptr, "limit")->GetChildCount(), CControlsBuilder::MAX_CLONES);
    ref_ptr<CDialog> top = BuildLayer(nullptr, "top");
    ASSERT_EQ(top->GetChildCount(), 2);
    // The second clone takes 2147483646 + 1 = 2147483647 without overflowing.
    EXPECT_EQ(top->GetChild(1)->GetID(), 2147483647);
}

} // namespace
